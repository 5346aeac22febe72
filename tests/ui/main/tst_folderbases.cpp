// The other bases of the open base's folder in the main window's find window:
// "Во всех базах папки" lists their questions after the open base's, and
// choosing one opens that base (asking first) and chooses the question.

#include "UiTestSupport.h"

#include "check/Collection.h"
#include "ui/main/Form1.h"
#include "ui/side/CheckWindow.h"
#include "ui/side/FindWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

FixtureQuestion question(const QString& text)
{
    return {text, {u"да"_s, u"нет"_s, u"может быть"_s, u"не знаю"_s}};
}

} // namespace

class TestFolderBases : public QObject, public OpenBaseFixture
{
    Q_OBJECT

    QString m_other;

    // The open base: 1 and 2, 2 about Magadan; b.qb1 beside it: 3 about
    // Magadan, 4 and 5 about cats, 6 the open base's 1 again; c.qb2 none;
    // d.qb3 unreadable.
    void openFixture()
    {
        const QDir folder = QFileInfo(form().BaseName).dir();
        m_other = folder.filePath(u"b.qb1"_s);
        QCOMPARE(
            writeBase(m_other,
                      {question(u"Самая длинная река?"_s), question(u"Кто сказал «Поехали!»?"_s),
                       question(u"Когда основан Магадан?"_s), question(u"Кот и котята"_s),
                       question(u"Кота в мешке"_s), question(u"Сколько ног у паука"_s)}),
            QString());
        QCOMPARE(writeBase(folder.filePath(u"c.qb2"_s), {question(u"Столица Франции?"_s)}),
                 QString());
        QVERIFY(writeRawFile(folder.filePath(u"d.qb3"_s),
                             "Section Questions\r\n    \x01\xC8\xC8\r\nEnd Section\r\n"));
        putQuestion(store(), 1, u"Сколько ног у паука?"_s, u"8"_s, u"6"_s, u"10"_s, u"4"_s);
        putQuestion(store(), 2, u"Магадан стоит на берегу какого моря?"_s, u"Охотского"_s,
                    u"Японского"_s, u"Белого"_s, u"Карского"_s);
        form().ReloadCombo();
        form().Timer1_Timer();
        check::Collection& collection = form().baseWatch().collection();
        QVERIFY(QTest::qWaitFor([&] { return collection.settled(); }, 10000));
        QCOMPARE(int(collection.bases().size()), 3);
    }
    FindWindow& findAcross(const QString& typed)
    {
        form().mnuEditFind->trigger();
        FindWindow& w = *form().findWindow();
        w.chkAllBases->setChecked(true);
        typeText(w.txtFind, typed);
        return w;
    }

private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    void listsTheOtherBasesAfterTheOpenOne()
    {
        openFixture();
        FindWindow& w = findAcross(u"магадан"_s);
        QCOMPARE(rowTexts(w.lstFound), (QStringList{u"№2  Магадан стоит на берегу какого моря?"_s,
                                                    u"b.qb1 №3  Когда основан Магадан?"_s}));
        QCOMPARE(w.lblCount->text(), u"Найдено: 1; в других базах: 1"_s);
        w.chkAllBases->setChecked(false);
        QCOMPARE(rowTexts(w.lstFound), QStringList{u"№2  Магадан стоит на берегу какого моря?"_s});
        QCOMPARE(w.lblCount->text(), u"Найдено: 1"_s);
    }

    // As the needle grows or shrinks key by key the other bases' entries are
    // those a search of the whole needle finds, whole words included.
    void typingFollowsTheNeedle_data()
    {
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("erased"); // Backspaces after it
        QTest::addColumn<QStringList>("rows");
        const QString kittens = u"b.qb1 №4  Кот и котята"_s, bag = u"b.qb1 №5  Кота в мешке"_s;
        QTest::newRow("a word grows") << false << u"кота"_s << 0 << QStringList{bag};
        QTest::newRow("a whole word grows into another")
            << true << u"кота"_s << 0 << QStringList{bag};
        QTest::newRow("a whole word") << true << u"кот"_s << 0 << QStringList{kittens};
        QTest::newRow("a word's end taken back")
            << false << u"кот "_s << 1 << QStringList{kittens, bag};
        QTest::newRow("two words, in any order")
            << false << u"котята кот"_s << 0 << QStringList{kittens};
    }
    void typingFollowsTheNeedle()
    {
        QFETCH(bool, wholeWord);
        QFETCH(QString, typed);
        QFETCH(int, erased);
        QFETCH(QStringList, rows);
        openFixture();
        form().mnuEditFind->trigger();
        FindWindow& w = *form().findWindow();
        w.chkAllBases->setChecked(true);
        w.chkWholeWord->setChecked(wholeWord);
        typeText(w.txtFind, typed);
        for (int i = 0; i < erased; ++i)
            QTest::keyClick(w.txtFind, Qt::Key_Backspace);
        QCOMPARE(rowTexts(w.lstFound), rows);
    }

