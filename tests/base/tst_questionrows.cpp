// Questions on the clipboard: the program's own type and the tab-separated
// rows spreadsheets copy, both ways, and what is refused.

#include "base/QuestionRows.h"
#include "base/TextCodec.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace qb;

namespace {

// Checks the conversion of question rows to and from clipboard text and the program's own data
// form, along with the errors for input that is refused. Parsed rows are flattened into one
// string, cells by a bar and rows by a slash, so that a data row can state its expected result as
// plain text. Both parsers return an optional and fill an error string on failure. The round-trip
// test feeds each writer's output straight into the matching parser.
QString joined(const QList<QuestionRow>& rows)
{
    QStringList out;
    for (const QuestionRow& row : rows)
        out << QStringList(row.begin(), row.end()).join(u'|');
    return out.join(u" / "_s);
}

// Cells that hold the separators of the text form themselves: quotes at the start and inside, a
// line break, a tab and a CR LF pair. A writer that failed to quote one of them would split the
// cell or the row on the way back.
const QList<QuestionRow> Awkward{
    {u"Кто сказал: \"Поехали!\"?"_s, u"Гагарин"_s, u"Титов"_s, u"Леонов"_s, u"Королёв"_s},
    {u"Две строки:\nпервая\tи вторая"_s, u"\"в кавычках\""_s, u""_s, u"a\r\nb"_s, u"1599"_s},
};

} // namespace

class TestQuestionRows : public QObject
{
    Q_OBJECT

private slots:
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rows"); // cells by "|", rows by " / "; "!" and the error
        QTest::newRow("one row") << u"Вопрос?\tда\tнет\tмимо\tвряд ли"_s
                                 << u"Вопрос?|да|нет|мимо|вряд ли"_s;
        QTest::newRow("two rows, CR LF, a line at the end")
            << u"В1\tа\tб\tв\tг\r\nВ2\tд\tе\tж\tз\r\n"_s << u"В1|а|б|в|г / В2|д|е|ж|з"_s;
        // The mark and the blank lines yield no rows of their own; otherwise each would be refused
        // for its number of cells.
        QTest::newRow("empty lines and a byte order mark")
            << u"\uFEFF\nВ1\tа\tб\tв\tг\n\n\nВ2\tд\tе\tж\tз"_s << u"В1|а|б|в|г / В2|д|е|ж|з"_s;
        QTest::newRow("quoted cells")
            << u"\"Строка\nвторая\"\t\"с \"\"кавычками\"\"\"\t\"таб\tвнутри\"\t\t\"\""_s
            << u"Строка\nвторая|с \"кавычками\"|таб\tвнутри||"_s;
        QTest::newRow("a quote inside a cell is a letter")
            << u"Фильм 12\" и 7\"\tа\tб\tв\tг"_s << u"Фильм 12\" и 7\"|а|б|в|г"_s;
        // Four tabs separate five cells, so this is a full row of empty cells and not a blank line
        // to skip.
        QTest::newRow("empty cells count") << u"\t\t\t\t"_s << u"||||"_s;
        QTest::newRow("nothing") << QString() << QString();
        QTest::newRow("four cells")
            << u"В1\tа\tб\tв\tг\nВ2\tа\tб\tв"_s
            << u"!строка 2: нужно пять ячеек (вопрос, верный ответ и три других), а их 4"_s;
        QTest::newRow("six cells, the row after a quoted line break")
            << u"\"В\n1\"\tа\tб\tв\tг\nВ2\tа\tб\tв\tг\tд"_s
            << u"!строка 3: нужно пять ячеек (вопрос, верный ответ и три других), а их 6"_s;
        QTest::newRow("a quote left open")
            << u"В1\t\"а\tб\tв\tг\n"_s << u"!строка 1: кавычка не закрыта"_s;
        // One character over the limit, in the first cell; the other four are ordinary, so length
        // alone causes the refusal.
        QTest::newRow("a cell longer than a base keeps")
            << QString(MaxTextLength + 1, u'я') + u"\tа\tб\tв\tг"_s
            << u"!строка 1: текст длиннее 32767 символов"_s;
    }
    void fromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, rows);
        QString error;
        const auto got = questionRowsFromText(text, error);
        // Success and failure share one column: a failure shows as an exclamation mark and the
        // message. Text with no rows gives an empty list, which is not an error.
        QCOMPARE(got ? joined(*got) : u'!' + error, rows);
    }

    void bothFormsGiveTheRowsBack()
    {
        QString error;
        const auto text = questionRowsFromText(questionRowsText(Awkward), error);
        QVERIFY2(text, qPrintable(error));
        QCOMPARE(joined(*text), joined(Awkward));
        const auto data = questionRowsFromData(questionRowsData(Awkward), error);
        QVERIFY2(data, qPrintable(error));
        QCOMPARE(joined(*data), joined(Awkward));
        // Plain cells stay plain, as a spreadsheet shows them.
        QCOMPARE(questionRowsText({Awkward[0]}),
                 u"Кто сказал: \"Поехали!\"?\tГагарин\tТитов\tЛеонов\tКоролёв\n"_s);
    }

    void damagedDataIsRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");
        QTest::newRow("no JSON") << QByteArray("[[\"a\"")
                                 << u"вопросы в буфере обмена повреждены"_s;
        QTest::newRow("no list") << QByteArray("{\"a\": 1}")
                                 << u"вопросы в буфере обмена повреждены"_s;
        QTest::newRow("a number cell")
            << QByteArray("[[\"a\",\"b\",\"c\",\"d\",5]]") << u"строка 1: ячейка не текст"_s;
        // One bad row refuses the whole data, even though the row before it is complete.
        QTest::newRow("three cells")
            << QByteArray("[[\"a\",\"b\",\"c\",\"d\",\"e\"],[\"a\",\"b\",\"c\"]]")
            << u"строка 2: нужно пять ячеек (вопрос, верный ответ и три других), а их 3"_s;
    }
    void damagedDataIsRefused()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        QString got;
        // The result must be empty as well as the message right, so a caller cannot receive part
        // of the rows.
        QVERIFY(!questionRowsFromData(data, got));
        QCOMPARE(got, error);
    }
};

QTEST_GUILESS_MAIN(TestQuestionRows)
#include "tst_questionrows.moc"
