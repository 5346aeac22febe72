/*
 * Tells whether a file has changed by its size, time, identity and a hash of sampled bytes.
 * fingerprintFile() starts from what statFile() finds, feeds pieces of the file to a ByteHash and
 * stores its value; sameAs() compares two such results. ByteHash carries its lanes, length and
 * unfinished block from one add() to the next, so its value depends on the bytes and not on how
 * they were cut into pieces.
 */
#include "FileFingerprint.h"

#include "BaseFile.h"
#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <QtEndian>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace qb {

namespace {

// Hashes kept from an earlier run match only while this and the other constants stay as they are.
constexpr quint64 Multiplier = 0xff51afd7ed558ccdULL;

// What fingerprintFile() hashes of a file: both ends, and a page of every MiB.
constexpr qint64 SampledEnds = 64 * 1024;
constexpr qint64 SampledPage = 4096;
constexpr qint64 SampleStride = 1024 * 1024;

// For a given word each step can be undone, so two different states stay different.
quint64 mix(quint64 state, quint64 word)
{
    state ^= word * 0xc4ceb9fe1a85ec53ULL;
    state = (state << 31) | (state >> 33);
    return state * Multiplier + 0x165667b19e3779f9ULL;
}

quint64 wordAt(const unsigned char* p)
{
    return qFromLittleEndian<quint64>(p); // the same value on every byte order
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
    // A hash missing on either side decides nothing: a plain statFile() result is compared by
    // size, time and inode alone.
    return !(hashed && other.hashed) || hash == other.hash;
}

void ByteHash::addBlock(const unsigned char* p)
{
    for (int lane = 0; lane < 4; ++lane)
        m_lanes[lane] = mix(m_lanes[lane], wordAt(p + 8 * lane));
}

void ByteHash::add(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype n = bytes.size();
    m_length += quint64(n);
    if (m_tailSize > 0) {
        const qsizetype take = std::min<qsizetype>(n, Block - m_tailSize);
        std::memcpy(m_tail + m_tailSize, p, size_t(take));
        m_tailSize += int(take);
        p += take;
        n -= take;
        // Leaves before the copy at the end, which would overwrite the bytes gathered so far. With
        // a tail of 20, 40 new bytes give 12 to fill the block and leave 28 as the next tail.
        if (m_tailSize < Block)
            return;
        addBlock(m_tail);
        m_tailSize = 0;
    }
    for (; n >= Block; n -= Block, p += Block)
        addBlock(p);
    std::memcpy(m_tail, p, size_t(n));
    m_tailSize = int(n);
}

quint64 ByteHash::value() const
{
    quint64 h = m_length;
    for (quint64 lane : m_lanes)
        h = mix(h, lane);
    // Bytes past m_tailSize are left over from earlier blocks and must not count.
    for (int i = 0; i < m_tailSize; ++i)
        h = mix(h, m_tail[i]);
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
    // stat() follows links, so a link is judged by its target.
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
    // A rewrite that keeps the size, the time and the file shows in these
    // pieces; reading all of a large base would cost a save a tenth more.
    ByteHash hash;
    QByteArray piece(SampledEnds, Qt::Uninitialized);
    const auto hashAt = [&](qint64 offset, qint64 length) {
        if (!file.seek(offset))
            return false;
        const qint64 got = file.read(piece.data(), std::min<qint64>(length, piece.size()));
        if (got < 0)
            return false;
        hash.add(QByteArrayView(piece.constData(), got));
        return true;
    };
    const qint64 size = print.size;
    bool ok = true;
    if (size <= 2 * SampledEnds) {
        ok = hashAt(0, SampledEnds) && hashAt(SampledEnds, SampledEnds);
    } else {
        ok = hashAt(0, SampledEnds);
        // In a file of 3 MiB this reads pages at 1 and 2 MiB. A page near the end may overlap the
        // last piece, whose bytes are then hashed twice.
        for (qint64 at = SampleStride; ok && at < size - SampledEnds; at += SampleStride)
            ok = hashAt(at, SampledPage);
        ok = ok && hashAt(size - SampledEnds, SampledEnds);
    }
    // A hash of only some pieces would later pass for changed contents, so none is given.
    if (!ok)
        return FileFingerprint{};
    print.hash = hash.value();
    print.hashed = true;
    return print;
}

} // namespace qb
