#include "settings/RecentFiles.h"

#include "settings/SettingsKeys.h"

#include "base/FileName.h"

namespace qb {

static_assert(RecentFiles::Size == keys::FileListSize);

QString RecentFiles::entry(int i) const
{
    return keys::read(m_store, keys::fileListEntry(i));
}

void RecentFiles::setEntry(int i, const QString& path)
{
    keys::write(m_store, keys::fileListEntry(i), path);
}

QStringList RecentFiles::entries() const
{
    QStringList list;
    for (int i = 1; i <= Size; ++i) {
        const QString path = entry(i);
        if (path.isEmpty())
            break;
        list << path;
    }
    return list;
}

RecentFiles::Added RecentFiles::add(const QString& path)
{
    if (!keys::flag(m_store, keys::FileList))
        return Added::ListOff;
    if (samePath(entry(1), path))
        return Added::AlreadyFirst;

    // File5 is never compared: a path found only there is pushed out by the
    // shift and arrives on top.
    int top = Size;
    for (int i = 2; i < Size; ++i) {
        if (samePath(entry(i), path)) {
            top = i;
            break;
        }
    }
    // Bottom up: each write takes what the entry above holds at that moment.
    for (int i = top; i >= 2; --i)
        setEntry(i, entry(i - 1));
    setEntry(1, path);
    return Added::Moved;
}

void RecentFiles::clear()
{
    for (int i = 1; i <= Size; ++i)
        setEntry(i, QString());
}

} // namespace qb
