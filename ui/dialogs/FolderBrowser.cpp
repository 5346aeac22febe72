/*
 * Keeps a drive box, a folder tree and a file list in step around one current folder, m_folder. A
 * choice in the drive box or the tree, or a folder restored from the settings, ends in
 * setFolder(), which refuses a folder that cannot be read and otherwise rebuilds the tree and the
 * file list, moves the process's current directory and remembers the folder for its drive. When a
 * folder is refused, the callers try the drive's last folder and then its root. The drives come
 * from a replaceable source or, without one, from the system, and driveOf() maps a path to one of
 * them.
 */
#include "ui/dialogs/FolderBrowser.h"

#include "base/FileName.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// Empty until setDriveSource() fills it; fillDrives() then uses systemDrives().
DriveSource& driveSource()
{
    static DriveSource source;
    return source;
}

// The folder each drive was last left in during this run: what entering the
// drive again returns to, as the system keeps a current folder per drive.
QHash<QString, QString>& driveFolders()
{
    // Keyed by the drive's root as driveOf() returns it; setFolder() writes it and driveFolder()
    // reads it.
    static QHash<QString, QString> folders;
    return folders;
}

// A root such as "/" already ends in the separator and must not become "//", or the prefix test in
// isUnder() would fail.
QString withSeparator(const QString& path)
{
    return path.endsWith(QDir::separator()) ? path : path + QDir::separator();
}

// `path` is `root` or lies below it.
bool isUnder(const QString& path, const QString& root)
{
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    // The separator on both sides keeps whole names apart: "/running" is not under "/run", while
    // "/run" itself is, as both become "/run/".
    return withSeparator(path).startsWith(withSeparator(root), cs);
}

// A folder the lists can show: it exists, and its entries can be read.
bool canEnter(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // On Unix a folder needs the read right to be listed and the execute right to be entered, so
    // both are asked for.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return false;
    return QDir(path).isReadable();
}

// The clean, absolute, native form of a folder path ("/a/b/../c/" -> "/a/c").
QString normalFolder(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath()));
}

#ifndef Q_OS_WIN
// Judges a volume first by its file system type, then by where it is mounted.
bool isPseudoVolume(const QStorageInfo& volume)
{
    static const QList<QByteArray> pseudoTypes = {
        "proc",        "sysfs",      "devtmpfs", "devpts",    "tmpfs",   "cgroup",
        "cgroup2",     "securityfs", "pstore",   "bpf",       "debugfs", "tracefs",
        "configfs",    "fusectl",    "mqueue",   "hugetlbfs", "autofs",  "binfmt_misc",
        "efivarfs",    "rpc_pipefs", "nsfs",     "squashfs",  "ramfs",   "fuse.gvfsd-fuse",
        "fuse.portal", "overlay"};
    if (pseudoTypes.contains(volume.fileSystemType()))
        return true;
    // System places nobody keeps bases in; removable media mount below /run/media.
    const QString root = volume.rootPath();
    static const QStringList systemFolders = {u"/proc"_s, u"/sys"_s, u"/dev"_s, u"/snap"_s,
                                              u"/boot"_s, u"/var"_s, u"/etc"_s, u"/usr"_s};
    for (const QString& folder : systemFolders) {
        if (isUnder(root, folder))
            return true;
    }
    // "/run/user/1000" is left out, while a stick at "/run/media/name/stick" stays.
    return isUnder(root, u"/run"_s) && !isUnder(root, u"/run/media"_s);
}
#endif

} // namespace

QList<DriveEntry> systemDrives()
{
    QList<DriveEntry> drives;
#ifdef Q_OS_WIN
    for (const QFileInfo& info : QDir::drives()) {
        const QStorageInfo volume(info.absoluteFilePath());
        // A drive without a medium is still listed, with ready false; Drive1_Change() then refuses
        // to enter it.
        drives.append({QDir::toNativeSeparators(info.absoluteFilePath()), volume.name(),
                       volume.isValid() && volume.isReady()});
    }
#else
    drives.append({u"/"_s, QString(), true});
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || volume.isRoot() || isPseudoVolume(volume))
            continue;
        const QString root = withSeparator(QDir::toNativeSeparators(volume.rootPath()));
        // A folder can be mounted over more than once; the first volume with a given root stands
        // for them all.
        bool known = false;
        for (const DriveEntry& d : drives)
            known = known || d.root == root;
        if (!known)
            drives.append({root, volume.name(), volume.isReady()});
    }
    // Sorting starts after "/", which was appended first, so it stays the first entry, the one
    // driveOf() falls back on.
    std::sort(drives.begin() + 1, drives.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return a.root < b.root; });
