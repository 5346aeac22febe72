// Recovery copies of unsaved work, a base another program wrote, and one
// editor per base, through the main window.

#include "UiTestSupport.h"

#include "base/BaseFile.h"
#include "base/RecordingSink.h"
#include "base/RecoveryStore.h"
#include "check/TextSearch.h"
#include "ui/main/BaseGuard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::test;

namespace {

const QString ChangedText = u"Файл «base.qb0» изменён другой программой после открытия."_s;
const QStringList ChangedChoices = {u"Перечитать"_s, u"Сохранить как..."_s, u"Перезаписать"_s};
const QString LockedText = u"База «base.qb0» уже открыта в другом окне редактора."_s;
const QString AddedQuestion = u"Кто в 1492 году открыл Америку, думая, что плывёт в Индию?"_s;

struct Env : WindowEnv
{
    QString chosen; // the browse dialog's answer when it saves
    Env()
    {
        settings.set(keys::TimeSave, u"0"_s);
        dialogs.on(ui::Dialog::Browse, [this](ui::DialogHost& host) {
            if (chosen.isEmpty())
                return;
            host.BaseName = chosen;
            host.BaseNF = QFileInfo(chosen).fileName();
            host.SaveBase = true;
        });
    }
    ui::Form1& openOn(const QString& path)
    {
        ui::Form1& f = make();
        openBase(f, path);
        f.Timer1_Timer();
        return f;
    }
};

// A question added as the question dialog adds one: the store, then TestSave.
void addQuestion(ui::Form1& f, const QString& text = AddedQuestion)
{
    QuestionStore& s = f.store();
    const int n = s.lowestFree();
    s.QuestText[n] = text;
    s.QuestVersions[n] = {u"Колумб"_s, u"Магеллан"_s, u"Васко да Гама"_s, u"Кук"_s};
    s.QuestReady[n] = 1;
    s.setCount(s.count() + 1);
    f.EditBase = true;
    f.TestSave();
}

QList<RecoveryCopy> copiesOf(const ui::Form1& f)
{
    return RecoveryStore(f.recoveryFolder()).copies();
}

// The question texts of a base file.
QStringList questionsIn(const QString& path)
{
    RecordingSink sink;
    TextCodec codec(sink);
    QuestionStore store;
    BaseFields fields;
    fields.BaseName = path;
    BaseFile file(store, fields, codec, sink);
    if (!file.LoadBase().whole())
        return {u"<unreadable>"_s};
    QStringList texts;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (store.isReady(n))
            texts << store.QuestText[n];
    }
    return texts;
}

QStringList questionsOfCopy(const RecoveryStore& store, const RecoveryCopy& copy,
                            const QString& scratch)
{
    if (store.extractBase(copy, scratch))
        return {u"<unreadable>"_s};
    return questionsIn(scratch);
}

bool holdsQuestion(const QuestionStore& s, const QString& text)
{
    for (int n = 1; n <= MaxQuest; ++n) {
        if (s.isReady(n) && s.QuestText[n] == text)
            return true;
    }
    return false;
}

} // namespace

