// The browse dialog over a fake host: both modes, the type rows, the preview,
// the three ways out, and files and names that are not what they should be.

#include "HostilePaths.h"
#include "UiTestSupport.h"

#include "base/SizeText.h"
#include "settings/SettingsKeys.h"
#include "ui/dialogs/FolderBrowser.h"
#include "ui/dialogs/Form2.h"
#include "widgets/Marquee.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// The first character picks the mode and the rest becomes the window title: "0" opens the dialog
// for opening, and any other character opens it for saving. "0Выберите базу данных" therefore
// shows "Выберите базу данных" in open mode.
const QString OpenTitle = u"0Выберите базу данных"_s;
const QString SaveTitle = u"1Выберите файл для сохранения"_s;

QStringList comboTexts(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

void pressKey(QWidget* w, int key)
{
    // The cast is needed: keyClick is overloaded for char and Qt::Key, and a plain int would
    // convert to char and send another key.
    QTest::keyClick(w, Qt::Key(key));
}

} // namespace

// Each test gets a new folder, host and message recorder from init, opens the dialog on them
// through open, and works its widgets by mouse, keys or setters. Results are read from the
// dialog's widgets and from what the fake host holds afterwards: its fields, its store, the
// recorded calls and the failures.
class TestForm2 : public QObject
{
    Q_OBJECT

    // A fresh folder for each test: the dialog lists all of it.
    std::unique_ptr<FixtureFolder> m_files;
    // An empty name gives the fixture folder itself, which folder() relies on.
    QString path(const QString& name) const { return m_files->path(name); }
    void sampleBase(const QString& name, int n) const { m_files->sampleBase(name, n); }
    void bareBase(const QString& name, int n) const { m_files->bareBase(name, n); }

    // Held by pointer so that init can make a new one and cleanup can destroy it; no recorded
    // call, failure or edited field passes from one test to the next.
    std::unique_ptr<FakeHost> m_host;
    std::unique_ptr<MessageRecorder> m_messages;
    // The working directory of the whole run, put back after each test because one of them moves
    // into a folder of the fixture.
    QString m_startFolder;

    FakeHost& host() { return *m_host; }
    QString folder() const { return path(QString()); }
    // What the dialog called, without the loader's own call back into the host.
    QStringList calls() const
    {
        // The lookahead drops only an entry that is exactly "DelInfo". "LoadBase ..." stays, and
        // so would "DelInfo" followed by anything else.
        return m_host->calls.filter(QRegularExpression(u"^(?!DelInfo$)"_s));
    }
    QuestionStore& store() { return m_host->store(); }

    // The dialog as the main window opens it, shown (not modal) so that mouse and
    // keys reach it; it opens in the fixture folder.
    std::unique_ptr<Form2> open(const QString& title)
    {
        // The constructor takes nothing but the host, so mode and title travel through this field.
        // Settings, BaseType, store and files that a test wants seen at opening are likewise set
        // up before open is called.
        host().TitleText = title;
        auto dialog = std::make_unique<Form2>(host());
        dialog->show();
        return dialog;
    }