#endif
    return drives;
}

void setDriveSource(DriveSource source)
{
    driveSource() = std::move(source);
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QDir::separator()))
        return folder + name;
    return folder + QDir::separator() + name;
}

namespace {

// Enter belongs to the list: it must not also press the dialog's default button.
template <class View> class EnterView : public View
{
public:
    using View::View;
    std::function<void()> enterPressed;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Enter on the numeric pad carries KeypadModifier, so that one is masked out; with Ctrl,
        // Shift or Alt the key goes to the view as usual.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (enterPressed)
                enterPressed();
            e->accept();
            return;
        }
        View::keyPressEvent(e);
    }
};

// The folder list draws no expand arrows: every entry is always open, the
// indentation alone shows what lies inside what.
class FolderTree : public EnterView<QTreeWidget>
{
public:
    using EnterView::EnterView;

protected:
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
};

// The first arrow key in a list without a selection selects the file under the
// cursor (the first one at first) instead of moving past it.
class FileList : public EnterView<QListWidget>
{
public:
    using EnterView::EnterView;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool arrow = e->key() == Qt::Key_Down || e->key() == Qt::Key_Up;
        if (arrow && e->modifiers() == Qt::NoModifier && count() > 0 && selectedItems().isEmpty()) {
            const QModelIndex current = currentIndex();
            // Row 0 exists whenever it is needed here, since count() > 0 was tested above.
            selectionModel()->setCurrentIndex(current.isValid() ? current : model()->index(0, 0),
                                              QItemSelectionModel::ClearAndSelect);
            e->accept();
            return;
        }
        EnterView::keyPressEvent(e);
    }
};

// In the folder tree this role holds an entry's full path; in the file list it holds the real
// name, and only where the shown text cannot stand for it.
constexpr int PathRole = Qt::UserRole;

// The file an entry of the list stands for; the text shows it.
QString entryName(const QListWidgetItem* item)
{
    // An entry without data under the role gives an invalid QVariant, and then its text is the
    // name.
    const QVariant name = item->data(PathRole);
    return name.isValid() ? name.toString() : item->text();
}

} // namespace

FolderBrowser::FolderBrowser(QWidget* parent) : QObject(parent)
{
    Drive1 = new QComboBox(parent);
    Drive1->setObjectName(u"Drive1"_s);
    Drive1->setToolTip(u"Текущий диск"_s);
    Drive1->setAccessibleName(u"Текущий диск"_s);

    auto* dirs = new FolderTree(parent);
    Dir1 = dirs;
    Dir1->setObjectName(u"Dir1"_s);
    Dir1->setToolTip(u"Текущая папка"_s);
    Dir1->setHeaderHidden(true);
    Dir1->setRootIsDecorated(false);
    Dir1->setItemsExpandable(false);
    Dir1->setIndentation(12);
    Dir1->setUniformRowHeights(true);
    Dir1->setSelectionMode(QAbstractItemView::SingleSelection);
    Dir1->setAccessibleName(u"Текущая папка"_s);

    auto* files = new FileList(parent);
    File1 = files;
    File1->setObjectName(u"File1"_s);
    File1->setToolTip(u"Список файлов в папке"_s);
    File1->setAccessibleName(u"Список файлов в папке"_s);
    File1->setSelectionMode(QAbstractItemView::SingleSelection);
    File1->setUniformItemSizes(true);

    // The drives come first: driveOf() searches m_drives, and showDrive() needs the box filled.
    fillDrives();
    m_folder = normalFolder(QDir::currentPath());
    showDrive(driveOf(m_folder));
    m_lastDrive = drive();
    fillFolders();
    listFiles();

    // activated comes only from the user's choice, not from setCurrentIndex(), so showDrive() does
    // not change the folder and setDrive() calls the handler itself.
    connect(Drive1, &QComboBox::activated, this, &FolderBrowser::Drive1_Change);
    connect(Dir1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { Dir1_Activate(item); });
    dirs->enterPressed = [this] { Dir1_Activate(Dir1->currentItem()); };
    connect(File1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_relisting)
            emit selectionChanged();
    });
    connect(File1, &QListWidget::itemDoubleClicked, this, [this] { emit fileActivated(); });
    files->enterPressed = [this] { emit fileActivated(); };
}

