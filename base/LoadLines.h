#pragma once

// The lines of a base file at the byte level, for the loader's passes.

#include <QtGlobal>

namespace qb::load {

constexpr char Marker1 = 1;
constexpr int FieldsPerQuest = 5;

enum class Section
{
    None,
    Information,
    Questions
};

// The bytes per character of field f of a question (0 its text, 1..4 its answers).
int partsOfField(int field);

// Whether `len` bytes at `s` are `upper` in any case of ASCII letters.
bool equalsUpper(const char* s, qsizetype len, const char* upper);

// A section's header or end, which moves `section` on (a header inside an
// open section is neither obeyed nor data), or a line of the section it is in.
// Leading spaces are passed over in `b`.
bool sectionLine(const char*& b, const char* e, Section& section);

// The line at `p` within [p, end). Its CR is looked for only as far as the
// longest line allowed and its CR reach: null when not found there. The line
// ends at its CR or at `end`; the next starts past the CR and an LF right
// after it.
struct Line
{
    const char* cr;
    const char* end;
    const char* next;
};
Line lineAt(const char* p, const char* end);

// The bytes a questions line is split at: the markers 1 to 5 and the skipped
// 10, 13 and 27.
constexpr bool isSpecial(unsigned char b)
{
    return (b >= 1 && b <= 5) || b == 10 || b == 13 || b == 27;
}

// First special byte in [p, end), or end; the bytes up to `readable` may be read.
const char* findSpecial(const char* p, const char* end, const char* readable);

// Walks the questions line [b, e): marker(field) at each marker, field 0 for a
// question's start (byte 1) and 1 to 4 for its answers (bytes 2 to 5), and
// run(field, bytes, len) for the bytes after it up to the next special byte.
// Bytes before the line's first marker belong to no field; 10, 13 and 27 only
// split a run, which goes on in the same field. False as soon as a call is.
template <class Marker, class Run>
inline bool walkQuestionsLine(const char* b, const char* e, const char* readable, Marker marker,
                              Run run)
{
    int field = -1;
    const char* from = b;
    for (const char* c = b;; ++c) {
        c = findSpecial(c, e, readable);
        if (c > from && field >= 0 && !run(field, from, c - from))
            return false;
        if (c == e)
            return true;
        from = c + 1;
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte >= 1 && byte <= 5) {
            field = byte - 1;
            if (!marker(field))
                return false;
        }
    }
}

} // namespace qb::load
