/*
 * Turns the bytes of file names into text without letting a name that is no UTF-8 pass for
 * another, and lists folders on that basis. On Unix folderFiles() reads the raw entries, decodes
 * each with nameFromNative() and matches the masks against its shownName(), but returns the
 * decoded name. Only that form keeps the bad bytes apart; the shown form is for reading and
 * matching.
 */
#include "FileName.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace qb {

namespace {

// Only bytes from 0x80 up are escaped, as ASCII is always well formed: 0xFF becomes U+DCFF, and
// the results lie in U+DC80 to U+DCFF.
constexpr char16_t EscapeBase = 0xDC00;

// Length of the well-formed UTF-8 sequence at p (no overlong forms, no
// surrogates, at most U+10FFFF), or 0.
int sequenceLength(const unsigned char* p, qsizetype left)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    auto cont = [&](int i) { return i < left && (p[i] & 0xC0) == 0x80; };
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        // E0 80 to E0 9F would be overlong forms of characters below U+0800; ED A0 80 would be the
        // surrogate U+D800.
        if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] >= 0xA0))
            return 0;
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        // F0 8F and lower is overlong for characters below U+10000; F4 90 would start at U+110000.
        if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

QString nameFromNative(QByteArrayView native)
{
    const QString decoded = QFile::decodeName(native.toByteArray());
    // Most names come back unchanged; only one that does not is taken apart byte by byte.
    if (QFile::encodeName(decoded) == native)
        return decoded;
    QString escaped;
    escaped.reserve(native.size());
    const auto* p = reinterpret_cast<const unsigned char*>(native.data());
    const qsizetype n = native.size();
    for (qsizetype i = 0; i < n;) {
        const int len = sequenceLength(p + i, n - i);
        // Steps over one byte only, so that good text after it is still read: 61 E2 62 gives "a",
        // U+DCE2, "b".
        if (len == 0) {
            escaped.append(QChar(char16_t(EscapeBase + p[i])));
            ++i;
            continue;
        }
        escaped.append(QString::fromUtf8(reinterpret_cast<const char*>(p + i), len));
        i += len;
    }
    return escaped;
}

QString shownName(const QString& path)
{
    QString shown = path;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        // A pair is one character beyond U+FFFF; unless both halves are passed, the low one would
        // be replaced as a lone surrogate.
        const bool paired =
            c.isHighSurrogate() && i + 1 < shown.size() && shown[i + 1].isLowSurrogate();
        if (paired)
            ++i;
        else if (c.isSurrogate())
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

Failure unfaithfulName()
{
    // No full stop at the end: the shown form adds the number and the stop.
    return {FailNo::BadFileName,
            QStringLiteral("Неверное имя файла: в нём есть байты, которые не читаются как текст "
                           "UTF-8")};
}

// Compares the text alone: "a/b" and "a//b" count as different, as do a link and its target.
bool samePath(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

QStringList folderFiles(const QString& folder, const QStringList& masks)
{
#ifdef Q_OS_UNIX
    QList<QRegularExpression> patterns;
    for (const QString& mask : masks)
        patterns.append(QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive));
    auto matches = [&](const QString& name) {
        // A lone surrogate is not valid UTF-16, and a regular expression does not match such a
        // subject; with the replacement mark, "*" can pass over it.
        const QString shown = shownName(name);
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const QRegularExpression& p) { return p.match(shown).hasMatch(); });
    };
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        // A link counts as what it leads to; a dangling one is listed.
        struct stat st = {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
            continue;
        const QString name = nameFromNative(raw);
        if (matches(name))
            names.append(name);
    }
    ::closedir(dir);
    // readdir() promises no order. Names equal but for case are settled by the exact comparison,
    // so "A.txt" comes before "a.txt" each time.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
#else
    return QDir(folder).entryList(masks, QDir::Files | QDir::Hidden | QDir::System,
                                  QDir::Name | QDir::IgnoreCase);
#endif
}

} // namespace qb