    // Makes the named file current as a click would, which starts its preview. The whole name has
    // to match; a name that is not listed gives false, so callers wrap the call in QVERIFY instead
    // of going on with the old selection.
    static bool select(Form2& d, const QString& name)
    {
        const QList<QListWidgetItem*> found = d.File1->findItems(name, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        d.File1->setCurrentItem(found.first());
        return true;
    }

    // The base being edited: two questions, an information record, changes.
    void putEditedBase()
    {
        host().BaseName = path(u"edited.qb1"_s);
        host().BaseNF = u"edited.qb1"_s;
        writeSampleBase(host().BaseName, 2);
        host().LoadBase();
        store().QuestText[2] = u"изменён"_s;
        store().BaseInformation[Author] = u"Редактор"_s;
        host().EditBase = true;
        host().NumSelQuest = 2;
        host().ZeroInfo = false;
        host().BaseSize = 1234;
        // The load above is part of the setup; without clearing it, tests that expect an empty or
        // an exact list of calls would find it there.
        host().calls.clear();
    }

private slots:
    void initTestCase() { m_startFolder = QDir::currentPath(); }
    // Runs before every test and every data row. The settings come before any dialog is opened,
    // because the folder it starts in is taken from them.
    void init()
    {
        m_files = std::make_unique<FixtureFolder>();
        m_messages = std::make_unique<MessageRecorder>();
        m_host = std::make_unique<FakeHost>();
        // With "1" here the dialog starts in the folder stored under Path; with "0" it starts in
        // the current directory, as the last test shows.
        host().tempSettings().set(keys::SavePath, u"1"_s);
        host().tempSettings().set(keys::Path, folder());
        sampleBase(u"alpha.qb1"_s, 3);
        bareBase(u"beta.qb2"_s, 5);
        sampleBase(u"gamma.qb1"_s, 1);
        // Its first question can be read and its second cannot, so loading it fails halfway. The
        // tests on refusing, on arrow keys and on leaving all use it.
        QVERIFY(writeRawFile(path(u"broken.qb1"_s), secondQuestionUndecodable()));
        QVERIFY(writeRawFile(path(u"empty.qb0"_s), QByteArray()));
        // Not a base by its extension: no type row may list it, not even "все".
        QVERIFY(writeRawFile(path(u"notes.txt"_s), "text"));
    }
    void cleanup()
    {
        // The dialogs are already gone here, being locals of the tests. The host goes before the
        // recorder, and the working directory is moved out before the folder is released, since a
        // test may have made a folder inside it the current one.
        m_host.reset();
        m_messages.reset();
        QDir::setCurrent(m_startFolder);
        m_files.reset();
    }

    void opensInEitherMode_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("openMode");
        QTest::newRow("open") << OpenTitle << true;
        QTest::newRow("save") << SaveTitle << false;
        QTest::newRow("save, any other first character") << u"xИмя"_s << false;
    }
    void opensInEitherMode()
    {
        QFETCH(QString, title);
        QFETCH(bool, openMode);
        store().BaseInformation[Author] = u"Автор базы"_s;
        auto d = open(title);
        QCOMPARE(d->openMode(), openMode);
        QCOMPARE(d->windowTitle(), title.mid(1));
        QCOMPARE(d->lists()->folder(), folder());
        QCOMPARE(d->Text1->isVisible(), !openMode);
        QCOMPARE(d->Command1->isVisible(), !openMode);
        // The list is 25 higher in open mode, where the name box and its button are hidden.
        QCOMPARE(d->File1->height(), openMode ? 175 : 150);
        QCOMPARE(d->Text1->text(), u"UnNamed"_s);
        QVERIFY(d->Command1->isEnabled());
        QStringList types{u"отборочного тура"_s,         u"от 100 до 300 у.е."_s,
                          u"от 500 до 1000 у.е."_s,      u"от 2000 до 8000 у.е."_s,
                          u"от 16000 до 32000 у.е."_s,   u"от 64000 до 250000 у.е."_s,
                          u"от 500000 до 1000000 у.е."_s};
        // "все" exists only in open mode and pushes each type one row down: the files of type 1
        // (".qb1") are row 2 when opening and row 1 when saving. Tests that pick a row by number
        // depend on this.
        if (openMode)
            types.prepend(u"все"_s);
        QCOMPARE(comboTexts(d->Combo1), types);
        QCOMPARE(comboTexts(d->Combo2), (QStringList{u"Автор"_s, u"Наборщик"_s, u"Описание"_s,
                                                     u"Год"_s, u"Сайт"_s, u"Версия"_s}));
        // Before any preview the section shows the base being edited.
        QCOMPARE(d->Marquee4->Caption(), u"  Автор базы  "_s);
        for (Marquee* m : {d->Marquee1, d->Marquee2, d->Marquee3, d->Marquee4})
            QVERIFY(m->marqueeEnabled());
        // Opening the dialog selects no file, so nothing is loaded and the main window is not told
        // to refresh.
        QVERIFY(calls().isEmpty());
    }

