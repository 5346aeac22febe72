// The base commands of the main window (New, Open, Close, Save As,
// Information), the question before unsaved changes are replaced, and the
// browse and information dialogs working with the real window.

#include "UiTestSupport.h"

#include "settings/SettingsKeys.h"
#include "ui/dialogs/FolderBrowser.h"
#include "ui/dialogs/Form2.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/Form4.h"
#include "widgets/Marquee.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// Compared with the recorded text exactly, the space before the question mark included.
const QString SaveQuestion = u"Сохранить изменения ?"_s;

QStringList entries(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// The order matters, as tests compare the captions by position: the base name comes first and the
// author fourth.
QStringList panel(const Form1& f)
{
    QStringList out;
    for (const Marquee* m : {f.Marquee1, f.Marquee2, f.Marquee3, f.Marquee4, f.Marquee5})
        out << m->Caption();
    return out;
}

// The question comes first, then the answers. An emptied window therefore equals QStringList(5),
// five empty strings.
QStringList display(const Form1& f)
{
    QStringList out{f.txtQuestion->toPlainText()};
    for (const QTextEdit* t : f.txtVersion)
        out << t->toPlainText();
    return out;
}

// Everything a user sees of the base being edited and everything a save writes.
struct Snapshot
{
    // The members are copies, so later changes in the window do not reach a snapshot already
    // taken. A new member needs a value at the same place in of() and a term in operator==, or a
    // change in it would go unnoticed.
    QString BaseName, BaseNF;
    bool EditBase = false, ZeroInfo = false;
    qint16 NumSelQuest = 0;
    std::vector<QString> texts;
    std::vector<std::array<QString, 4>> answers;
    std::vector<char> ready;
    std::array<QString, 7> info;
    QStringList list, panel, display;
    QString selected;

    static Snapshot of(Form1& f)
    {
        const QuestionStore& s = f.store();
        // The values are matched to the members by position. The leading :: picks the free
        // functions, since inside the struct the plain names mean the members panel and display.
        return {f.BaseName,
                f.BaseNF,
                f.EditBase,
                f.ZeroInfo,
                f.NumSelQuest,
                s.QuestText,
                s.QuestVersions,
                s.QuestReady,
                s.BaseInformation,
                entries(f.Combo1),
                ::panel(f),
                ::display(f),
                f.Combo1->currentText()};
    }
    bool operator==(const Snapshot& o) const
    {
        return BaseName == o.BaseName && BaseNF == o.BaseNF && EditBase == o.EditBase &&
               ZeroInfo == o.ZeroInfo && NumSelQuest == o.NumSelQuest && texts == o.texts &&
               answers == o.answers && ready == o.ready && info == o.info && list == o.list &&
               panel == o.panel && display == o.display && selected == o.selected;
    }
};

// A base read back by the program's own loader.
struct ReadBack
{
    // A host apart from the window under test, so the checks see what is on disk and not what the
    // window still has in memory. Problems met while loading can be read from host.failures.
    FakeHost host;
    explicit ReadBack(const QString& path)
    {
        // LoadBase() takes no path, so the name has to be in place before the call.
        host.BaseName = path;
        host.LoadBase();
    }
    QuestionStore& store() { return host.store(); }
};

} // namespace

class TestBaseCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowEnv> m_env;
    std::unique_ptr<FixtureFolder> m_files;
    // A QVERIFY inside a callback would leave just the callback, so problems are collected here
    // and checked once the command has returned.
    QStringList m_failures; // what went wrong inside a modal dialog
    QString m_startFolder;

    // These shortcuts dereference m_env and m_files unchecked, so they may be used only between
    // init() and cleanup().
    Form1& form() { return *m_env->form; }
    QuestionStore& store() { return *m_env->store; }
    MessageRecorder& messages() { return m_env->messages; }
    DialogScript& dialogs() { return m_env->dialogs; }
    QString path(const QString& name) const { return m_files->path(name); }
    QString folder() const { return path(QString()); }

    // A new base holding two questions, changed since it was made.
    void newBaseWithTwoQuestions()
    {
        // Going through the command gives the base the name "New" and sets EditBase, which is what
        // later makes the window ask about saving.
        form().mnuDataBaseNew_Click();
        for (int n = 1; n <= 2; ++n) {
            store().QuestText[std::size_t(n)] = u"Вопрос "_s + QString::number(n);
            store().QuestVersions[std::size_t(n)] = {u"а"_s, u"б"_s, u"в"_s, u"г"_s};
            store().QuestReady[std::size_t(n)] = 1;
        }
        // The combo is reloaded last, when the texts, the count and the selection are all in
        // place.
        store().setCount(2);
        form().NumSelQuest = 1;
        form().ReloadCombo();
    }

    // The browse dialog of a save played by a stand-in: "cancel" leaves it,
    // any other text is the file it confirms.
    void answerSaveWith(const QString& choice)
    {
        // The first character of the title tells the modes apart: "1" for saving, "0" for opening.
        // An opening dialog is left as if the user had closed it. The choice is captured by value
        // because the handler runs after this function has returned.
        dialogs().on(Dialog::Browse, [choice](DialogHost& host) {
            if (!host.TitleText.startsWith(u'1') || choice == u"cancel"_s)
                return;
            // These three fields are how a confirmed save dialog hands its result to the window:
            // full path, bare file name, and the flag that a save is wanted.
            host.BaseName = choice;
            host.BaseNF = QFileInfo(choice).fileName();
            host.SaveBase = true;
        });
    }