class TestForm1Recovery : public QObject, public FixtureFolder
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Nothing of one test reaches the next: no copy, no lock, none aside.
        QDir(RecoveryStore::standardFolder()).removeRecursively();
    }

    // A change brings a copy within seconds; whatever ends the unsaved state
    // in order takes it away. The base file is never touched by it.
    void copyComesAndGoes_data()
    {
        QTest::addColumn<QString>("ending");
        for (const char* e :
             {"save", "close without saving", "new base without saving",
              "another base without saving", "undo to the saved state", "window ends"})
            QTest::newRow(e) << QString::fromLatin1(e);
    }
    void copyComesAndGoes()
    {
        QFETCH(QString, ending);
        Env env;
        const QString base = sampleBase(u"base.qb0"_s, 3);
        const QByteArray before = readFileBytes(base);
        ui::Form1& f = env.openOn(base);
        if (ending == u"undo to the saved state") {
            // An undoable change: one the history recorded.
            QVERIFY(f.cmdDelQuest->isEnabled());
            env.messages.answerNext(ui::Answer::Yes);
            f.cmdDelQuest_Click();
            QVERIFY(f.EditBase);
        } else {
            addQuestion(f);
        }
        QTRY_COMPARE_WITH_TIMEOUT(copiesOf(f).size(), 1, 8000);
        const RecoveryCopy copy = copiesOf(f).first();
        QCOMPARE(copy.unreadable, QString());
        QCOMPARE(copy.info.basePath, base);
        QCOMPARE(copy.info.baseName, u"base.qb0"_s);
        RecoveryStore store(f.recoveryFolder());
        const QStringList inCopy = questionsOfCopy(store, copy, path(u"scratch.qb0"_s));
        if (ending != u"undo to the saved state")
            QVERIFY(inCopy.contains(AddedQuestion));
        QCOMPARE(inCopy.size(), f.store().count());
        QCOMPARE(readFileBytes(base), before);
        // The copy lives in the program's own folder, not beside the base.
        QVERIFY(!copy.file.startsWith(QFileInfo(base).absolutePath()));

        env.messages.answerNext(ui::Answer::No); // "Сохранить изменения ?"
        if (ending == u"save")
            f.mnuDataBaseSave_Click();
        else if (ending == u"close without saving")
            f.mnuDataBaseClose_Click();
        else if (ending == u"new base without saving")
            f.mnuDataBaseNew_Click();
        else if (ending == u"another base without saving")
            f.openFile(sampleBase(u"other.qb0"_s, 2));
        else if (ending == u"undo to the saved state")
            f.mnuEditUndo_Click();
        if (ending == u"window ends")
            env.form.reset();
        else
            f.Timer1_Timer();
        QTRY_VERIFY(RecoveryStore(RecoveryStore::standardFolder()).copies().isEmpty());
        if (ending == u"save")
            QVERIFY(questionsIn(base).contains(AddedQuestion));
        else
            QCOMPARE(readFileBytes(base), before);
    }

    void newBaseIsCoveredToo()
    {
        Env env;
        ui::Form1& f = env.start();
        f.mnuDataBaseNew_Click();
        f.Timer1_Timer();
        addQuestion(f);
        QTRY_COMPARE_WITH_TIMEOUT(copiesOf(f).size(), 1, 8000);
        const RecoveryCopy copy = copiesOf(f).first();
        QCOMPARE(copy.info.basePath, QString());
        QCOMPARE(copy.info.baseName, u"UnNamed"_s);
    }

    // What a crash leaves: the copy, and no editor holding its lock. The next
    // start asks before it reopens the last file.
    void startUpOffersTheCopy_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("baseSince");
        for (bool restore : {true, false}) {
            for (const char* since : {"as it was", "changed", "gone"})
                QTest::addRow("%s, base %s", restore ? "Да" : "Нет", since)
                    << restore << QString::fromLatin1(since);
        }
    }
    void startUpOffersTheCopy()
    {
        QFETCH(bool, restore);
        QFETCH(QString, baseSince);
        Env env;
        const QString base = sampleBase(u"base.qb0"_s, 3);
        const QString last = sampleBase(u"last.qb0"_s, 2);
        env.settings.set(keys::LoadLastFile, u"1"_s);
        env.settings.setFileList({last});
        leaveCrashCopy(env, base);
        if (baseSince == u"changed")
            writeSampleBase(base, 5);
        else if (baseSince == u"gone")
            QVERIFY(QFile::remove(base));
        const QByteArray onDisk = readFileBytes(base);

        env.messages.answerNext(restore ? ui::Answer::Yes : ui::Answer::No);
        ui::Form1& f = env.start();
        QVERIFY(env.messages.count() >= 1);
        const ui::MessageRequest asked = env.messages.requests.first();
        QCOMPARE(asked.buttons, ui::Buttons::YesNo);
        static const QRegularExpression question(
            uR"(^Редактор был закрыт, не сохранив изменения базы «base\.qb0» )"
            uR"(\(\d\d\.\d\d\.\d{4} \d\d:\d\d\)\. Восстановить их\?)"_s);
        const QRegularExpressionMatch match = question.match(asked.text);
        QVERIFY2(match.hasMatch(), qPrintable(asked.text));
        // The time as the user's clock shows it (the run's zone is not UTC).
        const QDateTime shown = QDateTime::fromString(
            asked.text.mid(asked.text.indexOf(u'(') + 1, 16), u"dd.MM.yyyy HH:mm"_s);
        QVERIFY2(qAbs(shown.secsTo(QDateTime::currentDateTime())) < 180, qPrintable(asked.text));
        QCOMPARE(asked.text.contains(u"изменён после"_s), baseSince == u"changed");
        QCOMPARE(asked.text.contains(u"больше нет"_s), baseSince == u"gone");
        RecoveryStore store(f.recoveryFolder());

        if (!restore) {
            // Kept aside, not deleted; the last file opens as usual.
            QCOMPARE(f.BaseName, last);
            QVERIFY(store.copies().isEmpty());
            QCOMPARE(store.aside().size(), 1);
            QCOMPARE(readFileBytes(base), onDisk);
            return;
        }
        QCOMPARE(f.BaseName, base);
        QCOMPARE(f.BaseNF, u"base.qb0"_s);
        QVERIFY(f.EditBase);
        QVERIFY(holdsQuestion(f.store(), AddedQuestion));
        QCOMPARE(f.Combo1->count(), 4);
        QCOMPARE(env.messages.count(), 1);
        // Nothing written to the base until the user saves.
        QCOMPARE(readFileBytes(base), onDisk);
        QCOMPARE(QFile::exists(base), baseSince != u"gone");
        QCOMPARE(store.copies().size(), 1);

        env.messages.clear();
        env.messages.answerNext(ui::Answer::Third); // "Перезаписать", if asked
        f.mnuDataBaseSave_Click();
        QCOMPARE(env.messages.texts(),
                 baseSince == u"changed" ? QStringList{ChangedText} : QStringList{});
        QVERIFY(questionsIn(base).contains(AddedQuestion));
        f.Timer1_Timer();
        QTRY_VERIFY(store.copies().isEmpty());
    }

    void unreadableCopyIsSaidSo()
    {
        Env env;
        RecoveryStore store(RecoveryStore::standardFolder());
        QVERIFY(QDir().mkpath(store.folder()));
        QVERIFY(writeRawFile(store.copyPath(u"b-broken"_s), "qbedit-recovery 1 {not json\n"_ba));
        ui::Form1& f = env.start();
        QCOMPARE(env.messages.count(), 1);
        QCOMPARE(env.messages.requests[0].buttons, ui::Buttons::Ok);
        QVERIFY(env.messages.requests[0].text.contains(u"прочитать не удалось"_s));
        QVERIFY(f.BaseName.isEmpty());
        QVERIFY(store.copies().isEmpty());
        QCOMPARE(store.aside().size(), 1);
    }

    // Another program rewrote the base: Ctrl+S asks, and each answer does
    // what it says.
    void saveOverAChangedFileAsks_data()
    {
        QTest::addColumn<ui::Answer>("answer");
        QTest::newRow("Перечитать") << ui::Answer::First;
        QTest::newRow("Сохранить как...") << ui::Answer::Second;
        QTest::newRow("Перезаписать") << ui::Answer::Third;
        QTest::newRow("closed without a choice") << ui::Answer::Cancel;
    }
    void saveOverAChangedFileAsks()
    {
        QFETCH(ui::Answer, answer);
        Env env;
        const QString base = sampleBase(u"base.qb0"_s, 3);
        ui::Form1& f = env.openOn(base);
        addQuestion(f);
        writeSampleBase(base, 7); // the other program's version
        const QByteArray theirs = readFileBytes(base);
        env.chosen = path(u"mine.qb0"_s);

        env.messages.answerNext(answer);
        f.mnuDataBaseSave_Click();
        QCOMPARE(env.messages.texts(), QStringList{ChangedText});
        QCOMPARE(env.messages.requests[0].buttons, ui::Buttons::Choices);
        QCOMPARE(env.messages.requests[0].choices, ChangedChoices);

        RecoveryStore store(f.recoveryFolder());
        switch (answer) {
        case ui::Answer::First:
            QCOMPARE(f.store().count(), 7);
            QVERIFY(!f.EditBase);
            QCOMPARE(readFileBytes(base), theirs);
            // The changes given up are kept among the copies set aside.
            QCOMPARE(store.aside().size(), 1);
            {
                RecoveryCopy kept;
                kept.file = store.aside().first();
                QVERIFY(
                    questionsOfCopy(store, kept, path(u"scratch.qb0"_s)).contains(AddedQuestion));
            }
            break;
        case ui::Answer::Second:
            QCOMPARE(readFileBytes(base), theirs);
            QCOMPARE(f.BaseName, env.chosen);
            QVERIFY(questionsIn(env.chosen).contains(AddedQuestion));
            QVERIFY(!f.EditBase);
            break;
        case ui::Answer::Third:
            QCOMPARE(questionsIn(base).size(), 4);
            QVERIFY(questionsIn(base).contains(AddedQuestion));
            QVERIFY(!f.EditBase);
            break;
        default:
            QCOMPARE(readFileBytes(base), theirs);
            QVERIFY(f.EditBase);
            QCOMPARE(f.BaseName, base);
            break;
        }
        // Answered once, the next save of the same state writes or asks as it should.
        env.messages.clear();
        if (answer == ui::Answer::Third) {
            addQuestion(f, u"Какая река самая длинная в Европе? Волга"_s);
            f.mnuDataBaseSave_Click();
            QCOMPARE(env.messages.count(), 0);
        }
    }

    // The browse dialog loads each file it previews; "Выход" puts the base
    // back as it was, and what is known of its file stays with it.
    void browsePreviewsKeepWhatIsKnown_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("Выход") << false;
        QTest::newRow("the preview opened") << true;
    }
    void browsePreviewsKeepWhatIsKnown()
    {
        QFETCH(bool, open);
        Env env;
        const QString base = sampleBase(u"base.qb0"_s, 3);
        const QString other = sampleBase(u"other.qb0"_s, 5);
        ui::Form1& f = env.openOn(base);
        addQuestion(f);
        env.dialogs.on(ui::Dialog::Browse, [&](ui::DialogHost& host) {
            // As the dialog does: a preview loads the file under the cursor.
            const QuestionStore before = host.store();
            const QString name = host.BaseName, shown = host.BaseNF;
            const bool edited = host.EditBase;
            host.BaseName = other;
            host.BaseNF = u"other.qb0"_s;
            host.LoadBase();
            if (open) {
                host.SaveBase = true;
                return;
            }
            host.store() = before;
            host.BaseName = name;
            host.BaseNF = shown;
            host.EditBase = edited;
        });
        env.messages.answerNext(ui::Answer::No); // "Сохранить изменения ?"
        f.mnuDataBaseOpen_Click();
        f.Timer1_Timer();
        const QString current = open ? other : base;
        QCOMPARE(f.BaseName, current);
        writeSampleBase(current, 9);
        env.messages.clear();
        f.EditBase = true;
        f.mnuDataBaseSave_Click();
        QString expected = ChangedText;
        expected.replace(u"base.qb0"_s, QFileInfo(current).fileName());
        QCOMPARE(env.messages.texts(), QStringList{expected});
    }

    // The save offered on close looks too; left without a choice, the window
    // stays open with its changes.
    void closeLooksBeforeItSaves()
    {
        Env env;
        const QString base = sampleBase(u"base.qb0"_s, 3);
        ui::Form1& f = env.openOn(base);
        f.show();
        addQuestion(f);
        writeSampleBase(base, 7);
        const QByteArray theirs = readFileBytes(base);
        env.messages.answerNext(ui::Answer::Yes);    // "Сохранить изменения ?"
        env.messages.answerNext(ui::Answer::Cancel); // the changed file
        QVERIFY(!f.close());
        QCOMPARE(env.messages.texts(), (QStringList{u"Сохранить изменения ?"_s, ChangedText}));
        QVERIFY(f.EditBase);
        QCOMPARE(readFileBytes(base), theirs);

        env.messages.answerNext(ui::Answer::Yes);
        env.messages.answerNext(ui::Answer::Third); // "Перезаписать"
        QVERIFY(f.close());
        QVERIFY(questionsIn(base).contains(AddedQuestion));
    }

    // The timed and after-every-change saves never write over the other
    // program's file: they ask once, then wait.
    void automaticSavesAskOnceThenWait_data()
    {
        QTest::addColumn<bool>("timed");
        QTest::newRow("after every change") << false;
        QTest::newRow("timed") << true;
    }
    void automaticSavesAskOnceThenWait()
    {
        QFETCH(bool, timed);
        Env env;
        env.settings.set(timed ? keys::TimeSave : keys::AlwaysSave, u"1"_s);
        env.settings.set(keys::Interval, u"1"_s);
        const QString base = sampleBase(u"base.qb0"_s, 3);
        ui::Form1& f = env.openOn(base);
        writeSampleBase(base, 7);
        const QByteArray theirs = readFileBytes(base);
        const auto autosave = [&] {
            addQuestion(f, u"Вопрос "_s + QString::number(env.messages.count()));
            env.clock.now += 61;
            f.Timer1_Timer();
        };
        autosave();
        QCOMPARE(env.messages.texts(), QStringList{ChangedText});
        for (int i = 0; i < 3; ++i)
            autosave();
        QCOMPARE(env.messages.count(), 1);
        QCOMPARE(readFileBytes(base), theirs);
        QVERIFY(f.EditBase);
        // The user's own save asks again.
        f.mnuDataBaseSave_Click();
        QCOMPARE(env.messages.count(), 2);
        QCOMPARE(readFileBytes(base), theirs);
    }

    // The look is the one made just before the save, not an earlier one.
    void lookIsMadeAtTheSave()
    {
        Env env;
        const QString base = sampleBase(u"base.qb0"_s, 3);
        ui::Form1& f = env.openOn(base);
        addQuestion(f);
        f.lookAtDisk();
        QCOMPARE(env.messages.count(), 0);
        writeSampleBase(base, 3); // as large as before, other random bytes
        f.mnuDataBaseSave_Click();
        QCOMPARE(env.messages.texts(), QStringList{ChangedText});
    }

    void focusBackAsksOnce()
    {
        Env env;
        const QString base = sampleBase(u"base.qb0"_s, 3);
        ui::Form1& f = env.openOn(base);
        f.lookAtDisk();
        QCOMPARE(env.messages.count(), 0);
        writeSampleBase(base, 6);
        f.lookAtDisk();
        QCOMPARE(env.messages.texts(), QStringList{ChangedText});
        f.lookAtDisk();
        QCOMPARE(env.messages.count(), 1);
        // A further change by the other program is another question.
        writeSampleBase(base, 8);
        env.messages.answerNext(ui::Answer::First);
        f.lookAtDisk();
        QCOMPARE(env.messages.count(), 2);
        QCOMPARE(f.store().count(), 8);
    }

    // The real box of choices: each button answers its index; Escape never
    // presses "Перезаписать", and presses "Отмена" where that is its meaning.
    void choiceBoxAnswers_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<int>("escape");
        QTest::addColumn<int>("press"); // -1: Escape
        QTest::addColumn<int>("answer");
        for (int i = 0; i < 3; ++i)
            QTest::addRow("changed file, %s", qPrintable(ChangedChoices[i]))
                << ChangedChoices << -1 << i << i;
        QTest::newRow("changed file, Escape") << ChangedChoices << -1 << -1 << -1;
        const QStringList locked{u"Открыть только для чтения"_s, u"Отмена"_s};
        QTest::newRow("second editor, Escape") << locked << 1 << -1 << 1;
        QTest::newRow("second editor, read only") << locked << 1 << 0 << 0;
    }
    void choiceBoxAnswers()
    {
        QFETCH(QStringList, choices);
        QFETCH(int, escape);
        QFETCH(int, press);
        QFETCH(int, answer);
        ui::setMessageHandler({});
        QWidget owner;
        owner.show();
        QStringList shown;
        whenModal(&owner, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                if (modal)
                    modal->close();
                return;
            }
            QAbstractButton* target = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                shown << b->text();
                if (press >= 0 && b->text() == choices[press])
                    target = b;
            }
            if (target)
                target->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        const int got = ui::askChoice(&owner, ChangedText, choices, ui::Icon::Question, escape);
        // The platform's order of buttons puts "Отмена" where a cancel goes.
        shown.sort();
        choices.sort();
        QCOMPARE(shown, choices);
        QCOMPARE(got, answer);
    }

    // Two editors of one base in one process, as two processes would be.
    void secondEditorOfABase_data()
    {
        QTest::addColumn<ui::Answer>("answer");
        QTest::newRow("Открыть только для чтения") << ui::Answer::First;
        QTest::newRow("Отмена") << ui::Answer::Second;
    }
    void secondEditorOfABase()
    {
        QFETCH(ui::Answer, answer);
        Env env;
        const QString base = sampleBase(u"base.qb0"_s, 3);
        ui::Form1& first = env.openOn(base);
        QuestionStore secondStore;
        auto second = std::make_unique<ui::Form1>(secondStore, env.settings.store(), env.clock);
        second->Timer1->stop();
        env.messages.answerNext(answer);
        openBase(*second, base);
        second->Timer1_Timer();
        QCOMPARE(env.messages.texts(), QStringList{LockedText});
        QCOMPARE(env.messages.requests[0].choices,
                 (QStringList{u"Открыть только для чтения"_s, u"Отмена"_s}));
        QVERIFY(!first.readOnly());

        if (answer == ui::Answer::First) {
            QVERIFY(second->readOnly());
            QCOMPARE(second->BaseName, base);
            QVERIFY(second->windowTitle().endsWith(u"только для чтения"_s));
            for (QAction* a :
                 {second->mnuDataBaseSave, second->mnuDataBaseSaveAs, second->mnuQuestNew,
                  second->mnuQuestDel, second->mnuEditReplace, second->mnuEditPasteQuestion})
                QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
            for (QPushButton* b : {second->cmdNewQuest, second->cmdDelQuest, second->cmdEditQuest})
                QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
            QVERIFY(second->Combo1->isEnabled()); // reading goes on
            // Nor do the commands the side windows ask for change it.
            const std::size_t opened = env.dialogs.openings.size();
            const int messages = env.messages.count();
            for (ui::HostCommand c : {ui::HostCommand::Delete, ui::HostCommand::Edit,
                                      ui::HostCommand::Information, ui::HostCommand::Undo})
                second->runCommand(c);
            check::Replacement replaced;
            replaced.number = 1;
            replaced.fields = {u"Заменённый вопрос"_s, u"а"_s, u"б"_s, u"в"_s, u"г"_s};
            replaced.count = 1;
            replaced.changed = 1;
            QVERIFY(!second->storeReplacements({replaced}, u"Замена"_s));
            QVERIFY(secondStore.QuestText[1] != replaced.fields[0]);
            // Nor a paste, its key coming before the tick that disables it.
            auto* rows = new QMimeData;
            rows->setText(u"Вставленный вопрос\tа\tб\tв\tг"_s);
            QApplication::clipboard()->setMimeData(rows);
            second->mnuEditPasteQuestion_Click();
            QVERIFY(!second->EditBase);
            QCOMPARE(secondStore.count(), 3);
            QCOMPARE(env.dialogs.openings.size(), opened);
            QCOMPARE(env.messages.count(), messages);
            // Even a save asked for directly writes nothing.
            const QByteArray before = readFileBytes(base);
            second->EditBase = true;
            second->mnuDataBaseSave_Click();
            QCOMPARE(readFileBytes(base), before);
            second->EditBase = false;
        } else {
            QVERIFY(second->BaseName.isEmpty());
            QVERIFY(!second->readOnly());
        }

        // Once the first editor has ended, the base is free.
        env.form.reset();
        env.messages.clear();
        second->openFile(base);
        second->Timer1_Timer();
        QCOMPARE(env.messages.count(), 0);
        QVERIFY(!second->readOnly());
        QVERIFY(!second->windowTitle().contains(u"только для чтения"_s));
    }

    // The recovery folder's file system refuses the copy (a full disk does the
    // same): one message, and editing and saving go on.
    void copyThatCannotBeWrittenIsToldOnce()
    {
        Env env;
        const QString base = sampleBase(u"base.qb0"_s, 2000);
        ui::Form1& f = env.openOn(base);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 32 * 1024; // far below the copy of 2000 questions
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        addQuestion(f);
        QTRY_COMPARE_WITH_TIMEOUT(env.messages.count(), 1, 8000);
        QVERIFY(env.messages.texts().first().contains(u"записать не удалось"_s));
        addQuestion(f, u"Сколько ног у паука? Восемь"_s);
        QTest::qWait(ui::BaseGuard::CopyDelayMs + 1500);
        QCOMPARE(env.messages.count(), 1);
        QVERIFY(f.EditBase);
        QVERIFY(copiesOf(f).isEmpty());
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, oldHandler);
        f.mnuDataBaseSave_Click();
        QCOMPARE(env.messages.count(), 1);
        QVERIFY(questionsIn(base).contains(AddedQuestion));
    }

    // A real editor process killed with SIGKILL after a change; the next start
    // with the same settings and data folder brings the change back.
    void killedEditorIsRecovered()
    {
        Env env;
        const QString base = sampleBase(u"base.qb0"_s, 3);
        const QByteArray before = readFileBytes(base);
        QProcess editor;
        editor.setProgram(QCoreApplication::applicationFilePath());
        editor.setArguments({u"--editor"_s, env.settings.iniPath(), base});
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start();
        QVERIFY(editor.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!RecoveryStore(RecoveryStore::standardFolder()).copies().isEmpty(),
                                 20000);
        editor.kill(); // SIGKILL
        QVERIFY(editor.waitForFinished());
        QCOMPARE(editor.exitStatus(), QProcess::CrashExit);

        env.messages.answerNext(ui::Answer::Yes);
        ui::Form1& f = env.start();
        QCOMPARE(env.messages.count(), 1);
        QVERIFY(env.messages.texts().first().startsWith(
            u"Редактор был закрыт, не сохранив изменения базы «base.qb0» ("_s));
        QCOMPARE(f.BaseName, base);
        QVERIFY(f.EditBase);
        QVERIFY(holdsQuestion(f.store(), AddedQuestion));
        QCOMPARE(readFileBytes(base), before);
    }