    // Captions and tooltips as the user reads them; "фала" is the program's own
    // spelling and stays.
    // Every control speaks a name of its own.
    void everyControlIsNamed()
    {
        // Save mode, because the name box and "<" are hidden in open mode.
        auto d = open(SaveTitle);
        const QStringList faults = unnamedControls(d.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    void controls_data()
    {
        addControlColumns();
        // The arguments are the object name, the caption, the tooltip and the name spoken to a
        // screen reader. An empty string means that the control has none of its own.
        controlRow(u"Drive1"_s, QString(), u"Текущий диск"_s, u"Текущий диск"_s);
        controlRow(u"Dir1"_s, QString(), u"Текущая папка"_s, u"Текущая папка"_s);
        controlRow(u"File1"_s, QString(), u"Список файлов в папке"_s, u"Список файлов в папке"_s);
        controlRow(u"Text1"_s, u"UnNamed"_s, u"Имя сохраняемого файла"_s,
                   u"Имя сохраняемого файла"_s);
        controlRow(u"Command1"_s, u"<"_s, u"Сохранить"_s, u"Сохранить"_s);
        controlRow(u"Label1"_s, u"Базы вопросов"_s, QString(), u"Базы вопросов"_s);
        // Here the spoken name is not the tooltip but the caption of Label1, the label that names
        // this box.
        controlRow(u"Combo1"_s, QString(), u"Тип базы вопросов"_s, u"Базы вопросов"_s);
        controlRow(u"Frame1"_s, u"Информация"_s, QString(), u"Информация"_s);
        controlRow(u"Label2_0"_s, u"Имя файла:"_s, QString(), u"Имя файла:"_s);
        controlRow(u"Label2_1"_s, u"Размер:"_s, QString(), u"Размер:"_s);
        controlRow(u"Label2_2"_s, u"Количество вопросов:"_s, QString(), u"Количество вопросов:"_s);
        controlRow(u"Marquee1"_s, QString(), u"Имя выбранного файла"_s, u"Имя выбранного файла"_s);
        controlRow(u"Marquee2"_s, QString(), u"Размер выбранного фала"_s,
                   u"Размер выбранного фала"_s);
        controlRow(u"Marquee3"_s, QString(), u"Количество вопросов в выбранном файле"_s,
                   u"Количество вопросов в выбранном файле"_s);
        controlRow(u"Combo2"_s, QString(), u"Список секций"_s, u"Секция информации"_s);
        controlRow(u"Marquee4"_s, QString(), u"Значение текущей секции"_s,
                   u"Значение текущей секции"_s);
        controlRow(u"Command2"_s, u"Выход"_s, u"Выйти"_s, u"Выход"_s);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        auto d = open(SaveTitle);
        // Controls are found by object name, so renaming one in the dialog breaks its row here.
        // The check comes first because the helpers below are given the pointer.
        QWidget* w = d->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(shownCaption(w), caption);
        QCOMPARE(shownTip(w), tip);
        QTEST(spokenName(w), "spoken");
        if (auto* marquee = qobject_cast<Marquee*>(w)) {
            // The three values bold without a border; the section larger, plain, framed.
            const bool section = marquee == d->Marquee4;
            QCOMPARE(marquee->textFont().bold(), !section);
            QCOMPARE(marquee->BorderStyle(), qint16(section ? 1 : 0));
            if (section)
                QVERIFY(marquee->textFont().pointSizeF() > d->Marquee1->textFont().pointSizeF());
        }
    }

    // BaseType counts from 0 for "все", with 1 as the first type. In open mode it equals the row;
    // in save mode, which has no "все", the row is one less. Type 3 is thus row 3 when opening and
    // row 2 when saving.
    void carriesTheTypeRow_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("typeIn");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("choose"); // row picked before leaving; -1 none
        QTest::addColumn<int>("typeOut");
        QTest::newRow("open at start") << OpenTitle << 0 << u"все"_s << -1 << 0;
        // Save mode has no row for 0: it falls back to the first type, and leaving then hands back
        // 1 instead of the 0 that came in.
        QTest::newRow("save at start") << SaveTitle << 0 << u"отборочного тура"_s << -1 << 1;
        QTest::newRow("save after first type")
            << SaveTitle << 1 << u"отборочного тура"_s << -1 << 1;
        QTest::newRow("save after last type")
            << SaveTitle << 7 << u"от 500000 до 1000000 у.е."_s << -1 << 7;
        QTest::newRow("open after a save choice")
            << OpenTitle << 3 << u"от 500 до 1000 у.е."_s << -1 << 3;
        QTest::newRow("save chooses a type") << SaveTitle << 0 << u"отборочного тура"_s << 2 << 3;
        QTest::newRow("open chooses all")
            << OpenTitle << 5 << u"от 16000 до 32000 у.е."_s << 0 << 0;
        // A number past the last type is held at the last row, 7, and leaves as 7.
        QTest::newRow("out of range")
            << OpenTitle << 200 << u"от 500000 до 1000000 у.е."_s << -1 << 7;
    }
    void carriesTheTypeRow()
    {
        QFETCH(QString, title);
        QFETCH(int, typeIn);
        QFETCH(QString, shown);
        QFETCH(int, choose);
        QFETCH(int, typeOut);
        host().BaseType = quint8(typeIn);
        auto d = open(title);
        QCOMPARE(d->Combo1->currentText(), shown);
        if (choose >= 0)
            d->Combo1->setCurrentIndex(choose);
        // "Выход" is enough: the chosen type goes back to the host even though no file is opened
        // or saved.
        d->Command2->click();
        QCOMPARE(int(host().BaseType), typeOut);
    }

    void typeRowListsItsFiles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("listed");
        // The expected order is by name across all types, and notes.txt is left out.
        const QStringList all{u"alpha.qb1"_s, u"beta.qb2"_s, u"broken.qb1"_s, u"empty.qb0"_s,
                              u"gamma.qb1"_s};
        QTest::newRow("open, all") << OpenTitle << 0 << all;
        QTest::newRow("open, type 1")
            << OpenTitle << 2 << QStringList{u"alpha.qb1"_s, u"broken.qb1"_s, u"gamma.qb1"_s};
        QTest::newRow("save, type 2") << SaveTitle << 2 << QStringList{u"beta.qb2"_s};
        QTest::newRow("save, type 0") << SaveTitle << 0 << QStringList{u"empty.qb0"_s};
        // Row 7 in open mode stands for ".qb6", of which the folder holds no file; the list is
        // then empty.
        QTest::newRow("open, type 6") << OpenTitle << 7 << QStringList{};
    }
    void typeRowListsItsFiles()
    {
        QFETCH(QString, title);
        QFETCH(int, row);
        QFETCH(QStringList, listed);
        auto d = open(title);
        d->Combo1->setCurrentIndex(row);
        QCOMPARE(d->lists()->fileNames(), listed);
    }

    void previewInOpenModeLoadsTheFile()
    {
        auto d = open(OpenTitle);
        QVERIFY(select(*d, u"alpha.qb1"_s));
        const QString alpha = path(u"alpha.qb1"_s);
        // A preview loads the file and does nothing more: BaseInfo, ReloadCombo and AddFile are
        // called only when the file is really opened.
        QCOMPARE(calls(), QStringList{u"LoadBase "_s + alpha});
        QCOMPARE(host().BaseName, alpha);
        QCOMPARE(host().BaseNF, u"alpha.qb1"_s);
        QCOMPARE(host().BaseSize, QFileInfo(alpha).size());
        QCOMPARE(d->Text1->text(), u"alpha"_s);
        // The first three values are shown with one space on either side, the section value with
        // two.
        QCOMPARE(d->Marquee1->Caption(), u" alpha.qb1 "_s);
        QCOMPARE(d->Marquee2->Caption(), u' ' + SizeText(QFileInfo(alpha).size()) + u' ');
        QCOMPARE(d->Marquee3->Caption(), u" 3 "_s);
        QCOMPARE(d->Marquee4->Caption(), u"  Иван Петров  "_s);
        QCOMPARE(store().count(), 3);
        // Another section shows that field of the previewed file.
        d->Combo2->setCurrentIndex(3);
        // Row 3 of the sections is "Год". Changing the section reads the store already loaded, so
        // the file is not loaded a second time.
        QCOMPARE(d->Marquee4->Caption(), u"  2004  "_s);
        QVERIFY(d->isEnabled());
        QVERIFY(d->isVisible());
    }

