#pragma once

#include <QString>
#include <QStringList>

namespace qb {

class SettingsStore;

// The recent-files list: section "FileList", "File1" (most recent) to "File5",
// read from and written to the store at every call.
class RecentFiles
{
public:
    static constexpr int Size = 5;

    explicit RecentFiles(SettingsStore& store) : m_store(store) {}

    // Entry i in 1..Size; the empty text is a free one.
    QString entry(int i) const;
    // Entries from the first up to the first free one.
    QStringList entries() const;

    enum class Added
    {
        ListOff,      // the flag "FileList" is off: nothing changed
        AlreadyFirst, // the path heads the list already: nothing changed
        Moved,        // the path is now entry 1
    };
    // Puts `path` at the top: the entries above its old place (File2..File4)
    // move down one place; when it is not among them every entry does and the
    // old File5 drops out, so no path stands in the list twice.
    Added add(const QString& path);
    // Every entry becomes the empty text.
    void clear();

private:
    void setEntry(int i, const QString& path);

    SettingsStore& m_store;
};

} // namespace qb
