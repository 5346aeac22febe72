#include "settings/SettingsKeys.h"

#include "base/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>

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

QString defaultOf(const Key& k)
{
    if (k.def == nullptr)
        return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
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

} // namespace qb::keys
