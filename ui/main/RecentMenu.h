#pragma once

#include "settings/RecentFiles.h"

#include <QObject>

#include <array>

class QAction;
class QMenu;

namespace qb::ui {

// The recent-files entries of the "Файл" menu and the separator above them,
// shown from the settings' list. An entry's caption shows its path with "&"
// doubled; the path itself is the action's data.
class RecentMenu : public QObject
{
    Q_OBJECT
public:
    // Adds the separator and the (hidden) entries at the end of `menu`.
    RecentMenu(QMenu* menu, SettingsStore& settings, QObject* parent);

    // Shows the list as the settings hold it.
    void reload();
    // Puts `path` at the top of the list.
    void add(const QString& path);
    // Hides the entries (the list was emptied).
    void hide();

    // Entry i (1..RecentFiles::Size) and its path.
    QAction* entry(int i) const { return m_entries[std::size_t(i)]; }
    QString path(int i) const;
    QAction* separator() const { return m_separator; }

signals:
    // Entry i was chosen from the menu.
    void chosen(int i);

private:
    SettingsStore& m_settings;
    QAction* m_separator = nullptr;
    std::array<QAction*, RecentFiles::Size + 1> m_entries{}; // [0] unused
};

} // namespace qb::ui
