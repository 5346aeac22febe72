#pragma once

// UTF-8 checked and decoded in one pass, for the table reader: the two passes
// of QByteArrayView::isValidUtf8 and QString::fromUtf8 cost it a quarter of an import.

#include <QByteArrayView>

namespace qb::tool {

enum class Utf8Text
{
    Ascii,
    Utf8,   // valid, with at least one character beyond ASCII
    Invalid // no UTF-8 as isValidUtf8 judges: overlong forms, surrogates and
            // code points past U+10FFFF included
};

// Decodes `bytes` into `out`, which has room for bytes.size() UTF-16 units
// (no text takes more), and sets `units` to what it wrote; a byte-order mark
// in front is dropped, as QString::fromUtf8 does. After Invalid, `out` and
// `units` hold nothing of use.
Utf8Text decodeUtf8(QByteArrayView bytes, char16_t* out, qsizetype& units);

} // namespace qb::tool
