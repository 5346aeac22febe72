#include "FileFingerprint.h"

#include "BaseFile.h"
#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace qb {

namespace {

constexpr quint64 Multiplier = 0xff51afd7ed558ccdULL;

quint64 mix(quint64 state, quint64 word)
{
    state ^= word * 0xc4ceb9fe1a85ec53ULL;
    state = (state << 31) | (state >> 33);
    return state * Multiplier + 0x165667b19e3779f9ULL;
}

quint64 wordAt(const unsigned char* p)
{
    quint64 w = 0;
    for (int i = 7; i >= 0; --i)
        w = (w << 8) | p[i]; // the same value on every byte order
    return w;
}

} // namespace

bool FileFingerprint::sameAs(const FileFingerprint& other) const
{
    if (exists != other.exists)
        return false;
    if (!exists)
        return true;
    if (size != other.size || mtimeNs != other.mtimeNs || inode != other.inode)
        return false;
    return !(hashed && other.hashed) || hash == other.hash;
}

void ByteHash::add(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype n = bytes.size();
    m_length += quint64(n);
    while (m_tailSize > 0 && m_tailSize < 8 && n > 0) {
        m_tail[m_tailSize++] = *p++;
        --n;
    }
    if (m_tailSize == 8) {
        m_state = mix(m_state, wordAt(m_tail));
        m_tailSize = 0;
    }
    for (; n >= 8; n -= 8, p += 8)
        m_state = mix(m_state, wordAt(p));
    for (; n > 0; --n)
        m_tail[m_tailSize++] = *p++;
}

quint64 ByteHash::value() const
{
    quint64 last = 0;
    for (int i = m_tailSize - 1; i >= 0; --i)
        last = (last << 8) | m_tail[i];
    quint64 h = mix(mix(m_state, last), m_length);
    h ^= h >> 33;
    h *= Multiplier;
    h ^= h >> 33;
    return h;
}

quint64 hashBytes(QByteArrayView bytes)
{
    ByteHash hash;
    hash.add(bytes);
    return hash.value();
}

FileFingerprint statFile(const QString& path)
{
    FileFingerprint print;
    if (path.isEmpty())
        return print;
#ifdef Q_OS_UNIX
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return print;
    print.size = st.st_size;
    print.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    print.inode = quint64(st.st_ino);
#else
    const QFileInfo info(path);
    if (!info.isFile())
        return print;
    print.size = info.size();
    print.mtimeNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    print.exists = true;
    return print;
}

FileFingerprint fingerprintFile(const QString& path)
{
    FileFingerprint print = statFile(path);
    if (!print.exists)
        return print;
    QFile file;
    // A larger file is no base; its size and time already tell it apart.
    if (openRegularFile(file, path, MaxBaseFileSize))
        return print;
    ByteHash hash;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return FileFingerprint{};
        if (got == 0)
            break;
        hash.add(QByteArrayView(piece.constData(), got));
    }
    print.hash = hash.value();
    print.hashed = true;
    return print;
}

FileFingerprint fingerprintWritten(const QString& path, QByteArrayView bytes)
{
    FileFingerprint print = statFile(path);
    if (print.exists) {
        print.hash = hashBytes(bytes);
        print.hashed = true;
    }
    return print;
}

} // namespace qb