// The views belong to the parent widget and can outlive this object. Their enterPressed functions
// capture it and, unlike connections, are not dropped by Qt when it goes, so they are reset here.
FolderBrowser::~FolderBrowser()
{
    for (auto* view : {static_cast<QWidget*>(Dir1), static_cast<QWidget*>(File1)})
        disconnect(view, nullptr, this, nullptr);
    static_cast<FolderTree*>(Dir1)->enterPressed = nullptr;
    static_cast<FileList*>(File1)->enterPressed = nullptr;
}

void FolderBrowser::fillDrives()
{
    m_drives = driveSource() ? driveSource()() : systemDrives();
    const QSignalBlocker blocker(Drive1);
    Drive1->clear();
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const DriveEntry& d : m_drives) {
        const QString text = d.label.isEmpty() ? d.root : d.root + u" ["_s + d.label + u']';
        // The root goes in as item data because the text may also carry the volume's label;
        // drive() and showDrive() read the data.
        Drive1->addItem(icon, text, d.root);
    }
}

// A root that is not in the box leaves the selection as it was.
void FolderBrowser::showDrive(const QString& root)
{
    const QSignalBlocker blocker(Drive1);
    for (int i = 0; i < Drive1->count(); ++i) {
        if (samePath(Drive1->itemData(i).toString(), root)) {
            Drive1->setCurrentIndex(i);
            return;
        }
    }
}

QString FolderBrowser::drive() const
{
    return Drive1->currentData().toString();
}

// The longest root that holds the path wins: with "/" and "/home/", the path "/home/a" lies under
// both and gets "/home/". A path under none gets the first drive, and without drives the result is
// empty.
QString FolderBrowser::driveOf(const QString& path) const
{
    QString best;
    for (const DriveEntry& d : m_drives) {
        if (isUnder(path, d.root) && d.root.size() > best.size())
            best = d.root;
    }
    if (best.isEmpty() && !m_drives.isEmpty())
        best = m_drives.first().root;
    return best;
}

// Prefers the process's current folder when it lies on this drive, then the folder the drive was
// last left in, then the root. The result may no longer be readable, so callers still have to
// check what setFolder() returns.
QString FolderBrowser::driveFolder(const QString& root) const
{
    const QString current = normalFolder(QDir::currentPath());
    if (driveOf(current) == root)
        return current;
    const QString last = driveFolders().value(root);
    return last.isEmpty() ? root : last;
}

// False means that nothing was changed. True also covers the folder already shown, in which case
// nothing is rebuilt, written or signalled.
bool FolderBrowser::setFolder(const QString& path)
{
    if (!canEnter(path))
        return false;
    const QString target = normalFolder(path);
    if (samePath(target, m_folder))
        return true;
    // Set before the refills, since fillFolders() and listFiles() both read it.
    m_folder = target;
    fillFolders();
    // Sent while File1 still holds the old folder's names, though m_folder is already the new one;
    // folderChanged follows once the lists, the current directory and the settings are done.
    emit folderChanging();
    listFiles();
    // The file list's folder is the process's current folder from now on.
    QDir::setCurrent(m_folder);
    driveFolders().insert(driveOf(m_folder), m_folder);
    // Null unless RestoreFolder() was told to write the path.
    if (m_pathSettings)
        keys::write(*m_pathSettings, keys::Path, m_folder);
    emit folderChanged();
    return true;
}

// Tries the path, then the last folder of the drive shown in the box, then that drive's root; if
// all three are refused, the current folder stays.
void FolderBrowser::enterFolder(const QString& path)
{
    if (setFolder(path))
        return;
    const QString root = drive();
    if (!setFolder(driveFolder(root)))
        setFolder(root);
}

void FolderBrowser::setDrive(const QString& root)
{
    showDrive(root);
    Drive1_Change(Drive1->currentIndex());
}

void FolderBrowser::Drive1_Change(int index)
{
    // The box gives -1 when it is empty. A valid index fits m_drives too, because fillDrives()
    // adds one entry a drive in the same order.
    if (index < 0 || index >= m_drives.size())
        return;
    const DriveEntry& d = m_drives[index];
    // A drive that is not ready, or whose folders cannot be read, is not entered.
    const bool entered = d.ready && (setFolder(driveFolder(d.root)) || setFolder(d.root));
    // After a refusal the box would show a drive whose folder is not the one listed, so it goes
    // back to the last drive entered.
    if (entered)
        m_lastDrive = d.root;
    else
        showDrive(m_lastDrive);
}

