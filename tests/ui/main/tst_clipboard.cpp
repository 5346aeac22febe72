// Questions through the clipboard: "Копировать вопрос" puts the chosen one out
// in the program's own type and as a spreadsheet row, "Вставить вопрос" adds
// what it finds as new questions, one undo step for all of them.

#include "UiTestSupport.h"

#include "base/QuestionRows.h"
#include "ui/main/Form1.h"
#include "ui/side/BaseWatch.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QUndoStack>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// "number: text|a0|a1|a2|a3" of every held question.
QStringList held(const QuestionStore& store)
{
    QStringList out;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (store.isReady(n))
            out << QString::number(n) + u": "_s + store.QuestText[n] + u'|' +
                       QStringList(store.QuestVersions[n].begin(), store.QuestVersions[n].end())
                           .join(u'|');
    }
    return out;
}

void putText(const QString& text)
{
    auto* mime = new QMimeData;
    mime->setText(text);
    QApplication::clipboard()->setMimeData(mime);
}

} // namespace

class TestClipboard : public QObject, public OpenBaseFixture
{
    Q_OBJECT

    // 1, 2 and 4 held: pasted questions go to 3, then 5.
    void openFixture()
    {
        putQuestion(store(), 1, u"Самая длинная река?"_s, u"Нил"_s, u"Волга"_s, u"Дон"_s, u"Обь"_s);
        putQuestion(store(), 2, u"Кто сказал «Поехали!»?"_s, u"Гагарин"_s, u"Титов"_s, u"Леонов"_s,
                    u"Королёв"_s);
        putQuestion(store(), 4, u"Сколько ног у паука?"_s, u"8"_s, u"6"_s, u"10"_s, u"4"_s);
        form().ReloadCombo();
        form().Timer1_Timer();
    }
    void choose(int n)
    {
        form().chooseQuestion(n);
        form().Timer1_Timer();
    }

private slots:
    void initTestCase()
    {
        putText(u"x"_s);
        if (QApplication::clipboard()->text() != u"x"_s)
            QSKIP("no clipboard on this platform");
    }
    void init() { start(); }
    void cleanup() { stop(); }

