// Undo and redo of the main window's changes to the base, and the saves they
// lead to.

#include "UiTestSupport.h"
#include "ui/main/RecentMenu.h"

#include "settings/SettingsKeys.h"
#include "ui/dialogs/FolderBrowser.h"
#include "ui/dialogs/Form2.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/Form4.h"
#include "widgets/Marquee.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QUndoStack>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

const QString SaveQuestion = u"Сохранить изменения ?"_s;

// What a user sees of the base and what a save writes.
struct State
{
    std::vector<QString> texts; // [0] the count as stored
    std::vector<std::array<QString, 4>> answers;
    std::vector<char> ready;
    std::array<QString, 7> info;
    bool zeroInfo = false;
    QStringList list;
    QString selected;
    QStringList shown; // the display, then the panel's author and description

    static State of(Form1& f)
    {
        const QuestionStore& s = f.store();
        State st{s.QuestText,
                 s.QuestVersions,
                 s.QuestReady,
                 s.BaseInformation,
                 f.ZeroInfo,
                 {},
                 f.Combo1->currentText(),
                 {}};
        for (int i = 0; i < f.Combo1->count(); ++i)
            st.list << f.Combo1->itemText(i);
        st.shown << f.txtQuestion->toPlainText();
        for (const QTextEdit* t : f.txtVersion)
            st.shown << t->toPlainText();
        st.shown << f.Marquee4->Caption() << f.Marquee5->Caption();
        return st;
    }
    bool operator==(const State& o) const
    {
        return texts == o.texts && answers == o.answers && ready == o.ready && info == o.info &&
               zeroInfo == o.zeroInfo && list == o.list && selected == o.selected &&
               shown == o.shown;
    }
    // The first difference, for a failure message.
    QString differenceFrom(const State& o) const
    {
        if (texts != o.texts)
            return u"texts (count "_s + texts[0] + u" / "_s + o.texts[0] + u')';
        if (answers != o.answers)
            return u"answers"_s;
        if (ready != o.ready)
            return u"flags"_s;
        if (info != o.info || zeroInfo != o.zeroInfo)
            return u"information"_s;
        if (list != o.list)
            return u"list: "_s + list.join(u',') + u" / "_s + o.list.join(u',');
        if (selected != o.selected)
            return u"selected: "_s + selected + u" / "_s + o.selected;
        if (shown != o.shown)
            return u"shown: "_s + shown.join(u'|') + u" / "_s + o.shown.join(u'|');
        return {};
    }
};

#define QCOMPARE_STATE(actual, expected)                                                           \
    QVERIFY2((actual) == (expected), qPrintable((actual).differenceFrom(expected)))

enum class Command
{
    Add,
    Edit,
    Delete,
    DeleteAll,
    Information
};

QString fileCount(const QString& path)
{
    FakeHost host;
    host.BaseName = path;
    host.LoadBase();
    return host.store().QuestText[0];
}

// Drives the browse dialog once it comes up over another modal dialog (which
// whenDialog() would take for it); polls while `context` lives.
void whenBrowseOver(QObject* context, std::function<void(Form2&)> drive)
{
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, drive] {
        if (auto* browse = qobject_cast<Form2*>(QApplication::activeModalWidget())) {
            poll->stop();
            drive(*browse);
        }
    });
    poll->start(10);
}

} // namespace

Q_DECLARE_METATYPE(Command)

class TestUndo : public QObject, FixtureFolder
{
    Q_OBJECT

    std::unique_ptr<WindowEnv> m_env;
    QStringList m_failures; // what went wrong inside a modal dialog
    QString m_base;

    Form1& form() { return *m_env->form; }
    MessageRecorder& messages() { return m_env->messages; }
    QUndoStack& stack() { return form().undoStack(); }

    // A base of five questions with information, opened as a recent entry is.
    void openSample(const QString& name, int select)
    {
        m_base = sampleBase(name, 5);
        form().openFile(m_base);
        form().Combo1->setCurrentIndex(select - 1);
        form().Timer1_Timer();
    }

