// The drive, folder and file lists shared by the browse and count windows: what
// they list, how they move together, the remembered folder and bad folders.

#include "HostilePaths.h"
#include "UiTestSupport.h"

#include "settings/SettingsKeys.h"
#include "ui/dialogs/FolderBrowser.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// The browser reports paths with the platform's separators, while QTemporaryDir joins with "/".
// Expected paths go through here so that the comparisons hold on either kind of system.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// QVERIFY returns from this helper alone, so a failed write marks the test as failed while the
// loop in init() carries on.
void touch(const QString& path)
{
    QVERIFY(writeRawFile(path, "x"));
}

// The event is delivered synchronously, so checks may follow at once, and the window need not be
// shown or focused. A key press that the widget ignores goes on to its parent, which is how a
// dialog's default button would come to be pressed.
void pressEnter(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Direct children only, in tree order, so that a comparison with a list checks the sorting as well
// as the names.
QStringList childTexts(QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

} // namespace

// init() builds a fresh folder tree for each test, make() opens a browser on it and cleanup()
// takes it down. The current folder and the drive source belong to the whole process, so both have
// to be put back after each test.
class TestFolderBrowser : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Parent given to the browser. The browser itself is a local of the test function and is gone
    // before cleanup() resets this dialog. Calling make() again replaces the dialog, so an earlier
    // browser must not be in use by then.
    std::unique_ptr<QDialog> m_owner;
    // Where the process stood before the first test; cleanup() returns there before the temporary
    // folder is removed.
    QString m_startFolder;

    // The name is relative to the temporary folder and may hold several levels written with "/",
    // such as driveA/work/b.
    QString path(const QString& name) const { return native(m_dir->filePath(name)); }
    // A drive root ends with a separator, but folder() reports the same place without one. At the
    // top of this drive drive() equals driveA(), while folder() equals path("driveA").
    QString driveA() const { return path(u"driveA"_s) + QDir::separator(); }
    QString driveB() const { return path(u"driveB"_s) + QDir::separator(); }

    // Two "drives" inside the temporary folder, B not ready, plus one whose root
    // is gone; the lists start in driveA/work.
    std::unique_ptr<FolderBrowser> make()
    {
        // The source reads m_dir when it is called, not when it is set, so it must be cleared
        // before m_dir goes. The "gone" root is marked ready though init() makes no such folder,
        // which leaves the failure to be found on entering it.
        setDriveSource([this] {
            return QList<DriveEntry>{{driveA(), u"A"_s, true},
                                     {driveB(), QString(), false},
                                     {path(u"gone"_s) + QDir::separator(), QString(), true}};
        });
        // This has to come before the browser is built, since it starts in the process's current
        // folder.
        QDir::setCurrent(path(u"driveA/work"_s));
        m_owner = std::make_unique<QDialog>();
        return std::make_unique<FolderBrowser>(m_owner.get());
    }

private slots:
    void initTestCase() { m_startFolder = QDir::currentPath(); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QDir root(m_dir->path());
        // mkpath makes the parents too. "b" and "C" show whether sorting ignores letter case,
        // ".hidden" must stay out of the tree, and "d.qb3" is a folder whose name fits a file
        // mask.
        for (const QString& sub : {u"driveA/work/b"_s, u"driveA/work/C"_s, u"driveA/work/.hidden"_s,
                                   u"driveA/work/d.qb3"_s, u"driveA/other"_s, u"driveB"_s})
            QVERIFY(root.mkpath(sub));
        // The names cover an extension in capitals, a hidden base, a file outside the base masks
        // and one in a sibling folder.
        for (const QString& f :
             {u"driveA/work/x.qb0"_s, u"driveA/work/y.QB1"_s, u"driveA/work/.hid.qb2"_s,
              u"driveA/work/z.txt"_s, u"driveA/work/a.qb6"_s, u"driveA/other/o.qb1"_s})
            touch(path(f));
    }
    // The order matters: the odd name is unlinked first, the drive source is dropped while m_dir
    // still exists, and the process leaves the folder before it is deleted. Where a test made no
    // such name, unlink fails and its result is ignored.
    void cleanup()
    {
        // QTemporaryDir cannot remove a name that is no UTF-8.
        const QByteArray bad = QFile::encodeName(path(u"driveA/work"_s)) + '/' + badNameBytes();
        ::unlink(bad.constData());
        m_owner.reset();
        setDriveSource({});
        QDir::setCurrent(m_startFolder);
        m_dir.reset();
    }

    void joinsWithOneSeparator_data()
    {
        // With "/" as separator the rows are "/" to "/a.qb1", "/x" to "/x/a.qb1", and "/x/" to
        // "/x/a.qb1": a separator is added when the folder does not already end in one.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("joined");
        const QString sep = QDir::separator();
        QTest::newRow("root") << sep << sep + u"a.qb1"_s;
        QTest::newRow("folder") << sep + u"x"_s << sep + u"x"_s + sep + u"a.qb1"_s;
        QTest::newRow("trailing") << sep + u"x"_s + sep << sep + u"x"_s + sep + u"a.qb1"_s;
    }
    void joinsWithOneSeparator()
    {
        QFETCH(QString, folder);
        QFETCH(QString, joined);
        QCOMPARE(joinPath(folder, u"a.qb1"_s), joined);
    }

    void listsAncestorsThenSubfolders()
    {
        auto browser = make();
        QCOMPARE(browser->folder(), path(u"driveA/work"_s));
        QCOMPARE(browser->drive(), driveA());
        QCOMPARE(browser->lastDrive(), driveA());

        // From the file system's root down to the folder, one inside the other.
        QTreeWidget* dirs = browser->Dir1;
        QCOMPARE(dirs->topLevelItemCount(), 1);
        QTreeWidgetItem* item = dirs->topLevelItem(0);
        QCOMPARE(item->text(0), QString(QDir::separator()));
        QStringList chain{item->text(0)};
        // Ancestors hold one child each, the next step down. The walk must also stop at the
        // current item, because a folder with a single subfolder would otherwise be taken for
        // another ancestor.
        while (item->childCount() == 1 && item != dirs->currentItem()) {
            item = item->child(0);
            chain << item->text(0);
        }
        QCOMPARE(dirs->currentItem(), item);
        // Only the last two names are compared, since the levels above depend on where the system
        // keeps temporary folders.
        QCOMPARE(chain.mid(chain.size() - 2), (QStringList{u"driveA"_s, u"work"_s}));
        // Subfolders in name order, letter case ignored; hidden ones are left out.
        QCOMPARE(childTexts(item), (QStringList{u"b"_s, u"C"_s, u"d.qb3"_s}));
    }

    void listsFilesByMasks_data()
    {
        QTest::addColumn<QString>("masks");
        QTest::addColumn<QStringList>("listed");
        // The result is sorted by name and not by the order of the masks: a.qb6 comes before x.qb0
        // although its mask is the last.
        QTest::newRow("all seven")
            << u"*.qb0;*.qb1;*.qb2;*.qb3;*.qb4;*.qb5;*.qb6"_s
            << QStringList{u".hid.qb2"_s, u"a.qb6"_s, u"x.qb0"_s, u"y.QB1"_s};
        QTest::newRow("one type, case ignored") << u"*.qb1"_s << QStringList{u"y.QB1"_s};
        QTest::newRow("blanks around masks")
            << u" *.qb0 ; *.txt"_s << QStringList{u"x.qb0"_s, u"z.txt"_s};
        QTest::newRow("no match") << u"*.qb5"_s << QStringList{};
    }
    void listsFilesByMasks()
    {
        QFETCH(QString, masks);
        QFETCH(QStringList, listed);
        auto browser = make();
        // The new masks take effect at once, so the names can be read straight after the call.
        browser->setPattern(masks);
        // Hidden files are listed; a folder named like a base is not.
        QCOMPARE(browser->fileNames(), listed);
    }

    // Every file is listed by the name the system keeps, also one that is no
    // UTF-8: shown with a replacement mark, with the reason it cannot be opened,
    // and handed on as itself, not as the name of the file beside it.
    void listsEveryKindOfFile()
    {
        const QString work = path(u"driveA/work"_s);
        const QString bad = makeHostilePath(work, u"badname"_s);
        makeHostilePath(work, u"fifo"_s);
        // A link to a folder counts as a folder and stays out of the file list despite its .qb0
        // name. The dangling link made next leads nowhere and is listed.
        QVERIFY(QFile::link(path(u"driveA/other"_s), path(u"driveA/work/folder link.qb0"_s)));
        QVERIFY(QFile::link(path(u"driveA/nowhere"_s), path(u"driveA/work/dangling.qb0"_s)));
        auto browser = make();
        browser->setPattern(u"*.qb0"_s);
        const QString badName = QFileInfo(bad).fileName();
        // The bad name and its twin are separate entries, in rows 0 and 1, which the tooltip
        // checks below rely on.
        QCOMPARE(browser->fileNames(), (QStringList{badName, badNameTwin(), u"dangling.qb0"_s,
                                                    u"fifo.qb0"_s, u"x.qb0"_s}));
        QListWidgetItem* item = browser->File1->item(0);
        QCOMPARE(item->text(), u"bad\uFFFD.qb0"_s);
        QVERIFY(item->toolTip().contains(u"UTF-8"_s));
        QVERIFY(browser->File1->item(1)->toolTip().isEmpty());
        // The row's text holds a replacement character, so it no longer matches the name on disk.
        // The selection must therefore return the stored name and not the text shown.
        browser->File1->setCurrentItem(item);
        QCOMPARE(browser->selectedFile(), badName);
        QCOMPARE(browser->selectedFiles(), QStringList{badName});
    }

    void entersFoldersByEnterAndDoubleClick()
    {
        auto browser = make();
        browser->setPattern(u"*.qb1"_s);
        // A default button in the same dialog would be clicked if the folder list let Enter
        // through; the spy below would count it.
        QPushButton* button = new QPushButton(u"ok"_s, m_owner.get());
        button->setDefault(true);
        QSignalSpy pressed(button, &QPushButton::clicked);
        // Stays at -1 if folderChanging is not emitted. The lambda reads the file list during the
        // signal, which shows that the signal comes before the relisting.
        int listedWhenChanging = -1;
        connect(browser.get(), &FolderBrowser::folderChanging, this,
                [&] { listedWhenChanging = browser->File1->count(); });
        QSignalSpy changed(browser.get(), &FolderBrowser::folderChanged);

        // Enter on a subfolder enters it; the dialog's default button stays unpressed.
        QTreeWidgetItem* current = browser->Dir1->currentItem();
        // The children are b, C and d.qb3, so index 1 is "C". Making it current does not enter it;
        // that takes Enter.
        browser->Dir1->setCurrentItem(current->child(1)); // "C"
        pressEnter(browser->Dir1);
        QCOMPARE(browser->folder(), path(u"driveA/work/C"_s));
        QCOMPARE(native(QDir::currentPath()), path(u"driveA/work/C"_s));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(listedWhenChanging, 1); // still the old folder's y.QB1
        QVERIFY(browser->fileNames().isEmpty());
        QCOMPARE(pressed.count(), 0);

        // A double-click on an ancestor goes up to it.
        QTreeWidgetItem* driveItem = browser->Dir1->currentItem()->parent()->parent();
        // The current item is now "C"; its parent is "work" and the parent of that is "driveA".
        QCOMPARE(driveItem->text(0), u"driveA"_s);
        // The signal is emitted by hand in place of a real double-click. The tree may be rebuilt
        // by it, so the checks after it fetch the current item again.
        emit browser->Dir1->itemDoubleClicked(driveItem, 0);
        QCOMPARE(browser->folder(), path(u"driveA"_s));
        QCOMPARE(childTexts(browser->Dir1->currentItem()), (QStringList{u"other"_s, u"work"_s}));
        QCOMPARE(changed.count(), 2);

        // The folder already shown: nothing happens.
        emit browser->Dir1->itemDoubleClicked(browser->Dir1->currentItem(), 0);
        QCOMPARE(changed.count(), 2);
    }

    void storesPathOnEveryChangeWhenAsked_data()
    {
        QTest::addColumn<bool>("writePath");
        QTest::newRow("browse window") << true;
        QTest::newRow("count window") << false;
    }
    void storesPathOnEveryChangeWhenAsked()
    {
        QFETCH(bool, writePath);
        auto browser = make();
        TempSettings settings;
        // With SavePath at "0" the remembered path is not entered, so the browser stays in
        // driveA/work and the path "untouched" is left alone.
        settings.set(keys::SavePath, u"0"_s);
        settings.set(keys::Path, u"untouched"_s);
        browser->RestoreFolder(settings.store(), writePath);
        QCOMPARE(browser->folder(), path(u"driveA/work"_s));
        QCOMPARE(settings.get(keys::Path), u"untouched"_s);

        // Two changes in a row show that the stored path follows along and is not written just
        // once. With writePath false it stays "untouched" throughout.
        for (const QString& sub : {u"driveA/other"_s, u"driveA/work/b"_s}) {
            browser->enterFolder(path(sub));
            QCOMPARE(settings.get(keys::Path), writePath ? path(sub) : u"untouched"_s);
        }
    }

    void restoresRememberedFolder_data()
    {
        QTest::addColumn<QString>("savePath");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("expected");
        QTest::newRow("on") << u"1"_s << u"driveA/other"_s << u"driveA/other"_s;
        // The setting is compared as a number after blanks are skipped: " 1.0" equals 1 and
        // switches it on, while "2" and "yes" below do not.
        QTest::newRow("on, as a number") << u" 1.0"_s << u"driveA/other"_s << u"driveA/other"_s;
        QTest::newRow("on, folder gone") << u"1"_s << u"driveA/gone"_s << u"driveA/work"_s;
        // A path that exists but is a file is treated like a missing folder, and the start folder
        // is kept.
        QTest::newRow("on, a file") << u"1"_s << u"driveA/other/o.qb1"_s << u"driveA/work"_s;
        QTest::newRow("on, empty") << u"1"_s << QString() << u"driveA/work"_s;
        QTest::newRow("off") << u"0"_s << u"driveA/other"_s << u"driveA/work"_s;
        QTest::newRow("another number") << u"2"_s << u"driveA/other"_s << u"driveA/work"_s;
        QTest::newRow("not a number") << u"yes"_s << u"driveA/other"_s << u"driveA/work"_s;
    }
    void restoresRememberedFolder()
    {
        QFETCH(QString, savePath);
        QFETCH(QString, remembered);
        QFETCH(QString, expected);
        auto browser = make();
        TempSettings settings;
        settings.set(keys::SavePath, savePath);
        // An empty value must be stored as such: path("") would give the temporary folder itself,
        // which exists and would be entered.
        settings.set(keys::Path, remembered.isEmpty() ? QString() : path(remembered));
        browser->RestoreFolder(settings.store(), true);
        QCOMPARE(browser->folder(), path(expected));
        QCOMPARE(native(QDir::currentPath()), path(expected));
        QCOMPARE(browser->drive(), driveA());
    }

    void notReadyDriveGoesBack()
    {
        auto browser = make();
        // Moving away from the start folder first tells "back to where the drive was" apart from
        // "back to the start folder" and from the drive's root.
        browser->enterFolder(path(u"driveA/other"_s));
        QSignalSpy changed(browser.get(), &FolderBrowser::folderChanged);

        // Not ready, and a drive whose root is gone: the list shows the last drive.
        for (const QString& root : QStringList{driveB(), path(u"gone"_s) + QDir::separator()}) {
            browser->setDrive(root);
            QCOMPARE(browser->drive(), driveA());
            QCOMPARE(browser->lastDrive(), driveA());
            QCOMPARE(browser->folder(), path(u"driveA/other"_s));
        }
        // Falling back to the last drive is no folder change, so listeners are not told of one.
        QCOMPARE(changed.count(), 0);

        // The same by the keyboard on the drive list itself.
        m_owner->show();
        // driveB is second in the source, so one step down from driveA picks the drive that is not
        // ready, and the list has to return by itself.
        QTest::keyClick(browser->Drive1, Qt::Key_Down);
        QCOMPARE(browser->drive(), driveA());
        QCOMPARE(browser->folder(), path(u"driveA/other"_s));
    }

    void driveKeepsItsFolder()
    {
        // make() marks driveB as not ready, so this test sets its own source with two usable
        // drives and builds the browser itself.
        setDriveSource([this] {
            return QList<DriveEntry>{{driveA(), QString(), true}, {driveB(), QString(), true}};
        });
        QDir::setCurrent(path(u"driveA/work"_s));
        m_owner = std::make_unique<QDialog>();
        FolderBrowser browser(m_owner.get());
        browser.enterFolder(path(u"driveA/other"_s));

        // A drive entered for the first time opens at its root ...
        browser.setDrive(driveB());
        QCOMPARE(browser.folder(), path(u"driveB"_s));
        QCOMPARE(browser.lastDrive(), driveB());
        // ... and going back returns to the folder the drive was left in.
        browser.setDrive(driveA());
        // Each drive keeps its own folder: driveA was left in "other", so it comes back there and
        // not at its root or in "work".
        QCOMPARE(browser.folder(), path(u"driveA/other"_s));
        QCOMPARE(browser.lastDrive(), driveA());
    }

    void folderThatCannotBeEnteredFallsBack()
    {
        auto browser = make();
        browser->enterFolder(path(u"driveA/other"_s));
        // The drive's own folder is now "other": a removed subfolder goes back there.
        QVERIFY(QDir().mkpath(path(u"driveA/other/soon"_s)));
        // "soon" was made after "other" had been listed. Leaving and entering again refreshes the
        // tree so that the new subfolder appears in it.
        browser->enterFolder(path(u"driveA/work"_s));
        browser->enterFolder(path(u"driveA/other"_s));
        QTreeWidgetItem* soon = browser->Dir1->currentItem()->child(0);
        QCOMPARE(soon->text(0), u"soon"_s);
        // The folder is deleted while its item is still in the tree, which leaves a stale row to
        // double-click.
        QVERIFY(QDir(path(u"driveA/other/soon"_s)).removeRecursively());
        emit browser->Dir1->itemDoubleClicked(soon, 0);
        QCOMPARE(browser->folder(), path(u"driveA/other"_s));
        QVERIFY(!browser->setFolder(path(u"driveA/other/soon"_s)));

        // Root may enter a folder whatever its permission bits say, so the rest would prove
        // nothing. The checks above have already run by then.
        if (geteuid() == 0)
            QSKIP("permissions do not hold for root");
        const QString locked = path(u"driveA/work/b"_s);
        // An empty set of permissions takes away even the owner's rights: the folder exists and is
        // shown but cannot be entered.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
        browser->enterFolder(path(u"driveA/work"_s));
        browser->enterFolder(locked);
        QCOMPARE(browser->folder(), path(u"driveA/work"_s));
        // The rights are given back so that removing the temporary tree in cleanup() meets no
        // unreadable folder.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }

    void selectsByKeysAndMouse()
    {
        auto browser = make();
        // These masks list a.qb6, x.qb0 and y.QB1 in rows 0, 1 and 2; the row numbers below depend
        // on that.
        browser->setPattern(u"*.qb0;*.qb1;*.qb6"_s);
        QListWidget* files = browser->File1;
        m_owner->show();
        files->setFocus();
        QSignalSpy selection(browser.get(), &FolderBrowser::selectionChanged);
        QSignalSpy activated(browser.get(), &FolderBrowser::fileActivated);

        // Single selection: keys move it, one change per key.
        QTest::keyClick(files, Qt::Key_Home);
        QTest::keyClick(files, Qt::Key_Down);
        QCOMPARE(browser->selectedFile(), u"x.qb0"_s);
        QCOMPARE(browser->selectedFiles(), QStringList{u"x.qb0"_s});
        // How many changes the first two keys report is left open. From here on one key must add
        // exactly one.
        const int changes = selection.count();
        QVERIFY(changes >= 1);
        QTest::keyClick(files, Qt::Key_Down);
        QCOMPARE(selection.count(), changes + 1);
        QTest::keyClick(files, Qt::Key_Return);
        QCOMPARE(activated.count(), 1);
        // Kept for the Ctrl click further down. It stays valid because the list is not filled
        // again before that.
        const QRect first = files->visualItemRect(files->item(0));
        doubleClickRow(files, files->model()->index(0, 0));
        QCOMPARE(browser->selectedFile(), u"a.qb6"_s);
        QCOMPARE(activated.count(), 2);

        // Extended selection: Ctrl adds, the result comes in list order.
        browser->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The plain click selects y.QB1 in row 2 and the Ctrl click then adds a.qb6 in row 0. The
        // result names a.qb6 first, by row and not by order of clicking.
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(files->item(2)).center());
        QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
        QCOMPARE(browser->selectedFiles(), (QStringList{u"a.qb6"_s, u"y.QB1"_s}));

        // A relisting drops the selection without reporting a change.
        const int before = selection.count();
        browser->setPattern(u"*.qb0"_s);
        QCOMPARE(selection.count(), before);
        QVERIFY(browser->selectedFiles().isEmpty());
    }

    void realDrivesHoldTheRootOnly()
    {
        const QList<DriveEntry> drives = systemDrives();
        QVERIFY(!drives.isEmpty());
        for (const DriveEntry& d : drives) {
            QVERIFY2(d.root.endsWith(QDir::separator()), qPrintable(d.root));
#ifndef Q_OS_WIN
            // Mounts under these paths belong to the running system and hold no user folders, so
            // they must not be offered as drives.
            for (const char* system : {"/proc", "/sys", "/dev/", "/run/user"})
                QVERIFY2(!d.root.startsWith(QLatin1String(system)), qPrintable(d.root));
#endif
        }
#ifndef Q_OS_WIN
        // The root file system comes first, so the list has a usable first entry on these systems.
        QCOMPARE(drives.first().root, u"/"_s);
#endif
    }
};

QBE_UI_TEST_MAIN(TestFolderBrowser)
#include "tst_folderbrowser.moc"
