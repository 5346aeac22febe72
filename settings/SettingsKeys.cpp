#include "settings/SettingsKeys.h"

#include "settings/Conversions.h"

#include "base/AppInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace qb::keys {

Key fileListEntry(int i)
{
    static constexpr const char16_t* names[FileListSize] = {u"File1", u"File2", u"File3", u"File4",
                                                            u"File5"};
    Q_ASSERT_X(i >= 1 && i <= FileListSize, "fileListEntry", "index out of 1..5");
    // Never index outside the table, even in a release build.
    const int index = qBound(1, i, FileListSize) - 1;
    return Key{u"FileList", names[index], u""};
}

namespace {

// The start folder while "Path" is unset: the user's documents, or home where
// there are none. Never the program's folder: installed, that is /usr/bin, which
// the user cannot write to.
QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return QDir::toNativeSeparators(documents);
    return QDir::toNativeSeparators(QDir::homePath());
}

} // namespace

QString defaultOf(const Key& k)
{
    if (k.def == nullptr)
        return startFolder();
    return QString::fromUtf16(k.def);
}

QString read(const SettingsStore& s, const Key& k)
{
    return s.GetSetting(qb::appTitle(), QString::fromUtf16(k.section), QString::fromUtf16(k.name),
                        defaultOf(k));
}

void write(SettingsStore& s, const Key& k, const QString& value)
{
    s.SaveSetting(qb::appTitle(), QString::fromUtf16(k.section), QString::fromUtf16(k.name), value);
}

bool flag(const SettingsStore& s, const Key& k)
{
    return flagTest(read(s, k));
}

double number(const SettingsStore& s, const Key& k)
{
    return lenientNumber(read(s, k));
}

int windowEdge(const SettingsStore& s, const Key& k)
{
    // Stored values are written by people or by an earlier close; anything far
    // off the desktop is cut short before it becomes a pixel position.
    const double limit = 1.0e6;
    return int(std::lround(std::clamp(double(floatSetting(read(s, k))), -limit, limit)));
}

StartFolder startFolder(const SettingsStore& s)
{
    const std::optional<double> savePath = strictNumber(read(s, SavePath));
    if (!savePath)
        return StartFolder::DriveFolder;
    return *savePath == 1.0 ? StartFolder::Remembered : StartFolder::Unchanged;
}

} // namespace qb::keys
