#pragma once

// What reading a table gives besides its rows, shared by the reader and its callers.

#include <QString>

namespace qb::tool {

enum class SheetRead
{
    Ok,
    Refused,   // malformed or not a table of questions: `error` says why
    ReadFailed // the device failed; its error says why
};

// How a table was written, as the reader found it.
struct SheetFormat
{
    char delimiter = ',';
    QString encoding; // "UTF-8" or "windows-1251"
};

} // namespace qb::tool