void FolderBrowser::fillFolders()
{
    const QSignalBlocker blocker(Dir1);
    Dir1->clear();
    QStyle* style = QApplication::style();
    const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style->standardIcon(QStyle::SP_DirClosedIcon);

    // The chain from the root down to the folder, each entry inside the one above.
    QStringList chain;
    // Walking up and prepending turns "/home/a" into "/", "/home", "/home/a". The folder is added
    // before the test, so the chain has at least one entry.
    for (QDir dir(m_folder);;) {
        chain.prepend(QDir::toNativeSeparators(dir.absolutePath()));
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    QTreeWidgetItem* parent = nullptr;
    for (const QString& path : chain) {
        // The topmost entry shows its whole path, as a root has no file name of its own.
        const QString name = parent ? QFileInfo(path).fileName() : path;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Dir1);
        item->setText(0, name);
        item->setIcon(0, open);
        item->setData(0, PathRole, path);
        item->setToolTip(0, path);
        parent = item;
    }
    // After the loop, parent is the last of the chain, the current folder; its subfolders hang
    // below it and it becomes the selected entry.
    QTreeWidgetItem* current = parent;
    const QStringList subfolders =
        QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subfolders) {
        auto* item = new QTreeWidgetItem(current);
        item->setText(0, name);
        item->setIcon(0, closed);
        item->setData(0, PathRole, joinPath(m_folder, name));
    }
    // The user cannot open entries in this tree, so whatever is not expanded here would stay
    // hidden.
    Dir1->expandAll();
    Dir1->setCurrentItem(current);
    Dir1->scrollToItem(current);
}

void FolderBrowser::Dir1_Activate(QTreeWidgetItem* item)
{
    // Enter can be pressed while the tree has no current item.
    if (!item)
        return;
    const QString path = item->data(0, PathRole).toString();
    if (samePath(normalFolder(path), m_folder))
        return;
    enterFolder(path);
}

void FolderBrowser::setPattern(const QString& masks)
{
    if (masks == m_pattern)
        return;
    m_pattern = masks;
    m_masks.clear();
    // "*.a; *.b;;" gives "*.a" and "*.b": the split drops empty parts, and the test after trimming
    // drops those made of spaces only.
    for (const QString& mask : masks.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = mask.trimmed();
        if (!trimmed.isEmpty())
            m_masks.append(trimmed);
    }
    listFiles();
}

void FolderBrowser::setSelectionMode(QAbstractItemView::SelectionMode mode)
{
    File1->setSelectionMode(mode);
}

void FolderBrowser::listFiles()
{
    // Without masks the list stays empty rather than showing every file.
    const QStringList names = m_masks.isEmpty() ? QStringList() : folderFiles(m_folder, m_masks);
    // Clearing the list also drops its selection; the flag keeps selectionChanged from being sent
    // halfway through the refill.
    m_relisting = true;
    File1->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(shownName(name), File1);
        if (!isFaithfulName(name)) {
            // Listed, so that it is not silently missing; the loader refuses it.
            item->setData(PathRole, name);
            item->setToolTip(unfaithfulName().text());
        }
    }
    m_relisting = false;
}

QStringList FolderBrowser::fileNames() const
{
    QStringList names;
    names.reserve(File1->count());
    for (int i = 0; i < File1->count(); ++i)
        names.append(entryName(File1->item(i)));
    return names;
}

// Going through the rows gives the names in the order of the list, whatever order they were
// selected in.
QStringList FolderBrowser::selectedFiles() const
{
    QStringList names;
    for (int i = 0; i < File1->count(); ++i) {
        if (File1->item(i)->isSelected())
            names.append(entryName(File1->item(i)));
    }
    return names;
}

QString FolderBrowser::selectedFile() const
{
    const QList<QListWidgetItem*> selected = File1->selectedItems();
    return selected.isEmpty() ? QString() : entryName(selected.first());
}

// The store is kept by pointer and written at later folder changes, so with writePath it must
// outlive the browser's use; without writePath, writing is turned off. It is set before the folder
// is entered, so a folder change made by the restoring is written too.
void FolderBrowser::RestoreFolder(SettingsStore& settings, bool writePath)
{
    m_pathSettings = writePath ? &settings : nullptr;
    switch (keys::startFolder(settings)) {
    case keys::StartFolder::Remembered:
        enterFolder(keys::read(settings, keys::Path));
        break;
    case keys::StartFolder::DriveFolder:
        enterFolder(driveFolder(drive()));
        break;
    case keys::StartFolder::Unchanged:
        break;
    }
}

} // namespace qb::ui