    void previewInSaveModeLeavesTheStore()
    {
        putEditedBase();
        // These bytes are no base. Save mode shows a file's name and size without loading it, so
        // they cause no failure and leave the edited base alone.
        QVERIFY(writeRawFile(path(u"abc.qb2"_s), QByteArray(1536, 'x')));
        auto d = open(SaveTitle);
        // abc.qb2 is listed only under row 2 in this mode; without the switch select would not
        // find it.
        d->Combo1->setCurrentIndex(2);
        QVERIFY(select(*d, u"abc.qb2"_s));
        QVERIFY(calls().isEmpty());
        QCOMPARE(d->Text1->text(), u"abc"_s);
        // Even in save mode a mere preview already changes the host's BaseName, which is why
        // leaving by "Выход" has to put the old one back.
        QCOMPARE(host().BaseName, path(u"abc.qb2"_s));
        QCOMPARE(d->Marquee1->Caption(), u" abc.qb2 "_s);
        QCOMPARE(d->Marquee2->Caption(), u' ' + SizeText(1536) + u' ');
        // Count and sections stay those of the base being saved.
        QCOMPARE(d->Marquee3->Caption(), u" 2 "_s);
        QCOMPARE(d->Marquee4->Caption(), u"  Редактор  "_s);
        QCOMPARE(store().QuestText[2], u"изменён"_s);
        QVERIFY(host().EditBase);
    }

    void arrowKeysPreviewEveryFile()
    {
        auto d = open(OpenTitle);
        d->activateWindow();
        d->File1->setFocus();
        // From a list with nothing selected: the first key selects the first file.
        for (int i = 0; i < 5; ++i)
            pressKey(d->File1, Qt::Key_Down);
        QStringList loads;
        for (const QString& f :
             {u"alpha.qb1"_s, u"beta.qb2"_s, u"broken.qb1"_s, u"empty.qb0"_s, u"gamma.qb1"_s})
            loads << u"LoadBase "_s + path(f);
        QCOMPARE(calls(), loads);
        QCOMPARE(d->Marquee1->Caption(), u" gamma.qb1 "_s);
        QCOMPARE(d->Marquee3->Caption(), u" 1 "_s);
    }

    void badFilesGiveTheLoadersMessages_data()
    {
        addBrokenFileRows({BrokenFile::Vanished, BrokenFile::Empty, BrokenFile::Garbage,
                           BrokenFile::Undecodable, BrokenFile::Fifo, BrokenFile::TooMany});
    }
    void badFilesGiveTheLoadersMessages()
    {
        QFETCH(BrokenFile, broken);
        const QString name = u"bad.qb1"_s;
        const QString file = path(name);
        QVERIFY(writeBrokenFile(file, broken));
        const bool vanished = broken == BrokenFile::Vanished;

        // What the loader says of the file on its own.
        FakeHost reference;
        // A file that vanished is compared with one that never existed, since both should bring
        // the same failure from the loader.
        reference.BaseName = vanished ? path(u"never.qb1"_s) : file;
        reference.LoadBase();

        auto d = open(OpenTitle);
        // The type is chosen while the file still exists, so the list holds its name. Removing it
        // before this line would leave nothing to select.
        d->Combo1->setCurrentIndex(2);
        if (vanished)
            QVERIFY(QFile::remove(file));
        QVERIFY(select(*d, name));
        QCOMPARE(host().failures, reference.failures);
        // An empty or garbage file may load without a failure, so for those two only agreement
        // with the reference is asked. For the others the comparison must not pass merely because
        // both lists are empty.
        if (broken != BrokenFile::Empty && broken != BrokenFile::Garbage)
            QVERIFY(!host().failures.isEmpty());
        QCOMPARE(d->Marquee1->Caption(), u" bad.qb1 "_s);
        // Element 0 of QuestText holds the number of questions as text, or whatever the loader
        // left there after a failure; the dialog shows it as it stands.
        QCOMPARE(d->Marquee3->Caption(), u' ' + reference.store().QuestText[0] + u' ');
        if (vanished)
            QCOMPARE(d->Marquee2->Caption(), u" неизвестен "_s);
        if (broken == BrokenFile::Empty) {
            QCOMPARE(d->Marquee2->Caption(), u" 0 Байт "_s);
            QCOMPARE(d->Marquee3->Caption(), u" 0 "_s);
        }

        // The dialog goes on working.
        QVERIFY(d->isEnabled());
        // A good file after a bad one must replace everything the failed load left behind: one
        // question is shown, and one is in the store.
        QVERIFY(select(*d, u"gamma.qb1"_s));
        QCOMPARE(d->Marquee3->Caption(), u" 1 "_s);
        QCOMPARE(store().count(), 1);
    }

