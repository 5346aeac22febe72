#pragma once

// Text that a program read in the wrong character set and saved again: the
// bytes of UTF-8 or Windows-1251 taken for Windows-1252 or Latin-1 letters.

#include <QString>

namespace qb::tool {

enum class Misread
{
    No,
    Utf8,  // UTF-8 read as Windows-1252 or Latin-1: "Ð¡Ñ‚Ð¾Ð»Ð¸Ñ†Ð°"
    Cp1251 // Windows-1251 read as one of them: "Ñòîëèöà"
};

// What `text` looks like; Misread::No for any text with a character beyond
// those two character sets (Cyrillic letters included).
Misread misreadOf(const QString& text);

// The text as it was before the wrong reading.
QString undoMisread(const QString& text, Misread how);

} // namespace qb::tool