    // "Все базы папки": the other bases checked after the open one, repeats
    // across them named with their base, an unreadable one named once.
    void checkTheFolder()
    {
        openFixture();
        form().mnuEditCheck->trigger();
        CheckWindow& w = *form().checkWindow();
        const QStringList alone = rowTexts(w.lstFindings);
        w.chkAllBases->setChecked(true);
        QCOMPARE(alone, QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(
            rowTexts(w.lstFindings),
            (QStringList{u"№1: вопрос повторяется: b.qb1 №6"_s, u"b.qb1 №6: повторяет №1"_s,
                         u"d.qb3: не читается: Переполнение (№6)."_s}),
            10000);
        // A base of the folder changed by another program is checked again.
        QCOMPARE(writeBase(m_other, {question(u"Сколько ног у паука?"_s)}), QString());
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts(w.lstFindings).value(1), u"b.qb1 №1: повторяет №1"_s,
                                  10000);
        w.chkAllBases->setChecked(false);
        QTRY_COMPARE(rowTexts(w.lstFindings), alone);
    }

    // With spelling on, another base's unknown words are listed with its
    // name, looked at again when its file changes or the user's words do.
    void checkTheFolderSpelling()
    {
        openFixture();
        QCOMPARE(writeBase(m_other, {question(u"Сколько молока даёт карова?"_s)}), QString());
        form().mnuEditCheck->trigger();
        CheckWindow& w = *form().checkWindow();
        w.chkAllBases->setChecked(true);
        const auto entryOf = [&w](const QString& word) {
            const QStringList rows = rowTexts(w.lstFindings);
            for (int row = 0; row < rows.size(); ++row)
                if (rows[row].startsWith(u"b.qb1 №1: неизвестное слово «"_s + word + u'»'))
                    return row;
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(entryOf(u"карова"_s) >= 0, 10000);
        QCOMPARE(entryOf(u"малако"_s), -1);

        QCOMPARE(writeBase(m_other, {question(u"Пьёт ли карова малако?"_s)}), QString());
        QTRY_VERIFY_WITH_TIMEOUT(entryOf(u"малако"_s) >= 0 && entryOf(u"карова"_s) >= 0, 10000);

        // Its menu corrects nothing here: the question is in another base.
        const QModelIndex typo = w.lstFindings->model()->index(entryOf(u"малако"_s), 0);
        w.lstFindings->setCurrentIndex(typo);
        w.lstFindings->scrollTo(typo);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const std::unique_ptr<QMenu> menu(
            w.createContextMenu(w.lstFindings->visualRect(typo).center()));
        QVERIFY(menu);
        QCOMPARE(menuTexts(*menu), (QStringList{u"Пропустить везде"_s, u"Добавить в словарь"_s}));
        menuAction(*menu, u"Добавить в словарь"_s)->trigger();
        QCOMPARE(entryOf(u"малако"_s), -1);
        // Checked again, the base's words are looked at anew and it stays known.
        w.cmdRefresh->click();
        QCOMPARE(entryOf(u"малако"_s), -1);
        QTRY_VERIFY_WITH_TIMEOUT(entryOf(u"карова"_s) >= 0, 10000);
        QCOMPARE(entryOf(u"малако"_s), -1);

        messages().answerNext(Answer::Yes);
        w.lstFindings->setCurrentIndex(w.lstFindings->model()->index(entryOf(u"карова"_s), 0));
        QTest::keyClick(w.lstFindings, Qt::Key_Return);
        QCOMPARE(messages().texts(), QStringList{u"Вопрос №1 — в базе b.qb1. Открыть эту базу?"_s});
        QCOMPARE(form().BaseName, m_other);
        QCOMPARE(form().shownQuestion(), 1);
    }

    // A finding in another base is chosen as a find result there is.
    void checkFindingOpensItsBase()
    {
        openFixture();
        form().mnuEditCheck->trigger();
        CheckWindow& w = *form().checkWindow();
        w.chkAllBases->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(rowTexts(w.lstFindings).size(), 3, 10000);
        messages().answerNext(Answer::Yes);
        w.lstFindings->setCurrentIndex(w.lstFindings->model()->index(1, 0));
        QTest::keyClick(w.lstFindings, Qt::Key_Return);
        QCOMPARE(messages().texts(), QStringList{u"Вопрос №6 — в базе b.qb1. Открыть эту базу?"_s});
        QCOMPARE(form().BaseName, m_other);
        QCOMPARE(form().shownQuestion(), 6);
        // Checked from here now: the base left was never saved, so nothing repeats.
        QTRY_COMPARE(rowTexts(w.lstFindings),
                     QStringList{u"d.qb3: не читается: Переполнение (№6)."_s});
    }

    // A finding about another base as a whole asks in its own words, and a
    // "no" leaves the open base as it was.
    void checkFindingAboutABase()
    {
        openFixture();
        const QString before = form().BaseName;
        form().mnuEditCheck->trigger();
        CheckWindow& w = *form().checkWindow();
        w.chkAllBases->setChecked(true);
        const QString unreadable = u"d.qb3: не читается: Переполнение (№6)."_s;
        QTRY_VERIFY_WITH_TIMEOUT(rowTexts(w.lstFindings).contains(unreadable), 10000);
        messages().answerNext(Answer::No);
        const int row = int(rowTexts(w.lstFindings).indexOf(unreadable));
        w.lstFindings->setCurrentIndex(w.lstFindings->model()->index(row, 0));
        QTest::keyClick(w.lstFindings, Qt::Key_Return);
        QCOMPARE(messages().texts(), QStringList{u"Замечание — о базе d.qb3. Открыть эту базу?"_s});
        QCOMPARE(form().BaseName, before);
    }

    // Choosing an entry of another base asks to open it; the usual question
    // about unsaved changes follows; then the question is chosen there.
    void choosingOpensTheOtherBase_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("open"); // the answer to opening it
        QTest::addColumn<QStringList>("asked");
        const QString openIt = u"Вопрос №3 — в базе b.qb1. Открыть эту базу?"_s;
        QTest::newRow("no changes") << false << true << QStringList{openIt};
        QTest::newRow("changes, not saved")
            << true << true << QStringList{openIt, u"Сохранить изменения ?"_s};
        QTest::newRow("kept") << true << false << QStringList{openIt};
    }
    void choosingOpensTheOtherBase()
    {
        QFETCH(bool, edited);
        QFETCH(bool, open);
        QFETCH(QStringList, asked);
        openFixture();
        const QString before = form().BaseName;
        const int shown = form().shownQuestion();
        form().EditBase = edited;
        FindWindow& w = findAcross(u"магадан"_s);
        messages().answerNext(open ? Answer::Yes : Answer::No);
        messages().answerNext(Answer::No); // the changes are not saved
        w.lstFound->setCurrentIndex(w.lstFound->model()->index(1, 0));
        QTest::keyClick(w.lstFound, Qt::Key_Return);
        QCOMPARE(messages().texts(), asked);
        if (!open) {
            QCOMPARE(form().BaseName, before);
            QCOMPARE(form().shownQuestion(), shown);
            QCOMPARE(store().QuestText[2], u"Магадан стоит на берегу какого моря?"_s);
            return;
        }
        QCOMPARE(form().BaseName, m_other);
        QCOMPARE(form().shownQuestion(), 3);
        QCOMPARE(store().QuestText[3], u"Когда основан Магадан?"_s);
        // The list follows: the base open now first, the one left among the others.
        QTRY_COMPARE(rowTexts(w.lstFound), QStringList{u"№3  Когда основан Магадан?"_s});
        QCOMPARE(w.lstFound->currentIndex().row(), 0);
    }
};

QBE_UI_TEST_MAIN(TestFolderBases)
#include "tst_folderbases.moc"
