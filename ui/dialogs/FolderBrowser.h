#pragma once

#include <QAbstractItemView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qb {
class SettingsStore;
} // namespace qb

namespace qb::ui {

// One entry of the drive list: where it is entered, what it shows besides its
// root, and whether it can be entered at all.
struct DriveEntry
{
    QString root; // native, ends with the separator ("C:\", "/", "/media/usb/")
    QString label;
    bool ready = true;
};

// The drives of this machine: the drive letters on Windows; elsewhere the root
// and the mounted volumes a user browses (no proc, sys, cgroup and the like).
QList<DriveEntry> systemDrives();
// Tests put drives of their own; an empty source restores systemDrives().
using DriveSource = std::function<QList<DriveEntry>()>;
void setDriveSource(DriveSource source);

// folder + name with one separator between them: none when the folder already
// ends with one (a root such as "/" or "C:\").
QString joinPath(const QString& folder, const QString& name);

// Masks of every base type, for setPattern().
inline const QString AllBaseTypes = QStringLiteral("*.qb0;*.qb1;*.qb2;*.qb3;*.qb4;*.qb5;*.qb6");

// The drive list, folder list and file list of the browse and count windows,
// coupled as one: a drive change enters that drive's folder, a folder change
// relists the files and makes the folder the process's current folder. The
// owner lays the three controls out and listens to the signals.
class FolderBrowser : public QObject
{
    Q_OBJECT
public:
    // The controls are children of `parent`; they start at the process's
    // current folder and its drive.
    explicit FolderBrowser(QWidget* parent);
    ~FolderBrowser() override;

    QComboBox* Drive1 = nullptr;  // the drives
    QTreeWidget* Dir1 = nullptr;  // ancestors of the folder down to it, then its subfolders
    QListWidget* File1 = nullptr; // files of the folder matching the pattern

    // The folder the lists show, native.
    QString folder() const { return m_folder; }
    // Enters `path`: the folder list, the file list and the current folder move
    // there. False, with nothing moved, when it cannot be entered (missing, no
    // permission, not a folder). Entering the folder already shown does nothing.
    bool setFolder(const QString& path);
    // setFolder(), falling back to the current folder of the drive shown and
    // then to its root, as the lists do whenever a folder cannot be entered.
    void enterFolder(const QString& path);
    // The drive shown in Drive1 (its root) and the last one that could be entered.
    QString drive() const;
    QString lastDrive() const { return m_lastDrive; }
    // Picks a drive as the user does: its folder is entered, or the list goes
    // back to the last drive when it cannot be.
    void setDrive(const QString& root);

    // Masks separated by ";" ("*.qb0;*.qb1"); letter case is not told apart.
    void setPattern(const QString& masks);
    QString pattern() const { return m_pattern; }
    void setSelectionMode(QAbstractItemView::SelectionMode mode);

    // Names listed in File1, in list order.
    QStringList fileNames() const;
    // The selected file names, in list order (at most one in single selection).
    QStringList selectedFiles() const;
    QString selectedFile() const;

    // The folder remembered in "Path" when "SavePath" is 1; with another number
    // the lists stay where they are, and a "SavePath" that is no number or a
    // "Path" that cannot be entered sends them to the drive's folder. With
    // `writePath` every folder change from now on is stored as "Path".
    void RestoreFolder(SettingsStore& settings, bool writePath);

signals:
    // Dir1 has moved; File1 still lists the previous folder.
    void folderChanging();
    // File1 lists the new folder, which is now the process's current folder.
    void folderChanged();
    // The selection of File1 changed, by mouse or keys (not by a relisting).
    void selectionChanged();
    // A double-click on a file, or Enter in File1.
    void fileActivated();

private:
    void fillDrives();
    void showDrive(const QString& root);
    QString driveOf(const QString& path) const;
    QString driveFolder(const QString& root) const;
    void fillFolders();
    void listFiles();
    void Drive1_Change(int index);
    void Dir1_Activate(QTreeWidgetItem* item);

    QList<DriveEntry> m_drives;
    QString m_folder;
    QString m_lastDrive;
    QString m_pattern;
    QStringList m_masks;
    SettingsStore* m_pathSettings = nullptr; // where folder changes go as "Path"
    bool m_relisting = false;
};

} // namespace qb::ui