    // Whatever the preview meets it says at once why it cannot be read; Enter
    // does not open it, and leaving puts the base being edited back, its
    // unsaved change included.
    void previewRefusesWhatIsNoBase_data() { addHostileRows(true); }
    void previewRefusesWhatIsNoBase()
    {
        HostileFolder hostile;
        QVERIFY(hostile.isValid());
        const auto [file, failure] = fetchHostileCase(hostile);
        const QString name = QFileInfo(file).fileName();
        putEditedBase();
        const QuestionStore before = store();
        // Copies only the BaseFields part of the host, which is enough to compare with once the
        // dialog has changed the live one.
        const BaseFields fieldsBefore = host();
        host().tempSettings().set(keys::Path, hostile.path());
        auto d = open(OpenTitle);
        // The row is looked up among the real file names. The list may show a name differently
        // (shownName), so finding the item by its text, as select does, could miss it.
        const int row = int(d->lists()->fileNames().indexOf(name));
        QVERIFY2(row >= 0, qPrintable(d->lists()->fileNames().join(u", "_s)));
        QCOMPARE(d->File1->item(row)->text(), shownName(name));
        d->File1->setCurrentRow(row);

        // Exactly one failure for one preview; the list is not cleared, so Enter below has to
        // bring it to two.
        QCOMPARE(host().failures.size(), 1);
        QVERIFY2(isFailureText(host().failures.first(), failure),
                 qPrintable(host().failures.first()));
        QVERIFY(host().loadFailed());
        // After a refusal the store is empty and does not keep the edited base, which makes
        // putting that base back on leaving a real task.
        QCOMPARE(store().count(), 0);
        // Not the length of the file beside it.
        if (failure == FailNo::BadFileName)
            QCOMPARE(d->Marquee2->Caption(), u" неизвестен "_s);
        host().calls.clear();
        // Enter says why again and opens nothing.
        pressKey(d->File1, Qt::Key_Return);
        QVERIFY(d->isVisible());
        QCOMPARE(host().failures.size(), 2);
        QCOMPARE(host().failures.last(), host().failures.first());
        QVERIFY(!calls().contains(u"ReloadCombo"_s));
        QVERIFY(!calls().filter(u"AddFile"_s).size());

        d->Command2->click();
        QVERIFY(!d->isVisible());
        QVERIFY(store().QuestText == before.QuestText);
        QVERIFY(store().QuestVersions == before.QuestVersions);
        QVERIFY(store().QuestReady == before.QuestReady);
        QCOMPARE(store().QuestText[2], u"изменён"_s);
        QCOMPARE(host().BaseName, fieldsBefore.BaseName);
        QCOMPARE(host().EditBase, true);
    }