private slots:
    void initTestCase() { m_startFolder = QDir::currentPath(); }
    void init()
    {
        // The folder comes first because the Path setting needs it, and the settings are filled
        // before start() so that the window begins with them.
        m_files = std::make_unique<FixtureFolder>();
        m_env = std::make_unique<WindowEnv>();
        m_env->settings.set(keys::TimeSave, u"0"_s); // ticks only enable commands
        m_env->settings.set(keys::SavePath, u"1"_s);
        m_env->settings.set(keys::Path, folder());
        m_env->start();
        m_failures.clear();
    }
    void cleanup()
    {
        // The window goes first, while the folder it works in still exists.
        m_env.reset();
        m_files.reset();
        // The current folder belongs to the whole process, so a change made during one test would
        // carry over into the next.
        QDir::setCurrent(m_startFolder);
    }

    void newEmptiesTheBase()
    {
        openBase(form(), m_files->sampleBase(u"old.qb1"_s, 3));
        // Marker values: New must leave these three alone, although the panel then shows a size of
        // 0.
        form().SaveBase = false;
        form().BaseSize = 77;
        form().BaseType = 4;
        form().mnuDataBaseNew_Click();

        // The opened base had no changes, so New must not ask anything.
        QCOMPARE(messages().count(), 0);
        QCOMPARE(form().BaseName, u"New"_s);
        QCOMPARE(form().BaseNF, u"UnNamed"_s);
        QVERIFY(form().EditBase);
        QVERIFY(form().ZeroInfo);
        QVERIFY(!form().SaveBase);
        QCOMPARE(form().BaseSize, qint64(77));
        QCOMPARE(int(form().BaseType), 4);
        QCOMPARE(store().QuestText[0], u"0"_s);
        // Runs over all slots and not just the three that were filled. Slot 0 is checked apart, as
        // it holds the text "0" and no question.
        for (int n = 1; n <= MaxQuest; ++n)
            QVERIFY(!store().isReady(n) && store().QuestText[std::size_t(n)].isEmpty());
        // Apart from the version, a new base carries no information.
        std::array<QString, 7> info{};
        info[Version] = u"0.07.2"_s;
        QVERIFY(store().BaseInformation == info);
        QCOMPARE(form().Combo1->count(), 0);
        QCOMPARE(display(form()), QStringList(5));
        QCOMPARE(panel(form()),
                 (QStringList{u" UnNamed "_s, u" 0 Байт "_s, u" 0 "_s, QString(), QString()}));
        // The tick is called by hand because it is what enables the commands; with TimeSave at 0
        // it does not save.
        form().Timer1_Timer();
        QVERIFY(form().mnuDataBaseSave->isEnabled());
        QVERIFY(form().cmdNewQuest->isEnabled());
    }

    void closeLeavesNoBase()
    {
        openBase(form(), m_files->sampleBase(u"old.qb1"_s, 3));
        form().mnuDataBaseClose_Click();
        QCOMPARE(messages().count(), 0);
        // Here Close differs from New: the name is empty instead of "New", EditBase is off and
        // even the version is blank.
        QVERIFY(form().BaseName.isEmpty());
        QVERIFY(!form().EditBase);
        QCOMPARE(store().QuestText[0], u"0"_s);
        QVERIFY(!store().isReady(1));
        QVERIFY(store().BaseInformation == (std::array<QString, 7>{}));
        QCOMPARE(form().Combo1->count(), 0);
        QCOMPARE(display(form()), QStringList(5));
        QCOMPARE(panel(form()), QStringList(5));
        // The same tick that enables the commands for a base must turn them off again without one.
        form().Timer1_Timer();
        for (QAction* a : {form().mnuDataBaseClose, form().mnuDataBaseSaveAs,
                           form().mnuDataBaseInformation, form().mnuQuestNew})
            QVERIFY(!a->isEnabled());
        QVERIFY(!form().cmdInfo->isEnabled());
        QVERIFY(!form().cmdNewQuest->isEnabled());
    }

    void openAndInformationShowTheirDialogs()
    {
        // Set to true beforehand, so that the check below can tell an untouched flag from a
        // cleared one.
        form().SaveBase = true;
        form().mnuDataBaseOpen_Click();
        QCOMPARE(dialogs().count(Dialog::Browse), 1);
        QCOMPARE(dialogs().openings.back().title, u"0Выберите базу данных"_s);
        QCOMPARE(messages().count(), 0);
        // Left without a file: Open does not touch SaveBase.
        QVERIFY(form().SaveBase);

        // Information only with a base; the button runs the same command.
        form().mnuDataBaseInformation_Click();
        // Calling the handler directly passes by the disabled menu entry, so the handler itself
        // has to refuse when there is no base.
        QCOMPARE(dialogs().count(Dialog::Information), 0);
        form().mnuDataBaseNew_Click();
        // Without this tick the button would still be disabled and click() would do nothing.
        form().Timer1_Timer();
        form().cmdInfo->click();
        form().mnuDataBaseInformation->trigger();
        QCOMPARE(dialogs().count(Dialog::Information), 2);
    }

    void saveAsAsksForAnotherFile_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("file chosen") << true;
        QTest::newRow("left with exit") << false;
    }
    void saveAsAsksForAnotherFile()
    {
        QFETCH(bool, confirm);
        const QString old = m_files->sampleBase(u"old.qb1"_s, 3);
        // Kept to show that Save As leaves the first file as it was, byte for byte, in both rows.
        const QByteArray oldBytes = readFileBytes(old);
        const QString other = path(u"other.qb1"_s);
        openBase(form(), old);
        answerSaveWith(confirm ? other : u"cancel"_s);
        form().mnuDataBaseSaveAs_Click();

        QCOMPARE(dialogs().openings.back().title, u"1Выберите файл для сохранения"_s);
        QCOMPARE(readFileBytes(old), oldBytes);
        QCOMPARE(QFileInfo::exists(other), confirm);
        // Leaving the dialog does not bring the old path back: the base stays loaded but is called
        // "New".
        QCOMPARE(form().BaseName, confirm ? other : u"New"_s);
        if (confirm)
            QCOMPARE(ReadBack(other).store().count(), 3);
    }

    // Before a command replaces a base with unsaved changes it asks; Yes saves,
    // and a Yes whose save did not happen stops the command.
    void unsavedChangesAreAskedFor_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer"); // "no", "saved", "cancelled", "failed"
        // Four commands times four answers give sixteen rows, with names such as "open, failed".
        for (const QString& command : {u"new"_s, u"open"_s, u"close"_s, u"recent"_s}) {
            for (const QString& answer : {u"no"_s, u"saved"_s, u"cancelled"_s, u"failed"_s})
                QTest::newRow(qPrintable(command + u", "_s + answer)) << command << answer;
        }
    }
    void unsavedChangesAreAskedFor()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        const QString recent = m_files->sampleBase(u"recent.qb2"_s, 4);
        // The list is set before start() runs again, so that the recent entry is there for
        // mnuFileFile_Click(1).
        m_env->settings.setFileList({recent});
        m_env->start();
        newBaseWithTwoQuestions();
        // The folder "gone" is never made, so writing there fails. A cancelled save keeps
        // saved.qb1 as its target, which then must not exist.
        const QString target = answer == u"failed"_s ? path(u"gone/x.qb1"_s) : path(u"saved.qb1"_s);
        answerSaveWith(answer == u"cancelled"_s ? u"cancel"_s : target);
        // With no answer queued the question counts as answered No.
        if (answer != u"no"_s)
            messages().answerNext(Answer::Yes);
        // Taken after all preparation and right before the command, so any difference comes from
        // the command.
        const Snapshot before = Snapshot::of(form());

        if (command == u"new"_s)
            form().mnuDataBaseNew_Click();
        else if (command == u"open"_s)
            form().mnuDataBaseOpen_Click();
        else if (command == u"close"_s)
            form().mnuDataBaseClose_Click();
        else
            form().mnuFileFile_Click(1);

        // The question must be the first message; a failed save may add others after it.
        QVERIFY(!messages().requests.isEmpty());
        const MessageRequest& asked = messages().requests.first();
        QCOMPARE(asked.text, SaveQuestion);
        QCOMPARE(asked.buttons, Buttons::YesNo);
        QCOMPARE(asked.icon, Icon::Question);
        QCOMPARE(asked.title, u"Тривикон !"_s);
        QCOMPARE(QFileInfo::exists(target), answer == u"saved"_s);
        if (answer == u"saved"_s)
            QCOMPARE(ReadBack(target).store().count(), 2);

        const bool goesOn = answer == u"no"_s || answer == u"saved"_s;
        // The base has no file yet, so Yes opens one browse dialog for the save itself, and just a
        // further one belongs to Open. For "open, saved" the count is 2, more than 1; for "open,
        // cancelled" it is 1, so Open's own dialog did not appear. After No there is no save
        // dialog, and one opening is enough.
        const bool opened = dialogs().count(Dialog::Browse) > (answer == u"no"_s ? 0 : 1);
        if (!goesOn) {
            // The base stays as it was, unsaved changes included.
            QVERIFY(Snapshot::of(form()) == before);
            // Stopping the command includes not showing Open's dialog after the unsuccessful save.
            QVERIFY(!opened || command != u"open"_s);
            return;
        }
        if (command == u"new"_s) {
            QCOMPARE(form().BaseName, u"New"_s);
            QCOMPARE(store().count(), 0);
        } else if (command == u"open"_s) {
            QVERIFY(opened);
            QCOMPARE(dialogs().openings.back().title, u"0Выберите базу данных"_s);
        } else if (command == u"close"_s) {
            QVERIFY(form().BaseName.isEmpty());
        } else {
            QCOMPARE(form().BaseName, recent);
            QCOMPARE(store().count(), 4);
        }
    }

    // The real browse dialog over the real window: previews of several files,
    // a broken one among them, then "Выход".
    void exitPutsTheEditedBaseBack()
    {
        const QString edited = m_files->sampleBase(u"edited.qb1"_s, 3);
        m_files->sampleBase(u"a.qb1"_s, 5);
        // The question counts differ, 3 in the edited base, 5 and 1 in the previewed ones, so the
        // store's count tells which file it holds.
        m_files->bareBase(u"b.qb2"_s, 1);
        QVERIFY(writeRawFile(path(u"c.qb1"_s), secondQuestionUndecodable()));
        openBase(form(), edited);
        store().QuestText[2] = u"изменённый вопрос"_s;
        store().BaseInformation[Author] = u"Новый автор"_s;
        form().BaseInfo(); // as the information dialog does after storing
        form().EditBase = true;
        // The second question is selected so that the changed text is on display and a selection
        // other than the first has to be restored.
        form().Combo1->setCurrentIndex(1);
        form().Combo1_Click();
        const Snapshot before = Snapshot::of(form());

        dialogs().showReal(Dialog::Browse);
        // The broken file is visited between two good ones, so the preview after it must still
        // work.
        whenDialog<Form2>(this, m_failures, [this](Form2& d) {
            for (const QString& name : {u"a.qb1"_s, u"c.qb1"_s, u"b.qb2"_s}) {
                const auto found = d.File1->findItems(name, Qt::MatchExactly);
                if (found.isEmpty()) {
                    m_failures << u"not listed: "_s + name;
                    // Leaves just the loop: the exit button below still has to be clicked, or the
                    // dialog would stay open and the test would hang.
                    break;
                }
                d.File1->setCurrentItem(found.first());
            }
            // b.qb2, previewed last, holds one question. This proves that the previews did replace
            // the edited base, so there is something to put back.
            if (store().count() != 1)
                m_failures << u"the store does not hold the last preview"_s;
            d.Command2->click();
        });
        form().mnuDataBaseOpen_Click(); // answered No: the dialog opens
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));

        QCOMPARE(messages().texts().first(), SaveQuestion);
        // At least two messages: the question about saving, then the one for c.qb1.
        QVERIFY(messages().count() >= 2); // and the broken file's message
        QVERIFY(Snapshot::of(form()) == before);
    }

    // While the browse dialog holds a previewed file in the fields and the store,
    // the autosave does not run, in either mode.
    void noAutosaveWhileBrowsing_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("open") << true;
        QTest::newRow("save") << false;
    }
    void noAutosaveWhileBrowsing()
    {
        QFETCH(bool, open);
        // Autosave is on with an interval of 0, so no waiting time can be the reason why a tick
        // does not save.
        m_env->settings.set(keys::TimeSave, u"1"_s);
        m_env->settings.set(keys::Interval, u"0"_s);
        const QString edited = m_files->sampleBase(u"edited.qb1"_s, 2);
        const QByteArray editedBytes = readFileBytes(edited);
        m_files->sampleBase(u"other.qb1"_s, 4);
        const QByteArray otherBytes = readFileBytes(path(u"other.qb1"_s));
        openBase(form(), edited);
        form().EditBase = true;
        dialogs().showReal(Dialog::Browse);
        // Stays at -1 if the callback never gets to counting, and the comparison with 0 then fails
        // instead of passing by accident.
        int saves = -1;
        whenDialog<Form2>(this, m_failures, [&](Form2& d) {
            // Picks the *.qb1 type, which stands one place later in the open dialog's list than in
            // the save dialog's.
            d.Combo1->setCurrentIndex(open ? 2 : 1);
            const auto found = d.File1->findItems(u"other.qb1"_s, Qt::MatchExactly);
            if (found.isEmpty()) {
                m_failures << u"other.qb1 not listed"_s;
            } else {
                d.File1->setCurrentItem(found.first());
                form().EditBase = true; // the preview's load cleared it in open mode
                // Several ticks are tried, since a single one could miss a save that comes late.
                saves = countSaves(form(), [&] {
                    for (int i = 0; i < 3; ++i)
                        form().Timer1_Timer();
                });
            }
            d.Command2->click();
        });
        if (open)
            form().mnuDataBaseOpen_Click();
        else
            form().mnuDataBaseSaveAs_Click();
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
        QCOMPARE(saves, 0);
        QCOMPARE(readFileBytes(path(u"other.qb1"_s)), otherBytes);
        QCOMPARE(readFileBytes(edited), editedBytes);
        // Once it has closed, the autosave runs again; after a Save As that wrote
        // nothing, from the next change on.
        form().BaseName = edited;
        // In the open row leaving the dialog has put the unsaved state back, so the next tick has
        // something to save. In the save row a change has to be reported first.
        if (!open)
            form().TestSave();
        // This also guards the zero above: it shows that the settings do make a tick save once
        // browsing is over.
        QCOMPARE(countSaves(form(), [&] { form().Timer1_Timer(); }), 1);
    }

    // The real save dialog names a file the window then writes; a name the file
    // system refuses writes nothing.
    void saveAsThroughTheDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("written");
        QTest::newRow("plain name") << u"копия"_s << true;
        QTest::newRow("name with a separator") << u"sub/копия"_s << false;
    }
    void saveAsThroughTheDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, written);
        // The folder exists, so sub/копия.qb3 would be a path that can be written. The name must
        // be refused for its separator and not because a folder is missing.
        QVERIFY(QDir(folder()).mkpath(u"sub"_s));
        const QString old = m_files->sampleBase(u"old.qb1"_s, 3);
        const QByteArray oldBytes = readFileBytes(old);
        openBase(form(), old);
        const Snapshot before = Snapshot::of(form());
        dialogs().showReal(Dialog::Browse);
        whenDialog<Form2>(this, m_failures, [this, typed](Form2& d) {
            // The chosen type supplies the extension: index 3 turns "копия" into "копия.qb3".
            d.Combo1->setCurrentIndex(3);
            d.Text1->setText(typed);
            d.Command1->click();
            // A refused name can leave the dialog open. It is then left by the exit button, as the
            // command would otherwise not return.
            if (d.isVisible())
                d.Command2->click();
        });
        form().mnuDataBaseSaveAs_Click();
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));

        const QString target = joinPath(folder(), typed + u".qb3"_s);
        QCOMPARE(QFileInfo::exists(target), written);
        QCOMPARE(readFileBytes(old), oldBytes);
        if (written) {
            // Nothing was changed since loading, and a successful save reports nothing.
            QVERIFY(messages().requests.isEmpty());
            QCOMPARE(form().BaseName, target);
            QVERIFY(!form().EditBase);
            QCOMPARE(ReadBack(target).store().count(), 3);
            return;
        }
        QCOMPARE(messages().texts(), QStringList{Failure::fromNumber(FailNo::BadFileName).text()});
        QCOMPARE(form().BaseName, u"New"_s);
        Snapshot after = Snapshot::of(form());
        // The name is the one difference allowed, "New" instead of the old path. Copying it over
        // lets everything else be compared in one go.
        after.BaseName = before.BaseName;
        QVERIFY(after == before);
    }

    // New, two questions, Save into a chosen folder under a name and type,
    // Close, Open by the arrow keys, the information edited, Save As.
    void wholeRound()
    {
        // A subfolder, so that the save has to change folder and the new place can be checked in
        // the settings.
        QVERIFY(QDir(folder()).mkpath(u"bases"_s));
        const QString bases = path(u"bases"_s);
        m_files->bareBase(u"bases/aaa.qb2"_s, 7); // passed over on the way down
        dialogs().showReal(Dialog::Browse);
        dialogs().showReal(Dialog::Question);
        dialogs().showReal(Dialog::Information);

        form().mnuDataBaseNew_Click();
        // Enables the New Question button, which is clicked below.
        form().Timer1_Timer();
        for (int n = 1; n <= 2; ++n) {
            // Registered anew before each click, since the click returns only after the dialog has
            // closed. For n = 1 the question reads "Сколько будет 1+1?" and the answers are 2, 3,
            // 4 and 5, the right one first.
            whenDialog<Form3>(this, m_failures, [n](Form3& d) {
                d.Text1(0)->setPlainText(u"Сколько будет "_s + QString::number(n) + u"+1?"_s);
                for (int i = 1; i <= 4; ++i)
                    d.Text1(i)->setPlainText(QString::number(n + i));
                d.Command1->click();
            });
            form().cmdNewQuest->click();
        }
        QCOMPARE(entries(form().Combo1), (QStringList{u"Вопрос №1"_s, u"Вопрос №2"_s}));

        // Save: the folder, a name and a type in the save dialog.
        whenDialog<Form2>(this, m_failures, [this, bases](Form2& d) {
            if (d.openMode())
                m_failures << u"not in save mode"_s;
            d.lists()->enterFolder(bases);
            d.Combo1->setCurrentIndex(2);
            d.Text1->setFocus();
            // Selects whatever name the dialog offers, so that the typed one replaces it instead
            // of being added to it.
            d.Text1->selectAll();
            typeText(d.Text1, u"моя"_s);
            d.Command1->click();
        });
        form().mnuDataBaseSave->trigger();
        const QString first = joinPath(bases, u"моя.qb2"_s);
        QCOMPARE(form().BaseName, first);
        QVERIFY(!form().EditBase);
        // The folder entered in the save dialog is remembered; the opening further down starts
        // there.
        QCOMPARE(m_env->settings.get(keys::Path), bases);

        form().mnuDataBaseClose_Click();
        QVERIFY(form().BaseName.isEmpty());

        // Open: the dialog starts in the folder last browsed; arrow to the file.
        whenDialog<Form2>(this, m_failures, [this](Form2& d) {
            d.Combo1->setCurrentIndex(3); // "от 500 до 1000 у.е.": *.qb2
            d.activateWindow();
            d.File1->setFocus();
            // The first key press lands on aaa.qb2, the second on моя.qb2.
            QTest::keyClick(d.File1, Qt::Key_Down);
            QTest::keyClick(d.File1, Qt::Key_Down);
            if (d.lists()->selectedFile() != u"моя.qb2"_s)
                m_failures << u"selected: "_s + d.lists()->selectedFile();
            // The preview must follow the keys: 2 questions, where aaa.qb2 would show 7.
            if (d.Marquee3->Caption() != u" 2 "_s)
                m_failures << u"preview count: "_s + d.Marquee3->Caption();
            // Return in the file list confirms the dialog, so no button is clicked here.
            QTest::keyClick(d.File1, Qt::Key_Return);
        });
        form().mnuDataBaseOpen->trigger();
        QCOMPARE(form().BaseName, first);
        QCOMPARE(entries(form().Combo1), (QStringList{u"Вопрос №1"_s, u"Вопрос №2"_s}));
        QCOMPARE(form().Marquee1->Caption(), u" моя.qb2 "_s);
        QCOMPARE(m_env->settings.fileList().first(), first);

        // The information, then Save As under another name.
        form().Timer1_Timer();
        // Field 0 is the author and field 3 the year, as the read-back at the end confirms.
        whenDialog<Form4>(this, m_failures, [](Form4& d) {
            d.Text1(0)->setText(u"Автор раунда"_s);
            d.Text1(3)->setText(u"2026"_s);
            d.Command1->click();
        });
        form().cmdInfo->click();
        // Storing the information counts as a change to the base.
        QVERIFY(form().EditBase);
        QCOMPARE(form().Marquee4->Caption(), u" Автор раунда "_s);
        // No folder or type is chosen this time: the new file must land in the same folder and
        // keep the .qb2 extension of the current one.
        whenDialog<Form2>(this, m_failures, [](Form2& d) {
            d.Text1->setText(u"вторая"_s);
            d.Command1->click();
        });
        form().mnuDataBaseSaveAs->trigger();
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u'\n')));
        const QString second = joinPath(bases, u"вторая.qb2"_s);
        QCOMPARE(form().BaseName, second);
        QVERIFY(!form().EditBase);

        // Both files are read after the second save, so a Save As that also wrote to the first
        // file would show up.
        ReadBack one(first), two(second);
        for (ReadBack* file : {&one, &two}) {
            QCOMPARE(file->store().count(), 2);
            for (int n = 1; n <= 2; ++n) {
                QCOMPARE(file->store().QuestText[std::size_t(n)],
                         u"Сколько будет "_s + QString::number(n) + u"+1?"_s);
                // The first answer is n + 1, so 2 for the first question and 3 for the second.
                QCOMPARE(file->store().QuestVersions[std::size_t(n)][0], QString::number(n + 1));
            }
            QCOMPARE(file->host.failures, QStringList{});
        }
        // The author was entered after the first save, so it may appear only in the second file.
        QCOMPARE(one.store().BaseInformation[Author], QString());
        QCOMPARE(two.store().BaseInformation[Author], u"Автор раунда"_s);
        QCOMPARE(two.store().BaseInformation[Year], u"2026"_s);
        // The version was set by New and has to survive a save, a load, the edit of the
        // information and another save.
        QCOMPARE(two.store().BaseInformation[Version], u"0.07.2"_s);
        // The base was saved before Close and before the end of the round, so at no point was
        // there a reason to ask or to report a failure.
        QCOMPARE(messages().count(), 0);
    }
};

QBE_UI_TEST_MAIN(TestBaseCommands)
#include "tst_basecommands.moc"
