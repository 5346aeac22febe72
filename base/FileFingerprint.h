#pragma once

#include <QByteArrayView>
#include <QString>

namespace qb {

// What a file was when the editor last read or wrote it: enough to tell that
// another program has written it since, without keeping a copy of its bytes.
struct FileFingerprint
{
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0; // modification time, nanoseconds since the epoch
    quint64 inode = 0;  // a replace by rename gives a new one
    quint64 hash = 0;   // of the bytes; only when `hashed`
    bool hashed = false;

    // Size, time and file identity agree; the hashes too where both are known.
    bool sameAs(const FileFingerprint& other) const;
    bool operator==(const FileFingerprint& o) const
    {
        return exists == o.exists && size == o.size && mtimeNs == o.mtimeNs && inode == o.inode &&
               hash == o.hash && hashed == o.hashed;
    }
};

// A fast hash of bytes that is the same in every run (it is kept in recovery
// copies and compared by the next start).
class ByteHash
{
public:
    void add(QByteArrayView bytes);
    quint64 value() const;

private:
    static constexpr int Block = 32; // four independent lanes of eight bytes
    void addBlock(const unsigned char* p);
    quint64 m_lanes[4] = {0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL,
                          0x27d4eb2f165667c5ULL};
    quint64 m_length = 0;
    unsigned char m_tail[Block] = {};
    int m_tailSize = 0;
};
quint64 hashBytes(QByteArrayView bytes);

// The file's size, time and identity, without reading it; a file that is not
// there (or is no regular file) gives exists == false.
FileFingerprint statFile(const QString& path);
// statFile() and a hash of the bytes: all of a file up to 128 KiB; of a larger
// one its first and last 64 KiB and 4 KiB of every MiB between. A file that
// cannot be read gives exists == false as well.
FileFingerprint fingerprintFile(const QString& path);

} // namespace qb