private:
    // Window A edits `base` and its copy is written; A then ends in a way that
    // leaves the copy behind, as a crash would.
    void leaveCrashCopy(Env& env, const QString& base)
    {
        ui::Form1& a = env.openOn(base);
        addQuestion(a);
        QTRY_COMPARE_WITH_TIMEOUT(copiesOf(a).size(), 1, 8000);
        const RecoveryCopy copy = copiesOf(a).first();
        const QByteArray bytes = readFileBytes(copy.file);
        env.form.reset();
        env.messages.clear();
        QVERIFY(writeRawFile(copy.file, bytes));
    }
};

// The editor of killedEditorIsRecovered: opens the base, adds the question and
// runs until it is killed.
static int runEditor(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SettingsStore settings(QString::fromLocal8Bit(argv[2]));
    keys::write(settings, keys::TimeSave, u"0"_s);
    QuestionStore store;
    FakeClock clock;
    ui::Form1 window(store, settings, clock);
    window.startUp(QString::fromLocal8Bit(argv[3]));
    window.show();
    addQuestion(window);
    return QApplication::exec();
}

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArrayView(argv[1]) == "--editor")
        return runEditor(argc, argv);
    prepareUiTest();
    // Three hours east of UTC: a time shown in UTC is seen to be wrong.
    qputenv("TZ", "MSK-3");
    QApplication app(argc, argv);
    TestForm1Recovery tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_form1_recovery.moc"