    void acceptsInOpenMode_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("double-click") << true;
        QTest::newRow("Enter") << false;
    }
    void acceptsInOpenMode()
    {
        QFETCH(bool, byMouse);
        auto d = open(OpenTitle);
        d->activateWindow();
        const QString beta = path(u"beta.qb2"_s);
        // With nothing selected neither way does anything.
        d->File1->setFocus();
        // Both are needed: the current row and the selection are separate in Qt, and Enter is to
        // meet a list that has neither.
        d->File1->setCurrentRow(-1);
        d->File1->clearSelection();
        pressKey(d->File1, Qt::Key_Return);
        QVERIFY(d->isVisible());

        const int row = d->lists()->fileNames().indexOf(u"beta.qb2"_s);
        if (byMouse) {
            doubleClickRow(d->File1, d->File1->model()->index(row, 0));
        } else {
            QVERIFY(select(*d, u"beta.qb2"_s));
            pressKey(d->File1, Qt::Key_Return);
        }
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(host().BaseName, beta);
        QCOMPARE(host().BaseNF, u"beta.qb2"_s);
        // Accepting sets this flag in either mode and "Выход" leaves it unset, so it tells the two
        // ways of closing apart.
        QVERIFY(host().SaveBase);
        // LoadBase comes once, from the preview; opening does not load a file again that was read
        // whole. The main window is then refreshed, and AddFile comes last.
        QCOMPARE(calls(), (QStringList{u"LoadBase "_s + beta, u"BaseInfo"_s, u"ReloadCombo"_s,
                                       u"AddFile "_s + beta}));
        QCOMPARE(store().count(), 5);
    }

    // A file read only in part is not opened: bound to its name, the next save
    // would drop what could not be read.
    void refusesAFileReadOnlyInPart()
    {
        auto d = open(OpenTitle);
        d->activateWindow();
        const int row = d->lists()->fileNames().indexOf(u"broken.qb1"_s);
        QVERIFY(row >= 0);
        const QString overflow = u"Переполнение (№6)."_s;
        // The preview says why; so does every try to open it.
        doubleClickRow(d->File1, d->File1->model()->index(row, 0));
        // A double-click meets the file twice: its first click previews it and the second tries to
        // open it. Hence two equal failures, and a third from Enter.
        QCOMPARE(host().failures, (QStringList{overflow, overflow}));
        pressKey(d->File1, Qt::Key_Return);
        QCOMPARE(host().failures, (QStringList{overflow, overflow, overflow}));
        QVERIFY(d->isVisible());
        QVERIFY(!calls().contains(u"AddFile "_s + path(u"broken.qb1"_s)));
        QVERIFY(!calls().contains(u"ReloadCombo"_s));

        // Mended since its preview, it opens.
        writeSampleBase(path(u"broken.qb1"_s), 2);
        // No new preview happens here, as the row stays current. Enter opens the file only because
        // a file whose last load failed is loaded anew at each try.
        pressKey(d->File1, Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QCOMPARE(host().failures.size(), 3);
        QCOMPARE(host().BaseName, path(u"broken.qb1"_s));
        QCOMPARE(store().count(), 2);
        // Accepting only hid the dialog, so the same object can be shown again for the next
        // attempt.
        d->show();

        // A good file is opened as ever.
        QVERIFY(select(*d, u"beta.qb2"_s));
        pressKey(d->File1, Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QCOMPARE(host().BaseName, path(u"beta.qb2"_s));
    }

    // The row number is also the number in the extension: "alpha" with row 1 becomes alpha.qb1,
    // which is in the folder, and with row 2 alpha.qb2, which is not and so raises no question.
    void acceptsInSaveMode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("answer"); // "" none asked, "yes", "no"
        QTest::addColumn<bool>("accepted");
        QTest::newRow("new name") << u"новая"_s << 1 << QString() << true;
        QTest::newRow("listed, replace") << u"alpha"_s << 1 << u"yes"_s << true;
        QTest::newRow("listed, keep") << u"alpha"_s << 1 << u"no"_s << false;
#ifndef Q_OS_WIN
        // Elsewhere ALPHA.qb1 and alpha.qb1 are two files, so there is nothing to replace. Windows
        // takes them for one, so the row is left out there.
        QTest::newRow("other letter case") << u"ALPHA"_s << 1 << QString() << true;
#endif
        QTest::newRow("same name, other type") << u"alpha"_s << 2 << QString() << true;
        QTest::newRow("not listed yet, made meanwhile") << u"late"_s << 1 << u"yes"_s << true;
    }
    void acceptsInSaveMode()
    {
        QFETCH(QString, typed);
        QFETCH(int, row);
        QFETCH(QString, answer);
        QFETCH(bool, accepted);
        host().BaseName = u"New"_s;
        host().BaseNF = u"UnNamed"_s;
        auto d = open(SaveTitle);
        d->Combo1->setCurrentIndex(row);
        // Made after the list was filled, so the dialog can know of it only by asking the disk
        // when the name is accepted.
        if (typed == u"late"_s)
            sampleBase(u"late.qb1"_s, 1);
        // Nothing is queued for "no": that row relies on the recorder's reply being other than Yes
        // when no answer was given.
        if (answer == u"yes"_s)
            m_messages->answerNext(Answer::Yes);
        d->Text1->setText(typed);
        d->Command1->click();

        const QString name = typed + u".qb"_s + QString::number(row);
        if (answer.isEmpty()) {
            QCOMPARE(m_messages->count(), 0);
        } else {
            QCOMPARE(m_messages->texts(), QStringList{u"Файл с именем "_s + name +
                                                      u" уже существует. Заменить его ?"_s});
            QCOMPARE(m_messages->requests.first().buttons, Buttons::YesNo);
            QCOMPARE(m_messages->requests.first().icon, Icon::Question);
        }
        QCOMPARE(!d->isVisible(), accepted);
        // Declining changes nothing: the typed name, the host's base name and the open dialog stay
        // as they were, so the user can type another name.
        if (!accepted) {
            QCOMPARE(d->Text1->text(), typed);
            QCOMPARE(host().BaseName, u"New"_s);
            QVERIFY(!host().SaveBase);
            QVERIFY(calls().isEmpty());
            return;
        }
        QCOMPARE(host().BaseName, path(name));
        QCOMPARE(host().BaseNF, name);
        QVERIFY(host().SaveBase);
        // Only a file that is already there is passed on with AddFile; for a new name the dialog
        // makes no call at all.
        QCOMPARE(calls(),
                 answer.isEmpty() ? QStringList{} : QStringList{u"AddFile "_s + path(name)});
        // Row 1 in save mode, ".qb1", is BaseType 2, because the host's numbering keeps 0 for
        // "все".
        QCOMPARE(int(host().BaseType), row + 1);
    }

    void emptyNameSavesNothing()
    {
        auto d = open(SaveTitle);
        d->activateWindow();
        d->Text1->setFocus();
        d->Text1->clear();
        QVERIFY(!d->Command1->isEnabled());
        // Three ways to save are tried with an empty name: the button, which is disabled, Enter in
        // the box and Enter on a listed file. None may close the dialog or set SaveBase.
        pressKey(d->Text1, Qt::Key_Return);
        QVERIFY(select(*d, u"empty.qb0"_s)); // the preview fills the name ...
        d->Text1->clear();                   // ... and the user empties it again
        pressKey(d->File1, Qt::Key_Return);
        QVERIFY(d->isVisible());
        QVERIFY(!host().SaveBase);
        // Enter in the name box presses "<" once there is a name.
        d->Text1->setFocus();
        typeText(d->Text1, u"имя"_s);
        QVERIFY(d->Command1->isEnabled());
        pressKey(d->Text1, Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QCOMPARE(host().BaseNF, u"имя.qb0"_s);
    }

    void nameBoxSelectsAllOnFocus()
    {
        auto d = open(SaveTitle);
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        // A click would normally just place the cursor; here it has to leave the whole name
        // selected, so that typing replaces it. The check below is repeated for a while, as the
        // selection may come only after the click.
        QTest::mouseClick(d->Text1, Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_COMPARE(d->Text1->selectedText(), u"UnNamed"_s);
        QVERIFY(d->Command1->isDefault());
    }

    void doubleClickSavesUnderThatName()
    {
        m_messages->answerNext(Answer::Yes);
        auto d = open(SaveTitle);
        d->Combo1->setCurrentIndex(1);
        const int row = d->lists()->fileNames().indexOf(u"gamma.qb1"_s);
        doubleClickRow(d->File1, d->File1->model()->index(row, 0));
        QVERIFY(!d->isVisible());
        // The first click already fills the name box through the preview, and the second accepts
        // it, so the question about replacing comes once.
        QCOMPARE(m_messages->count(), 1);
        QCOMPARE(host().BaseName, path(u"gamma.qb1"_s));
        QCOMPARE(calls(), QStringList{u"AddFile "_s + path(u"gamma.qb1"_s)});
    }

    void rootFolderGetsNoSecondSeparator()
    {
        host().tempSettings().set(keys::Path, QDir::rootPath());
        auto d = open(SaveTitle);
        QCOMPARE(d->lists()->folder(), QDir::toNativeSeparators(QDir::rootPath()));
        d->Text1->setText(u"корень"_s);
        d->Command1->click();
        // The root path ends in a separator already. Adding another would give "//корень.qb0",
        // which would not equal this name.
        QCOMPARE(host().BaseName, QDir::toNativeSeparators(QDir::rootPath()) + u"корень.qb0"_s);
    }

    void refusesANameTheFileSystemRefuses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a folder in it") << u"a/b"_s;
        // 255 bytes at the most, with ".qb0": 251 ASCII letters, or 125 Cyrillic ones.
        QTest::newRow("256 bytes") << QString(252, u'x');
        QTest::newRow("Cyrillic, 256 bytes") << QString(126, u'ж');
        QTest::newRow("far too long") << QString(4000, u'y');
    }
    void refusesANameTheFileSystemRefuses()
    {
        QFETCH(QString, typed);
        host().BaseName = u"New"_s;
        // With the folder "a" in place, "a/b.qb0" would be a path that can be written. The refusal
        // must therefore come from the separator in the name and not from a missing folder.
        QVERIFY(QDir(folder()).mkpath(u"a"_s));
        auto d = open(SaveTitle);
        d->Text1->setText(typed);
        d->Command1->click();
        QCOMPARE(host().failures, QStringList{Failure::fromNumber(FailNo::BadFileName).text()});
        QVERIFY(d->isVisible());
        QCOMPARE(host().BaseName, u"New"_s);
        QVERIFY(!host().SaveBase);
    }

    // A listed name that is no UTF-8 is refused inside the dialog, as a name
    // too long is: no question about replacing a file of another name, and
    // Save stays where it is.
    void refusesAListedNameThatIsNoUtf8()
    {
        HostileFolder hostile;
        QVERIFY(hostile.isValid());
        const QString bad = hostile.make(u"badname"_s);
        host().BaseName = u"New"_s;
        host().tempSettings().set(keys::Path, hostile.path());
        auto d = open(SaveTitle);
        const QString name = QFileInfo(bad).fileName();
        const int row = int(d->lists()->fileNames().indexOf(name));
        QVERIFY2(row >= 0, qPrintable(d->lists()->fileNames().join(u", "_s)));
        d->File1->setCurrentRow(row);
        // Selecting the file may already have reported it; cleared, the list shows just what
        // pressing "<" adds.
        host().failures.clear();
        d->Command1->click();
        QCOMPARE(host().failures, QStringList{unfaithfulName().text()});
        QCOMPARE(m_messages->texts(), QStringList());
        QVERIFY(d->isVisible());
        QVERIFY(!host().SaveBase);
    }

    // The longest name the file system takes is saved under.
    void takesTheLongestName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("255 bytes") << QString(251, u'x');
        // Each Cyrillic letter takes two bytes in UTF-8: 125 × 2 + 4 for ".qb0" is 254. One letter
        // more gives 256, so 255 cannot be reached with such letters alone.
        QTest::newRow("Cyrillic, 254 bytes") << QString(125, u'ж');
    }
    void takesTheLongestName()
    {
        QFETCH(QString, typed);
        auto d = open(SaveTitle);
        d->Text1->setText(typed);
        d->Command1->click();
        QVERIFY(host().failures.isEmpty());
        QVERIFY(!d->isVisible());
        QCOMPARE(host().BaseNF, typed + u".qb0"_s);
        // The name the dialog gives can be created.
        QVERIFY(writeRawFile(host().BaseName, "x"));
    }

    void exitPutsTheEditedBaseBack_data()
    {
        QTest::addColumn<bool>("hasName");
        QTest::newRow("base from a file") << true;
        QTest::newRow("no base") << false;
    }
    void exitPutsTheEditedBaseBack()
    {
        QFETCH(bool, hasName);
        putEditedBase();
        // The questions stay in the store while the base has no file name, so leaving must bring
        // them back without a file to read them from.
        if (!hasName) {
            host().BaseName.clear();
            host().BaseNF.clear();
        }
        const QuestionStore before = store();
        const BaseFields fieldsBefore = host();
        auto d = open(OpenTitle);
        // Each preview replaces the store, and broken.qb1 fails on the way. By the end the store
        // holds beta.qb2 and nothing of the edited base.
        for (const QString& f : {u"alpha.qb1"_s, u"broken.qb1"_s, u"beta.qb2"_s})
            QVERIFY(select(*d, f));
        QVERIFY(!host().failures.isEmpty()); // the broken one
        host().calls.clear();
        d->Command2->click();

        QVERIFY(!d->isVisible());
        QVERIFY(store().QuestText == before.QuestText);
        QVERIFY(store().QuestVersions == before.QuestVersions);
        QVERIFY(store().QuestReady == before.QuestReady);
        QVERIFY(store().BaseInformation == before.BaseInformation);
        QCOMPARE(host().BaseName, fieldsBefore.BaseName);
        QCOMPARE(host().BaseNF, fieldsBefore.BaseNF);
        QCOMPARE(host().EditBase, fieldsBefore.EditBase);
        QCOMPARE(host().NumSelQuest, fieldsBefore.NumSelQuest);
        QCOMPARE(host().ZeroInfo, fieldsBefore.ZeroInfo);
        QCOMPARE(host().BaseSize, fieldsBefore.BaseSize);
        QCOMPARE(host().SaveBase, fieldsBefore.SaveBase);
        // No LoadBase is among the calls: the base is put back from a copy in memory, which is how
        // its unsaved change survives. BaseInfo is called only when the base has a file name.
        QCOMPARE(calls(), hasName ? (QStringList{u"BaseInfo"_s, u"ReloadCombo"_s})
                                  : QStringList{u"ReloadCombo"_s});
    }

    void exitInSaveModeKeepsNew()
    {
        host().BaseName = u"New"_s;
        host().BaseNF = u"UnNamed"_s;
        store().BaseInformation[Author] = u"А"_s;
        auto d = open(SaveTitle);
        d->Combo1->setCurrentIndex(1);
        // This puts the path of alpha.qb1 into BaseName, so finding "New" after leaving means that
        // it was restored.
        QVERIFY(select(*d, u"alpha.qb1"_s));
        d->Command2->click();
        QCOMPARE(host().BaseName, u"New"_s);
        QCOMPARE(host().BaseNF, u"UnNamed"_s);
        QVERIFY(!host().SaveBase);
        QCOMPARE(store().BaseInformation[Author], u"А"_s);
        // Save mode never replaced the store, so there is nothing in the main window to refresh.
        QVERIFY(calls().isEmpty());
    }

    // Enter on the focused "Выход" presses it, not the default "<"; once the
    // focus has moved on to the name box, Enter saves again.
    void enterOnExitLeaves_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("thenName");
        QTest::newRow("open") << OpenTitle << false;
        QTest::newRow("save") << SaveTitle << false;
        QTest::newRow("save, focus back on the name") << SaveTitle << true;
    }
    void enterOnExitLeaves()
    {
        QFETCH(QString, title);
        QFETCH(bool, thenName);
        host().BaseName = u"New"_s;
        host().BaseNF = u"UnNamed"_s;
        auto d = open(title);
        d->activateWindow();
        // Focus takes effect only in an active window; without the wait, Enter could be judged
        // with the focus somewhere else.
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        d->Command2->setFocus(Qt::TabFocusReason);
        QWidget* target = d->Command2;
        if (thenName) {
            d->Text1->setFocus(Qt::TabFocusReason);
            target = d->Text1;
        }
        QTest::keyClick(target, Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(thenName ? QDialog::Accepted : QDialog::Rejected));
        // The name box starts with "UnNamed" and row 0 is ".qb0", so Enter there saves as
        // UnNamed.qb0, while Enter on "Выход" leaves "New" alone.
        QCOMPARE(host().BaseName, thenName ? path(u"UnNamed.qb0"_s) : u"New"_s);
        QCOMPARE(host().SaveBase, thenName);
    }

    // A QDialog is rejected by Escape unless it prevents that; this one has to stay open.
    void escapeDoesNotLeave()
    {
        auto d = open(OpenTitle);
        pressKey(d.get(), Qt::Key_Escape);
        QVERIFY(d->isVisible());
    }

    void titleBarCloseIsExit_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("open") << OpenTitle;
        QTest::newRow("save") << SaveTitle;
    }

    // The close box window managers draw anyway does what "Выход" does: the
    // name the dialog was opened with comes back, nothing is opened or saved.
    void titleBarCloseIsExit()
    {
        QFETCH(QString, title);
        const QString before = host().BaseName;
        auto d = open(title);
        // A name typed before closing must not reach the host.
        d->Text1->setText(u"другая.qb0"_s);
        QVERIFY(d->windowHandle());
        d->windowHandle()->close();
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(host().BaseName, before);
        QVERIFY(!host().SaveBase);
    }

    void opensInTheCurrentFolderWithoutSavePath()
    {
        host().tempSettings().set(keys::SavePath, u"0"_s);
        QVERIFY(QDir(folder()).mkpath(u"sub"_s));
        // Path still holds the fixture folder from init, so a dialog that ignored the setting
        // would open there and not in "sub".
        QDir::setCurrent(path(u"sub"_s));
        auto d = open(OpenTitle);
        QCOMPARE(d->lists()->folder(), path(u"sub"_s));
        // Every folder change is remembered, whatever "SavePath" says.
        d->lists()->enterFolder(folder());
        QCOMPARE(host().tempSettings().get(keys::Path), folder());
    }
};

// The class is defined in a .cpp file and uses Q_OBJECT, so the .moc file has to be included after
// it for its slots to be found and run.
QBE_UI_TEST_MAIN(TestForm2)
#include "tst_form2.moc"