    void copyGivesBothForms()
    {
        openFixture();
        choose(2);
        QVERIFY(form().mnuEditCopyQuestion->isEnabled());
        form().mnuEditCopyQuestion->trigger();
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        QVERIFY(mime);
        QCOMPARE(mime->text(), u"Кто сказал «Поехали!»?\tГагарин\tТитов\tЛеонов\tКоролёв\n"_s);
        QString error;
        const auto rows =
            questionRowsFromData(mime->data(QString::fromLatin1(QuestionRowsMime)), error);
        QVERIFY2(rows, qPrintable(error));
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->first()[4], u"Королёв"_s);
        QCOMPARE(messages().count(), 0);
    }

    // Copied in one base, pasted into another: a new question with the same
    // five texts, the correct answer still first; one undo takes it away.
    void pasteIntoAnotherBase()
    {
        openFixture();
        choose(2);
        form().mnuEditCopyQuestion->trigger();
        // The own type wins over the text beside it.
        auto* mime = new QMimeData;
        mime->setData(
            QString::fromLatin1(QuestionRowsMime),
            QApplication::clipboard()->mimeData()->data(QString::fromLatin1(QuestionRowsMime)));
        mime->setText(u"не\tэтот\tтекст\tа\tтот"_s);
        QApplication::clipboard()->setMimeData(mime);

        form().mnuDataBaseNew_Click();
        putQuestion(store(), 1, u"Год основания Магадана?"_s, u"1939"_s, u"1929"_s, u"1949"_s,
                    u"1959"_s);
        form().ReloadCombo();
        form().Timer1_Timer();
        const QStringList before = held(store());
        const int steps = form().undoStack().count();
        QVERIFY(form().mnuEditPasteQuestion->isEnabled());
        form().mnuEditPasteQuestion->trigger();
        QCOMPARE(held(store()),
                 before + QStringList{u"2: Кто сказал «Поехали!»?|Гагарин|Титов|Леонов|Королёв"_s});
        QCOMPARE(store().QuestText[0], u"2"_s);
        QVERIFY(form().EditBase);
        QCOMPARE(form().selectedNumber(), qint16(2));
        QCOMPARE(form().undoStack().count(), steps + 1);
        form().mnuEditUndo_Click();
        QCOMPARE(held(store()), before);
        QCOMPARE(store().QuestText[0], u"1"_s);
        QCOMPARE(messages().count(), 0);
    }

    // Two rows copied from a spreadsheet, one of them with a line break in a
    // cell: two questions in the free numbers, undone and redone as one.
    void pasteSpreadsheetRows()
    {
        openFixture();
        const QStringList before = held(store());
        putText(u"\"Река,\nчто течёт\"\tНил\tВолга\tДон\tОбь\r\n"
                u"Столица Франции?\tПариж\tЛион\tНицца\t\"Марсель\"\r\n"_s);
        form().mnuEditPasteQuestion->trigger();
        const QStringList after{before[0], before[1], u"3: Река,\nчто течёт|Нил|Волга|Дон|Обь"_s,
                                before[2], u"5: Столица Франции?|Париж|Лион|Ницца|Марсель"_s};
        QCOMPARE(held(store()), after);
        QCOMPARE(store().QuestText[0], u"5"_s);
        QCOMPARE(form().selectedNumber(), qint16(3));
        QCOMPARE(form().Combo1->count(), 5);
        // One step: the list is refilled, and the windows beside told, once,
        // not once a row.
        QSignalSpy told(&form().baseWatch(), &BaseWatch::changed);
        form().mnuEditUndo_Click();
        QCOMPARE(held(store()), before);
        QCOMPARE(form().Combo1->count(), 3);
        QCOMPARE(form().selectedNumber(), qint16(4));
        QCOMPARE(told.count(), 1);
        form().mnuEditRedo_Click();
        QCOMPARE(held(store()), after);
        QCOMPARE(form().selectedNumber(), qint16(5));
        QCOMPARE(told.count(), 2);
        QCOMPARE(messages().count(), 0);
    }

    // Nothing the base could take: a message, the base and its history as they were.
    void refusedPastes_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<int>("free"); // numbers left free in the base; -1: the fixture's
        QTest::addColumn<QString>("message");
        QTest::newRow("four cells")
            << u"Вопрос\tа\tб\tв\nВопрос\tа\tб\tв\tг"_s << -1
            << u"Вопросы не вставлены: строка 1: нужно пять ячеек (вопрос, верный ответ и три "
               u"других), а их 4."_s;
        QTest::newRow("a quote left open")
            << u"Вопрос\t\"а\tб\tв\tг"_s << -1
            << u"Вопросы не вставлены: строка 1: кавычка не закрыта."_s;
        QTest::newRow("only empty lines")
            << u"\n\r\n\n"_s << -1 << u"В буфере обмена нет вопросов."_s;
        QTest::newRow("more rows than free numbers")
            << u"В1\tа\tб\tв\tг\nВ2\tа\tб\tв\tг"_s << 1
            << u"Вопросы не вставлены: в базе есть место ещё для 1 из 2."_s;
    }
    void refusedPastes()
    {
        QFETCH(QString, clip);
        QFETCH(int, free);
        QFETCH(QString, message);
        openFixture();
        if (free >= 0) {
            for (int n = 1; n <= MaxQuest - free; ++n)
                putQuestion(store(), n, u"Вопрос "_s + QString::number(n), u"а"_s, u"б"_s, u"в"_s,
                            u"г"_s);
        }
        const QStringList before = held(store());
        const QString count = store().QuestText[0];
        const int steps = form().undoStack().count();
        const bool edited = form().EditBase;
        putText(clip);
        form().mnuEditPasteQuestion->trigger();
        QCOMPARE(messages().texts(), QStringList{message});
        QCOMPARE(held(store()), before);
        QCOMPARE(store().QuestText[0], count);
        QCOMPARE(form().undoStack().count(), steps);
        QCOMPARE(form().EditBase, edited);
    }

    void nothingWithoutABase()
    {
        form().mnuDataBaseClose_Click();
        form().Timer1_Timer();
        QVERIFY(!form().mnuEditPasteQuestion->isEnabled());
        QVERIFY(!form().mnuEditCopyQuestion->isEnabled());
        putText(u"В1\tа\tб\tв\tг"_s);
        form().mnuEditPasteQuestion_Click();
        QCOMPARE(held(store()), QStringList());
        QCOMPARE(messages().count(), 0);
    }
};

QBE_UI_TEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
