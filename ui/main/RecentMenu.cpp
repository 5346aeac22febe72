/*
 * Keeps a fixed set of menu actions in step with the stored list of recent files. The constructor
 * makes the actions once, hidden; reload() only rewrites their captions and data and shows or
 * hides them, so the pointers entry() gives stay valid across reloads. A choice goes out as
 * chosen(i), and path(i) gives the file behind it.
 */
#include "ui/main/RecentMenu.h"

#include "ui/main/MenuItem.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

QString entryCaption(int i, const QString& path)
{
    QString shown = path;
    shown.replace(u'&', u"&&"_s); // a literal "&", not an access key
    // The first "&" makes the number the access key: entry 2 with "C:\a&b" becomes "&2 C:\a&&b".
    return u'&' + QString::number(i) + u' ' + shown;
}

} // namespace

RecentMenu::RecentMenu(QMenu* menu, SettingsStore& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    m_separator = menu->addSeparator();
    m_separator->setObjectName(u"Separator4"_s);
    m_separator->setVisible(false);
    for (int i = 1; i <= RecentFiles::Size; ++i) {
        QAction* a = menuItem(menu, u"mnuFileFile_"_s + QString::number(i),
                              u"File"_s + QString::number(i), {});
        a->setVisible(false);
        m_entries[std::size_t(i)] = a;
        connect(a, &QAction::triggered, this, [this, i] { emit chosen(i); });
    }
}

QString RecentMenu::path(int i) const
{
    // Read from the action's data, since the caption has its "&" doubled.
    return entry(i)->data().toString();
}

void RecentMenu::add(const QString& path)
{
    // A file already heading the list leaves the menu as it is.
    if (RecentFiles(m_settings).add(path) != RecentFiles::Added::AlreadyFirst)
        reload();
}

void RecentMenu::reload()
{
    // Hidden first, so an empty list returns below with no separator left; the first path found
    // shows it again.
    m_separator->setVisible(false);
    const RecentFiles recent(m_settings);
    for (int i = 1; i <= RecentFiles::Size; ++i) {
        QAction* entry = m_entries[std::size_t(i)];
        const QString path = recent.entry(i);
        entry->setText(entryCaption(i, path));
        entry->setData(path);
        if (path.isEmpty()) {
            // The entries after a free one keep what they showed.
            entry->setVisible(false);
            return;
        }
        entry->setVisible(true);
        m_separator->setVisible(true);
    }
}

void RecentMenu::hide()
{
    for (int i = 1; i <= RecentFiles::Size; ++i)
        m_entries[std::size_t(i)]->setVisible(false);
    m_separator->setVisible(false);
}

} // namespace qb::ui