    // Runs one command as the user does, through the real dialogs.
    void run(Command command)
    {
        form().Timer1_Timer(); // the commands as enabled for the selection
        switch (command) {
        case Command::Add:
        case Command::Edit:
            whenDialog<Form3>(this, m_failures, [](Form3& d) {
                d.Text1(0)->setPlainText(u"Новый текст"_s);
                for (int i = 1; i <= 4; ++i)
                    d.Text1(i)->setPlainText(u"Другой ответ "_s + QString::number(i));
                d.Command1->click();
            });
            if (command == Command::Add)
                form().cmdNewQuest->click();
            else
                form().cmdEditQuest->click();
            break;
        case Command::Delete:
            messages().answerNext(Answer::Yes);
            form().cmdDelQuest->click();
            break;
        case Command::DeleteAll:
            messages().answerNext(Answer::Yes);
            form().cmdDelAllQuest->click();
            break;
        case Command::Information:
            whenDialog<Form4>(this, m_failures, [](Form4& d) {
                d.Text1(0)->setText(u"Другой автор"_s);
                d.Text1(2)->clear();
                d.Command1->click();
            });
            form().cmdInfo->click();
            break;
        }
        form().Timer1_Timer();
    }

private slots:
    void init()
    {
        m_env = std::make_unique<WindowEnv>();
        m_env->settings.set(keys::AlwaysSave, u"0"_s);
        m_env->settings.set(keys::TimeSave, u"0"_s);
        m_env->dialogs.showReal(Dialog::Question);
        m_env->dialogs.showReal(Dialog::Information);
        m_env->make();
        m_failures.clear();
    }
    void cleanup() { m_env.reset(); }

    void eachCommand_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<int>("select"); // the question selected before
        QTest::addColumn<QString>("caption");
        QTest::newRow("add") << Command::Add << 5 << u"&Отменить: добавление вопроса №6"_s;
        QTest::newRow("edit") << Command::Edit << 3 << u"&Отменить: изменение вопроса №3"_s;
        QTest::newRow("delete") << Command::Delete << 3 << u"&Отменить: удаление вопроса №3"_s;
        QTest::newRow("delete last") << Command::Delete << 5 << u"&Отменить: удаление вопроса №5"_s;
        QTest::newRow("delete all")
            << Command::DeleteAll << 2 << u"&Отменить: удаление всех вопросов"_s;
        QTest::newRow("information")
            << Command::Information << 4 << u"&Отменить: изменение информации о базе"_s;
    }

    // Each command, its undo back to the base as saved, its redo, and the undo
    // once more: the base, the list, the display and the panel follow each step.
    void eachCommand()
    {
        QFETCH(Command, command);
        QFETCH(int, select);
        QFETCH(QString, caption);
        openSample(u"each.qb1"_s, select);
        const QByteArray file = readFileBytes(m_base);
        QVERIFY(!form().mnuEditUndo->isEnabled());
        QCOMPARE(form().mnuEditUndo->text(), u"&Отменить"_s);
        const State before = State::of(form());

        run(command);
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u"; "_s)));
        const State after = State::of(form());
        QVERIFY(!(after == before));
        QVERIFY(form().EditBase);
        QCOMPARE(form().mnuEditUndo->text(), caption);
        QVERIFY(form().mnuEditUndo->isEnabled());
        QVERIFY(!form().mnuEditRedo->isEnabled());

        form().mnuEditUndo->trigger();
        QCOMPARE_STATE(State::of(form()), before);
        QVERIFY(!form().EditBase); // the base as saved
        QVERIFY(!form().mnuEditUndo->isEnabled());
        QCOMPARE(form().mnuEditUndo->text(), u"&Отменить"_s);
        QCOMPARE(form().mnuEditRedo->text(), u"&Повторить: "_s + caption.mid(11));
        QVERIFY(form().mnuEditRedo->isEnabled());

        form().mnuEditRedo->trigger();
        const State redone = State::of(form());
        QVERIFY(redone.texts == after.texts && redone.answers == after.answers &&
                redone.ready == after.ready && redone.info == after.info &&
                redone.zeroInfo == after.zeroInfo && redone.list == after.list);
        QVERIFY(form().EditBase);
        QVERIFY(!form().mnuEditRedo->isEnabled());
        QCOMPARE(form().mnuEditRedo->text(), u"&Повторить"_s);

        form().mnuEditUndo->trigger();
        QCOMPARE_STATE(State::of(form()), before);
        QVERIFY(!form().EditBase);
        // Unchanged: closing asks nothing and the file was never written.
        messages().clear();
        form().mnuDataBaseClose->trigger();
        QCOMPARE(messages().texts(), QStringList{});
        QCOMPARE(readFileBytes(m_base), file);
    }

    // A new base has no information; undone, its first information leaves it
    // without again (a save then writes no information section), redone with.
    void informationOfANewBase()
    {
        form().mnuDataBaseNew_Click();
        form().Timer1_Timer();
        const State before = State::of(form());
        QVERIFY(before.zeroInfo);
        run(Command::Information);
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u"; "_s)));
        QVERIFY(!form().ZeroInfo);
        form().mnuEditUndo->trigger();
        const State undone = State::of(form());
        QCOMPARE(undone.info, before.info);
        QCOMPARE(undone.zeroInfo, true);
        form().mnuEditRedo->trigger();
        QVERIFY(!form().ZeroInfo);
        QCOMPARE(form().store().BaseInformation[Author], u"Другой автор"_s);
    }

    // Two changes, two undos in the reverse order, two redos.
    void severalSteps()
    {
        openSample(u"steps.qb1"_s, 2);
        const State start = State::of(form());
        run(Command::Delete); // 2
        form().Combo1->setCurrentIndex(2);
        run(Command::Edit); // 4
        const State end = State::of(form());
        QCOMPARE(stack().count(), 2);
        QCOMPARE(form().mnuEditUndo->text(), u"&Отменить: изменение вопроса №4"_s);

        form().mnuEditUndo->trigger();
        QVERIFY(form().EditBase); // question 2 is still deleted
        QCOMPARE(form().store().QuestText[4], u"Вопрос номер 4"_s);
        QVERIFY(!form().store().isReady(2));
        QCOMPARE(form().mnuEditUndo->text(), u"&Отменить: удаление вопроса №2"_s);
        form().mnuEditUndo->trigger();
        QCOMPARE_STATE(State::of(form()), start);
        QVERIFY(!form().EditBase);

        form().mnuEditRedo->trigger();
        form().mnuEditRedo->trigger();
        QCOMPARE(State::of(form()).texts, end.texts);
        QCOMPARE(State::of(form()).list, end.list);
        QVERIFY(form().EditBase);

        // A new change after an undo drops what could be redone.
        form().mnuEditUndo->trigger();
        form().Combo1->setCurrentIndex(0);
        run(Command::Delete); // 1
        QVERIFY(!form().mnuEditRedo->isEnabled());
        QCOMPARE(stack().count(), 2);
    }

    // Storing a question or the information unchanged is nothing to undo.
    void unchangedStoreNotRecorded()
    {
        openSample(u"same.qb1"_s, 2);
        messages().answerNext(Answer::Yes); // "Этот вопрос уже есть ..." (itself)
        whenDialog<Form3>(this, m_failures, [](Form3& d) {
            d.Text1(1)->setPlainText(d.Text1(1)->toPlainText());
            d.Command1->click();
        });
        form().cmdEditQuest->click();
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u"; "_s)));
        QCOMPARE(messages().count(), 1);
        whenDialog<Form4>(this, m_failures, [](Form4& d) {
            const QString author = d.Text1(0)->text();
            d.Text1(0)->setText(author + u'!');
            d.Text1(0)->setText(author);
            d.Command1->click();
        });
        form().cmdInfo->click();
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u"; "_s)));
        QVERIFY(form().EditBase); // stored all the same
        QCOMPARE(stack().count(), 0);
        QVERIFY(!form().mnuEditUndo->isEnabled());
    }

    // A dialog left without storing leaves no change behind for a later one.
    void cancelledDialogLeavesNothing()
    {
        openSample(u"cancel.qb1"_s, 2);
        whenDialog<Form3>(this, m_failures, [](Form3& d) {
            d.Text1(0)->setPlainText(u"Не сохранится"_s);
            d.Command2->click();
        });
        form().cmdEditQuest->click();
        QCOMPARE(stack().count(), 0);
        form().TestSave(); // as any later change ends
        QCOMPARE(stack().count(), 0);
    }

    void saveKeepsHistory()
    {
        openSample(u"keep.qb1"_s, 2);
        run(Command::Delete);
        form().mnuDataBaseSave->trigger();
        QVERIFY(!form().EditBase);
        QCOMPARE(fileCount(m_base), u"4"_s);
        QVERIFY(form().mnuEditUndo->isEnabled());

        // Away from the saved state is a change; back to it is none.
        form().mnuEditUndo->trigger();
        QVERIFY(form().EditBase);
        QVERIFY(form().store().isReady(2));
        form().mnuEditRedo->trigger();
        QVERIFY(!form().EditBase);
        QCOMPARE(messages().count(), 1); // the question before the delete
    }

    // A new base was never saved: no undo makes it unchanged.
    void newBaseStaysChanged()
    {
        form().mnuDataBaseNew->trigger();
        form().Timer1_Timer();
        run(Command::Add);
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u"; "_s)));
        QCOMPARE(form().Combo1->count(), 1);
        form().mnuEditUndo->trigger();
        QCOMPARE(form().Combo1->count(), 0);
        QCOMPARE(form().store().QuestText[0], u"0"_s);
        QVERIFY(form().EditBase);
    }

    // Saving at once a new base's first question asks for its file inside the
    // question dialog's store; the question is still what an undo takes back.
    void firstQuestionOfNewBaseSaved()
    {
        m_env->settings.set(keys::AlwaysSave, u"1"_s);
        const QString folder = path(QString());
        const QString target = QDir(folder).filePath(u"first.qb2"_s);
        form().mnuDataBaseNew->trigger();
        form().Timer1_Timer();
        // A dialog inside a real one is real too.
        QObject browseWatch;
        whenDialog<Form3>(this, m_failures, [&browseWatch, folder](Form3& d) {
            for (int i = 0; i <= 4; ++i)
                d.Text1(i)->setPlainText(u"Текст "_s + QString::number(i));
            whenBrowseOver(&browseWatch, [folder](Form2& b) {
                b.lists()->enterFolder(folder);
                b.Combo1->setCurrentIndex(2); // .qb2
                b.Text1->setText(u"first"_s);
                b.Command1->click();
            });
            d.Command1->click();
        });
        form().cmdNewQuest->click();
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join(u"; "_s)));
        QCOMPARE(form().BaseName, target);
        QCOMPARE(fileCount(target), u"1"_s);
        QCOMPARE(form().mnuEditUndo->text(), u"&Отменить: добавление вопроса №1"_s);

        // The file is known now: no dialog comes up.
        QObject watch;
        whenModal(&watch, [this](QWidget* modal) {
            if (modal) {
                m_failures << u"a dialog came up"_s;
                modal->close();
            }
        });
        QCOMPARE(countSaves(form(), [&] { form().mnuEditUndo->trigger(); }), 1);
        QCOMPARE(fileCount(target), u"0"_s);
        QCOMPARE(m_failures, QStringList{});
        QCOMPARE(m_env->messages.count(), 0);
        QVERIFY(!form().EditBase);
    }

    void historyStartsEmpty_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("kept");
        QTest::newRow("new") << u"new"_s << false;
        QTest::newRow("close") << u"close"_s << false;
        QTest::newRow("recent entry") << u"recent"_s << false;
        QTest::newRow("open") << u"open"_s << false;
        QTest::newRow("open cancelled") << u"open cancelled"_s << true;
        QTest::newRow("save as") << u"save as"_s << true;
    }

    void historyStartsEmpty()
    {
        QFETCH(QString, how);
        QFETCH(bool, kept);
        const QString other = sampleBase(u"other.qb2"_s, 3);
        m_env->settings.setFileList({other});
        form().startUp();
        openSample(u"start.qb1"_s, 2);
        run(Command::Delete);
        messages().clear();
        messages().answerNext(Answer::No); // "Сохранить изменения ?"

        if (how == u"new"_s) {
            form().mnuDataBaseNew->trigger();
        } else if (how == u"close"_s) {
            form().mnuDataBaseClose->trigger();
        } else if (how == u"recent"_s) {
            form().recentMenu().entry(1)->trigger();
        } else if (how.startsWith(u"open"_s)) {
            const bool accept = how == u"open"_s;
            m_env->dialogs.on(Dialog::Browse, [accept, other](DialogHost& host) {
                if (!accept)
                    return;
                host.BaseName = other;
                host.BaseNF = u"other.qb2"_s;
                host.LoadBase();
                host.BaseInfo();
                host.SaveBase = true;
                host.ReloadCombo();
            });
            form().mnuDataBaseOpen->trigger();
        } else {
            messages().clear();
            const QString target = path(u"copy.qb3"_s);
            m_env->dialogs.on(Dialog::Browse, [target](DialogHost& host) {
                host.BaseName = target;
                host.BaseNF = u"copy.qb3"_s;
                host.SaveBase = true;
            });
            form().mnuDataBaseSaveAs->trigger();
            QVERIFY(!form().EditBase);
        }
        form().Timer1_Timer();
        if (how != u"save as"_s)
            QCOMPARE(messages().texts(), QStringList{SaveQuestion});
        QCOMPARE(form().mnuEditUndo->isEnabled(), kept);
        QCOMPARE(stack().count(), kept ? 1 : 0);
        if (kept) {
            form().mnuEditUndo->trigger();
            QVERIFY(form().store().isReady(2));
        }
    }

    void autosaveAfterStep_data()
    {
        QTest::addColumn<bool>("saveAtChange"); // AlwaysSave while the change is made
        QTest::addColumn<bool>("saveAtUndo");
        QTest::addColumn<int>("undoSaves");
        QTest::addColumn<QString>("countAfterUndo"); // in the file
        QTest::addColumn<int>("redoSaves");
        QTest::addColumn<QString>("countAfterRedo");
        // The change was saved: its undo is a change of its own and is saved too.
        QTest::newRow("saved change") << true << true << 1 << u"5"_s << 1 << u"4"_s;
        // Back to the state in the file: nothing to save, whatever the setting.
        QTest::newRow("unsaved change") << false << true << 0 << u"5"_s << 1 << u"4"_s;
        QTest::newRow("saved, setting off") << true << false << 0 << u"4"_s << 0 << u"4"_s;
    }

    void autosaveAfterStep()
    {
        QFETCH(bool, saveAtChange);
        QFETCH(bool, saveAtUndo);
        QFETCH(int, undoSaves);
        QFETCH(QString, countAfterUndo);
        QFETCH(int, redoSaves);
        QFETCH(QString, countAfterRedo);
        openSample(u"auto.qb1"_s, 2);
        m_env->settings.set(keys::AlwaysSave, saveAtChange ? u"1"_s : u"0"_s);
        QCOMPARE(countSaves(form(), [&] { run(Command::Delete); }), saveAtChange ? 1 : 0);
        m_env->settings.set(keys::AlwaysSave, saveAtUndo ? u"1"_s : u"0"_s);

        QCOMPARE(countSaves(form(), [&] { form().mnuEditUndo->trigger(); }), undoSaves);
        QCOMPARE(fileCount(m_base), countAfterUndo);
        QCOMPARE(form().EditBase, countAfterUndo != u"5"_s);
        QCOMPARE(countSaves(form(), [&] { form().mnuEditRedo->trigger(); }), redoSaves);
        QCOMPARE(fileCount(m_base), countAfterRedo);
        QCOMPARE(form().EditBase, countAfterRedo != u"4"_s);
        QCOMPARE(messages().count(), 1); // the question before the delete
    }

    // The timed save counts an undo as a change, and an undo to the saved state
    // as none.
    void timedSaveAfterUndo()
    {
        m_env->settings.set(keys::TimeSave, u"1"_s);
        m_env->settings.set(keys::Interval, u"0"_s);
        openSample(u"timed.qb1"_s, 2);
        run(Command::Delete); // the tick after it saves
        QCOMPARE(fileCount(m_base), u"4"_s);
        QCOMPARE(countSaves(form(), [&] { form().mnuEditUndo->trigger(); }), 0);
        QVERIFY(form().EditBase);
        QCOMPARE(countSaves(form(), [&] { form().Timer1_Timer(); }), 1);
        QCOMPARE(fileCount(m_base), u"5"_s);
        form().mnuEditRedo->trigger();
        form().mnuEditUndo->trigger(); // back to the file
        QCOMPARE(countSaves(form(), [&] { form().Timer1_Timer(); }), 0);
    }

    // Delete all of a full base and its undo put back every question.
    void fullBase()
    {
        QuestionStore& s = form().store();
        for (int n = 1; n <= MaxQuest; ++n) {
            s.QuestText[std::size_t(n)] = u"Текст "_s + QString::number(n);
            s.QuestVersions[std::size_t(n)] = {QString::number(n), u"б"_s, u"в"_s, u"г"_s};
            s.QuestReady[std::size_t(n)] = 1;
        }
        s.setCount(MaxQuest);
        form().BaseName = path(u"full.qb0"_s);
        form().NumSelQuest = 12345;
        form().ReloadCombo();
        form().Timer1_Timer();
        const State before = State::of(form());
        run(Command::DeleteAll);
        QCOMPARE(form().Combo1->count(), 0);
        QCOMPARE(s.QuestText[0], u"0"_s);
        QVERIFY(!s.isReady(1) && !s.isReady(MaxQuest));
        form().mnuEditUndo->trigger();
        QCOMPARE_STATE(State::of(form()), before);
        QCOMPARE(form().Combo1->currentText(), u"Вопрос №12345"_s);
        form().mnuEditRedo->trigger();
        QCOMPARE(form().Combo1->count(), 0);
        QCOMPARE(s.lowestFree(), 1);
    }

    void shortcuts_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("undo"); // or redo
        QTest::newRow("Ctrl+Z") << QKeySequence(Qt::CTRL | Qt::Key_Z) << true;
        QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y) << false;
        QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) << false;
    }

    // The keys reach the base's history from the read-only display and the
    // list, and leave a text box with its own history to itself.
    void shortcuts()
    {
        QFETCH(QKeySequence, key);
        QFETCH(bool, undo);
        openSample(u"keys.qb1"_s, 2);
        auto* box = new QLineEdit(form().centralWidget());
        form().centralWidget()->layout()->addWidget(box);
        form().show();
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        run(Command::Delete);
        if (!undo)
            form().mnuEditUndo->trigger();
        const int index = stack().index();
        const int step = undo ? -1 : 1;

        const QKeyCombination combination = key[0];
        const auto press = [&](QWidget* target) {
            target->setFocus();
            QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
        };
        press(form().txtQuestion);
        QCOMPARE(stack().index(), index + step);
        stack().setIndex(index);
        press(form().Combo1);
        QCOMPARE(stack().index(), index + step);
        stack().setIndex(index);

        // A box the user types in keeps the keys for its own text.
        box->setFocus();
        QTest::keyClicks(box, u"abc"_s);
        if (!undo)
            box->undo();
        const QString boxBefore = box->text();
        press(box);
        QCOMPARE(stack().index(), index);
        QVERIFY(box->text() != boxBefore);
    }
};

QBE_UI_TEST_MAIN(TestUndo)
#include "tst_undo.moc"
