// CSV and TSV: the reader on the RFC 4180 cases, the writer, and qbtool export
// and import as users run them.

#include "base/TextCodec.h"
#include "tools/BaseCsv.h"
#include "tools/BaseCsvParse.h"
#include "tools/BaseIo.h"
#include "tools/ToolRun.h"

#include <QBuffer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::tool;
using namespace qb::test;

using Rows = QList<QStringList>;

namespace {

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// The rows the reader passes on, as texts, with their numbers.
struct ReadRows : csv::RowSink
{
    // The reader is given the same object as sink and, through `format`, as the place for what it
    // detected, so one ReadRows holds the whole outcome of a read. A fresh one is needed for each
    // table, because row() only appends.
    Rows rows;
    QList<int> numbers;
    SheetFormat format;

    // Fields are turned into text here, one by one, through the chunk they were found in; the sink
    // keeps the decoded strings and not the raw row. It returns true for each row and leaves the
    // error argument alone, so a refusal in these tests comes from the reader and not from the
    // sink.
    bool row(csv::RawChunk& chunk, const csv::RawRow& row, int number, QString&) override
    {
        QStringList texts;
        for (int i = 0; i < row.fields; ++i)
            texts.append(chunk.text(row, i));
        rows.append(texts);
        numbers.append(number);
        return true;
    }
};

// Reads `bytes` as an import reads its table; false with `error` set when refused.
bool readRows(const QByteArray& bytes, char preferred, ReadRows& table, QString& error)
{
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    return csv::readTable(input, preferred, table, table.format, error) == SheetRead::Ok;
}

// Realistic questions in UTF-8, for the tables read in the wrong character set.
QByteArray misreadTable()
{
    // The bytes themselves are sound UTF-8: three rows of five fields. Callers damage them by
    // decoding with another character set and encoding the result again, or use them as they are
    // for ordinary Russian rows that add three questions.
    return utf8(u"Какая река самая длинная в Европе?,Волга,Дунай,Урал,Днепр\r\n"
                u"Кто написал «Войну и мир»?,Лев Толстой,Фёдор Достоевский,Антон Чехов,Иван "
                u"Бунин\r\n"
                u"Сколько планет в Солнечной системе?,8,9,7,10\r\n"_s);
}

} // namespace

// Qt Test runs the private slots in the order they are declared; for a slot with a matching _data
// slot it fills the table first and then calls the test once for each row. The first group calls
// the reader and the writer directly on bytes in memory, and the second runs qbtool on files and
// checks its exit code, its stderr and the base it leaves. A new case is usually just a new row in
// a _data slot.
class TestCsv : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void readErrors_data();
    void readErrors();
    void readLargeTable_data();
    void readLargeTable();
    void writeQuotesWhatNeedsIt_data();
    void writeQuotesWhatNeedsIt();
    void writeThenRead_data();
    void writeThenRead();
    void questionRowErrors_data();
    void questionRowErrors();
    void questionsStopReadingPastTheLimit();
    void delimiterTie_data();
    void delimiterTie();

    void roundTrip_data();
    void roundTrip();
    void importInformation();
    void importBadInputWritesNothing_data();
    void importBadInputWritesNothing();
    void importWarnsAboutLostCharacters();
    void importNotes_data();
    void importNotes();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // One directory serves the whole run and is removed with the object. Files stay there between
    // data rows and tests, so a test that checks that a file is absent needs a name no other test
    // writes.
    QTemporaryDir m_dir;
};

void TestCsv::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<int>>("numbers"); // row numbers as a spreadsheet shows them
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("encoding");
    const QString u8 = u"UTF-8"_s;

    QTest::newRow("CR LF rows") << QByteArray("a,b\r\nc,d\r\n")
                                << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}} << QList<int>{1, 2}
                                << u","_s << u8;
    QTest::newRow("last row without a line end")
        << QByteArray("a,b\r\nc,d") << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}} << QList<int>{1, 2}
        << u","_s << u8;
    QTest::newRow("LF rows") << QByteArray("a,b\nc,d\n") << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}}
                             << QList<int>{1, 2} << u","_s << u8;
    // Line breaks inside quotes belong to the field and don't advance the row number: the first
    // row covers three lines of text, yet x,y,z is row 2 and not row 4. The doubled quotes come
    // back as single ones.
    QTest::newRow("quoted delimiter, quote and line breaks")
        << QByteArray("\"a,b\",\"say \"\"hi\"\"\",\"one\r\ntwo\nthree\"\r\nx,y,z\r\n")
        << Rows{{u"a,b"_s, u"say \"hi\""_s, u"one\r\ntwo\nthree"_s}, {u"x"_s, u"y"_s, u"z"_s}}
        << QList<int>{1, 2} << u","_s << u8;
    // Two delimiters make three fields, and the quoted empty one reads the same as the bare ones.
    QTest::newRow("empty fields, quoted or not")
        << QByteArray(",\"\",\r\n") << Rows{{QString(), QString(), QString()}} << QList<int>{1}
        << u","_s << u8;
    QTest::newRow("spaces are kept")
        << QByteArray(" a , b \r\n") << Rows{{u" a "_s, u" b "_s}} << QList<int>{1} << u","_s << u8;
    // The lines without fields don't reach the sink but still take a number: a,b is row 1, the CR
    // LF line is 2, the LF line is 3, so c,d is row 4.
    QTest::newRow("empty lines are rows without fields")
        << QByteArray("a,b\r\n\r\n\nc,d\r\n") << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}}
        << QList<int>{1, 4} << u","_s << u8;
    // The reader is told to prefer a comma here and must still choose the semicolon. Commas would
    // split the rows into two fields and one, semicolons into five and five.
    QTest::newRow("semicolons, commas inside")
        << utf8(u"Вопрос, с запятой;а;б;в;г\r\nВторой;а;б;в;г\r\n"_s)
        << Rows{{u"Вопрос, с запятой"_s, u"а"_s, u"б"_s, u"в"_s, u"г"_s},
                {u"Второй"_s, u"а"_s, u"б"_s, u"в"_s, u"г"_s}}
        << QList<int>{1, 2} << u";"_s << u8;
    QTest::newRow("tabs") << QByteArray("q\ta\tb\tc\td\r\n")
                          << Rows{{u"q"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s}} << QList<int>{1}
                          << u"\t"_s << u8;
    // The BOM must be gone from the first field, or it would compare unequal to the plain word.
    QTest::newRow("UTF-8 with a BOM") << QByteArray("\xEF\xBB\xBF") + utf8(u"Ёж,да\r\n"_s)
                                      << Rows{{u"Ёж"_s, u"да"_s}} << QList<int>{1} << u","_s << u8;
    QTest::newRow("Windows-1251")
        << TextCodec::toCp1251(u"Столица России?;Москва;Рим;Париж;Берлин\r\n"_s)
        << Rows{{u"Столица России?"_s, u"Москва"_s, u"Рим"_s, u"Париж"_s, u"Берлин"_s}}
        << QList<int>{1} << u";"_s << u"windows-1251"_s;
    // The first row is pure ASCII and fits both encodings, so the choice can't be made from it;
    // the second row is the first to tell them apart.
    QTest::newRow("ASCII rows, then Windows-1251")
        << QByteArray("q;a\r\n") + TextCodec::toCp1251(u"Ёж;ёлка\r\n"_s)
        << Rows{{u"q"_s, u"a"_s}, {u"Ёж"_s, u"ёлка"_s}} << QList<int>{1, 2} << u";"_s
        << u"windows-1251"_s;
}

void TestCsv::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, rows);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, delimiter);
    QFETCH(QString, encoding);
    ReadRows sheet;
    QString error;
    // A comma is preferred for each case, so the semicolon and tab rows also prove that detection
    // overrides the preference.
    QVERIFY2(readRows(bytes, ',', sheet, error), qPrintable(error));
    QCOMPARE(sheet.rows, rows);
    QCOMPARE(sheet.numbers, numbers);
    QCOMPARE(QString(QLatin1Char(sheet.format.delimiter)), delimiter);
    QCOMPARE(sheet.format.encoding, encoding);
}

void TestCsv::readErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // The quote opens in row 2 and swallows the rest of the input. The message must name the row
    // where it was opened.
    QTest::newRow("unterminated quote") << QByteArray("a,b,c,d,e\r\nf,\"g,h,i,j\r\n")
                                        << u"строка 2: незакрытая или лишняя кавычка"_s;
    // The empty line counts here too: the fault stands after a,b,c,d,e and one empty line, so it
    // is in row 3.
    QTest::newRow("text after a closing quote") << QByteArray("a,b,c,d,e\r\n\r\nf,\"g\"x,h,i,j\r\n")
                                                << u"строка 3: незакрытая или лишняя кавычка"_s;
    // The literal is split after the BOM because a hex escape takes as many hex digits as follow,
    // and the `a` would become part of \xBF. In row 2, \xD0 opens a two-byte character but a comma
    // follows it.
    QTest::newRow("broken UTF-8 after a BOM") << QByteArray("\xEF\xBB\xBF"
                                                            "a,b\r\n\xD0,c\r\n")
                                              << u"строка 2: текст не в кодировке UTF-8"_s;
    // \x41 is a plain letter and can't continue the character that \xD0 opens. The rows before it
    // already hold Russian text in UTF-8, so the third row must be refused and not taken as a
    // reason to read the table as Windows-1251.
    QTest::newRow("mostly UTF-8, one broken sequence")
        << utf8(u"Вопрос,Ответ\r\nещё,один\r\n"_s) + QByteArray("\xD0\x41,b\r\n")
        << u"строка 3: текст не в кодировке UTF-8"_s;
    // More Windows-1251 letters than UTF-8 ones: no count of the bytes of the
    // whole file may decide for every row.
    const QByteArray utf8Row = utf8(u"Столица?,Москва\r\n"_s);
    const QByteArray cp1251Row = TextCodec::toCp1251(u"Самая длинная река Европы?,Волга\r\n"_s);
    QTest::newRow("UTF-8 rows, then Windows-1251 rows")
        << QByteArray("q,a\r\n") + utf8Row + cp1251Row + cp1251Row
        << u"строка 3: текст не в кодировке UTF-8"_s;
    // Two Windows-1251 rows have settled the encoding before row 3 turns out to be UTF-8. The
    // message names both the row that disagrees and row 1, which settled it.
    QTest::newRow("Windows-1251 rows, then UTF-8 rows")
        << cp1251Row + cp1251Row + utf8Row
        << u"строка 3: текст в кодировке UTF-8, а строка 1 — в "
           u"Windows-1251"_s;
    const QString utf16Text = u"Вопрос,а,б,в,г\r\n"_s;
    // utf16() gives code units in the byte order of the machine, so these bytes are little-endian
    // on a little-endian host. The size is in code units, hence the doubling.
    const QByteArray le(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    // The copy shares its data with `le` until the first write through be[i] detaches it, so
    // swapping the bytes of each pair leaves `le` as it was.
    QByteArray be = le;
    for (qsizetype i = 0; i + 1 < be.size(); i += 2)
        std::swap(be[i], be[i + 1]);
    const QString utf16 = u"таблица в кодировке UTF-16; сохраните её в UTF-8 или Windows-1251"_s;
    QTest::newRow("UTF-16 with a BOM") << QByteArray("\xFF\xFE") + le << utf16;
    QTest::newRow("UTF-16 big-endian with a BOM") << QByteArray("\xFE\xFF") + be << utf16;
    // The length has to be given, since the text is full of zero bytes and would otherwise end
    // after `q`: 11 characters of two bytes make 22.
    QTest::newRow("UTF-16 without a BOM")
        << QByteArray("q\0,\0a\0,\0b\0,\0c\0,\0d\0\r\0\n\0", 22) << utf16;
}

void TestCsv::readErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    ReadRows sheet;
    QString message;
    QVERIFY(!readRows(bytes, ',', sheet, message));
    // The whole message is compared, so its wording and row number are fixed by these tests.
    QCOMPARE(message, error);
}

// Tables of several megabytes are read in blocks and pieces at once: rows,
// their numbers and the row a fault is named by are as in a small table,
// wherever the rows fall.
void TestCsv::readLargeTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("error"); // empty: read
    Rows rows;
    constexpr int Count = 60000;
    // 120 Cyrillic letters take 240 bytes in UTF-8, which is what brings 60000 rows past the size
    // checked below.
    const QString longAnswer(120, u'ж');
    for (int i = 1; i <= Count; ++i) {
        const QString n = QString::number(i);
        // The comma in the question makes the writer quote it, and the searches below rely on that
        // opening quote. Each 7th row has a line break inside a field, so a cut at any line end
        // could fall within a row; each 3rd has a field of two quote characters, written as six.
        rows.append({u"Вопрос "_s + n + u", с запятой? Какой город стоит на Неве?"_s,
                     i % 7 == 0 ? u"две\r\nстроки \"в кавычках\""_s : u"ответ"_s,
                     i % 3 == 0 ? u"\"\""_s : n, longAnswer, u"ё"_s});
    }
    const QByteArray table = writeSheet(rows, ',');
    QVERIFY(table.size() > (18 << 20)); // more than one block
    QTest::newRow("60000 rows, quoted line breaks and quotes") << table << Count << QString();

    // Each fault in a row far into the table, in a later block.
    const QByteArray rowEnd = "\r\n";
    // This is the position of the opening quote of row 55555, so an insertion here lands before
    // the field and one at `at` + 1 lands inside it. The check after it makes sure the row lies
    // deep enough in the table for the cases to mean what they say.
    const qsizetype at = table.indexOf(utf8(u"\"Вопрос 55555,"_s));
    QVERIFY(at > (17 << 20));
    QByteArray quote = table;
    quote.insert(at, "x"); // x"Вопрос…": a quote inside an unquoted field
    QTest::newRow("a stray quote in row 55555")
        << quote << 0 << u"строка 55555: незакрытая или лишняя кавычка"_s;
    QByteArray foreign = table;
    // The bytes go in after the opening quote, so the quoting stays correct and the encoding is
    // the one thing wrong with the row.
    foreign.insert(at + 1, TextCodec::toCp1251(u"Ещё "_s));
    QTest::newRow("Windows-1251 in row 55555")
        << foreign << 0 << u"строка 55555: текст не в кодировке UTF-8"_s;
    // Pieces are parsed side by side: of two faults, the one in the earlier row
    // is named, whichever piece is done first.
    QByteArray twoFaults = quote;
    // Built from `quote`, so the later fault is already in place. Row 100 is far enough from row
    // 55555 for the two to be parsed apart.
    const qsizetype early = twoFaults.indexOf(utf8(u"\"Вопрос 100,"_s));
    QVERIFY(early > 0);
    twoFaults.insert(early, "x");
    QTest::newRow("stray quotes in rows 100 and 55555")
        << twoFaults << 0 << u"строка 100: незакрытая или лишняя кавычка"_s;
    QTest::newRow("an unclosed quote in the last row")
        << table + "\"open,a,b,c,d\r\n"
        << 0 << u"строка 60001: незакрытая или лишняя кавычка"_s;

    // A row, and a field, longer than any base holds; line breaks in quotes.
    QByteArray field(1 << 20, 'x');
    for (qsizetype i = 100; i < field.size(); i += 1000)
        field[i] = '\n';
    QByteArray longRow = "q";
    for (int i = 0; i < 34; ++i) // more than two blocks
        longRow += ",\"" + field + '"';
    QTest::newRow("a row over 16 MB") << "a,b,c,d,e\r\n" + longRow + "\r\nq,a,b,c,d\r\n"
                                      << 0 << u"строка 2: строка таблицы длиннее 16 МБ"_s;
    // About 2 MB in one field keeps the row well under 16 MB, so here the field limit is the one
    // reached.
    QTest::newRow("a field of 2 MB") << "a,b,c,d,e\r\nq,\"" + field + field + "\",b,c,d\r\n"
                                     << 0 << u"строка 2: поле длиннее 1 МБ"_s;

    // No LF at all: the whole table is one piece.
    QByteArray crOnly;
    for (int i = 0; i < 500000; ++i)
        crOnly += "q,a,b,c,d\r";
    QTest::newRow("500000 rows ended by CR alone") << crOnly << 500000 << QString();
    // Past one block, where the table is cut into pieces at its line ends.
    QByteArray longCrOnly;
    // A row takes 615 bytes in UTF-8: 25 up to the first comma, 580 for the letters and 10 for the
    // rest. 30000 of them make 18450000 bytes, just past the 17 MB checked below.
    const QByteArray longRow600 = utf8(u"Вопрос о реке,"_s + QString(290, u'ж') + u",б,в,г\r"_s);
    for (int i = 0; i < 30000; ++i)
        longCrOnly += longRow600;
    QVERIFY(longCrOnly.size() > (17 << 20));
    // The short row added at the end makes it 30001 and lets the test check the last row against
    // the same five fields as in the other CR table.
    QTest::newRow("30000 long rows ended by CR alone")
        << longCrOnly + "q,a,b,c,d\r" << 30001 << QString();
}

void TestCsv::readLargeTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(QString, error);
    ReadRows sheet;
    QString message;
    QCOMPARE(readRows(bytes, ',', sheet, message), error.isEmpty());
    QCOMPARE(message, error);
    // For a refused table the row count of 0 in the data is a filler and isn't compared, since the
    // sink may have received rows before the fault.
    if (!error.isEmpty())
        return;
    QCOMPARE(sheet.rows.size(), rows);
    QList<int> numbers(rows);
    // Comparing with the full run 1, 2, 3 … shows that no row was lost, doubled or passed on out
    // of order where blocks and pieces meet.
    std::iota(numbers.begin(), numbers.end(), 1);
    QCOMPARE(sheet.numbers, numbers);
    // The BOM tells the table made by writeSheet from the hand-made CR tables, which have none.
    // Row indexes start at 0 while the generator counted from 1: rows[6] is row 7, with the line
    // break, and rows[2] is row 3, with the two quotes.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The writer's own table reads back as it was written.
        QCOMPARE(sheet.rows[6][1], u"две\r\nстроки \"в кавычках\""_s);
        QCOMPARE(sheet.rows[rows - 1][0], u"Вопрос "_s + QString::number(rows) +
                                              u", с запятой? Какой город стоит на Неве?"_s);
        QCOMPARE(sheet.rows[2][2], u"\"\""_s);
        QCOMPARE(sheet.rows[rows - 1][4], u"ё"_s);
    } else {
        QCOMPARE(sheet.rows[rows - 1], (QStringList{u"q"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
        QCOMPARE(sheet.rows[0].size(), 5);
    }
}

void TestCsv::writeQuotesWhatNeedsIt_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << u"Москва"_s << u"Москва"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("delimiter") << u"а,б"_s << u"\"а,б\""_s;
    // Each quote in the text is doubled and one more pair goes around the field, so the closing
    // quote after y ends up as three in a row.
    QTest::newRow("quote") << u"«x» \"y\""_s << u"\"«x» \"\"y\"\"\""_s;
    QTest::newRow("line break") << u"1\r\n2"_s << u"\"1\r\n2\""_s;
    QTest::newRow("leading space") << u" x"_s << u"\" x\""_s;
    // Only the delimiter in use calls for quotes. A semicolon in a comma table is ordinary text.
    QTest::newRow("semicolon needs nothing") << u"а;б"_s << u"а;б"_s;
}

void TestCsv::writeQuotesWhatNeedsIt()
{
    QFETCH(QString, field);
    QFETCH(QString, written);
    // The second field gives the first one a delimiter after it, so an empty field shows as a line
    // starting with a comma and not as an empty line.
    const QByteArray bytes = writeSheet({{field, u"z"_s}}, ',');
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") + utf8(written + u",z\r\n"_s));
}

void TestCsv::writeThenRead_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("comma") << u","_s;
    QTest::newRow("tab") << u"\t"_s;
}

void TestCsv::writeThenRead()
{
    QFETCH(QString, delimiter);
    // Between them the rows hold both delimiters, a semicolon, quotes, line breaks, outer spaces
    // and an empty first field, so each of the two tables has fields that must be quoted for it.
    const Rows rows{{u"Что \"это\"?"_s, u"а,б"_s, u"в\tг"_s, u"две\r\nстроки"_s, u" пробел "_s},
                    {QString(), u";"_s, u"\""_s, u"\n"_s, u"ё"_s}};
    ReadRows sheet;
    QString error;
    // The reader is told to prefer a comma even for the tab table, so it must find the tab by
    // itself despite the comma inside a field.
    QVERIFY2(readRows(writeSheet(rows, char(delimiter[0].unicode())), ',', sheet, error),
             qPrintable(error));
    QCOMPARE(sheet.rows, rows);
    QCOMPARE(sheet.format.delimiter, char(delimiter[0].unicode()));
}

void TestCsv::questionRowErrors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::addColumn<int>("questions");
    QTest::newRow("four fields") << QByteArray("q,a,b,c,d\r\nq,a,b,c\r\n")
                                 << u"строка 2: полей 4, а нужно 5 (вопрос, верный ответ, ещё три "
                                    u"ответа)"_s
                                 << 0;
    // The trailing comma opens a sixth, empty field, and that is enough to refuse the row.
    QTest::newRow("six fields") << QByteArray("q,a,b,c,d,\r\n")
                                << u"строка 1: полей 6, а нужно 5 (вопрос, верный ответ, ещё три "
                                   u"ответа)"_s
                                << 0;
    QTest::newRow("our header is skipped")
        << utf8(u"Вопрос,Верный ответ,Ответ 2,Ответ 3,Ответ 4\r\nq,a,b,c,d\r\n"_s) << QString()
        << 1;
    QByteArray full;
    // Exactly as many rows as a base may hold; the cases below add to it to stand on either side
    // of the limit.
    for (int i = 0; i < MaxQuest; ++i)
        full += "q,a,b,c,d\n";
    QTest::newRow("30000 rows") << full << QString() << MaxQuest;
    QTest::newRow("30001 rows") << full + "q,a,b,c,d\n"
                                << u"строка 30001: вопросов больше 30000"_s << 0;
    // Nothing past the row that is too many is read: a fault further on goes unseen.
    QTest::newRow("30001 rows, a broken quote later")
        << full + "q,a,b,c,d\nq,a,b,c,d\n\"open,a,b,c,d\n"
        << u"строка 30001: вопросов больше 30000"_s << 0;
    // Rows are numbered as spreadsheets count them, empty lines too, in every
    // piece the table is cut into (a few megabytes: several), not only the first.
    const QByteArray longRow = QByteArray(120, 'q') + ",a,b,c,d\r\n";
    QByteArray spaced;
    for (int i = 1; i <= 25000; ++i) {
        spaced += longRow;
        if (i == 10)
            spaced += "\r\n\r\n\n"; // three empty lines
    }
    QTest::newRow("a short row in a later piece, after empty lines")
        << spaced + "q,a,b,c\r\n"
        << u"строка 25004: полей 4, а нужно 5 (вопрос, верный ответ, ещё три ответа)"_s << 0;
    // The row with two commas has three fields and still isn't refused, so a row without text is
    // passed over before its fields are counted. The two full rows remain.
    QTest::newRow("rows of empty fields are passed over")
        << QByteArray("q,a,b,c,d\r\n,,,,\r\n  ,\t, , ,\r\n,,\r\nq,a,b,c,d\r\n") << QString() << 2;
    // Each piece keeps only as many rows as questions may follow: the rows passed
    // over must not count, or the questions after them are lost.
    QTest::newRow("more rows of empty fields than questions a base holds, then questions")
        << QByteArray(",,,,\n").repeated(MaxQuest + 5) + QByteArray("q,a,b,c,d\n").repeated(10)
        << QString() << 10;
    // One field of many that looks misread is some other text, not a table
    // read in the wrong character set.
    QTest::newRow("a few accented words among Russian rows")
        << misreadTable() + utf8(u"Ð¡Ñ‚Ð¾Ð»Ð¸Ñ†Ð°?,Café,naïve,Müller,España\r\n"_s) << QString()
        << 4;
    // The header doesn't use up a place: 30001 rows are accepted here because one of them isn't a
    // question.
    QTest::newRow("our header, then 30000 rows")
        << utf8(u"Вопрос,Верный ответ,Ответ 2,Ответ 3,Ответ 4\n"_s) + full << QString() << MaxQuest;
}

void TestCsv::questionRowErrors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(int, questions);
    QBuffer input(&bytes);
    QVERIFY(input.open(QIODevice::ReadOnly));
    QString message;
    auto store = std::make_unique<QuestionStore>();
    // One empty `error` in the data stands for both an Ok result and an empty message.
    QCOMPARE(readQuestions(input, ',', false, *store, message),
             error.isEmpty() ? SheetRead::Ok : SheetRead::Refused);
    QCOMPARE(message, error);
    // A refusal must leave the store empty, even when good rows came before the bad one, as in
    // "four fields". Question 1 is checked as well, so that a reset count can't hide a question
    // still marked ready.
    QCOMPARE(store->count(), questions);
    QCOMPARE(store->isReady(1), questions > 0);
}

// However large the table, what is read past the question too many is a block
// of a few megabytes.
void TestCsv::questionsStopReadingPastTheLimit()
{
    QByteArray bytes;
    const QByteArray row = "q,a,b,c,d\n";
    // 120000 rows are four times the limit, so the reader has its reason to stop within the first
    // 1.2 MB and the long field after them is never needed.
    for (int i = 0; i < 4 * MaxQuest; ++i)
        bytes += row;
    bytes += QByteArray(64 << 20, 'x'); // 64 MB more of one endless field
    QBuffer input(&bytes);
    QVERIFY(input.open(QIODevice::ReadOnly));
    QString error;
    auto store = std::make_unique<QuestionStore>();
    QCOMPARE(readQuestions(input, ',', false, *store, error), SheetRead::Refused);
    QCOMPARE(error, u"строка 30001: вопросов больше 30000"_s);
    // The bound is 30001 rows of 10 bytes plus 20 MB, about 21 MB in all, while the input is over
    // 68 MB. Reading to the end would fail the check, and reading ahead by a block passes.
    QVERIFY2(input.pos() <= (MaxQuest + 1) * row.size() + (20 << 20),
             qPrintable(QString::number(input.pos())));
    QCOMPARE(store->count(), 0);
    QVERIFY(!store->isReady(1));
}

// When two delimiters split the first rows equally well, the one the name
// suggests wins, in either order.
void TestCsv::delimiterTie_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QString>("found");
    // Both a comma and a tab split each row into two fields, so nothing in the table itself
    // favours either.
    const QByteArray commaOrTab = "a,b\tc\r\nd,e\tf\r\n";
    QTest::newRow("comma or tab, comma preferred") << commaOrTab << u","_s << u","_s;
    QTest::newRow("comma or tab, tab preferred") << commaOrTab << u"\t"_s << u"\t"_s;
    const QByteArray commaOrSemicolon = "a,b;c\r\n";
    QTest::newRow("comma or semicolon, comma preferred") << commaOrSemicolon << u","_s << u","_s;
    // A tab splits nothing here, so the preference can't decide; between the two that do split the
    // row, the comma goes before the semicolon.
    QTest::newRow("comma or semicolon, tab preferred") << commaOrSemicolon << u"\t"_s << u","_s;
    QTest::newRow("tab or semicolon, tab preferred")
        << QByteArray("a\tb;c\r\n") << u"\t"_s << u"\t"_s;
    // With one field whatever is tried, the preferred delimiter is reported as it came.
    QTest::newRow("no delimiter at all, tab preferred")
        << QByteArray("abc\r\n") << u"\t"_s << u"\t"_s;
}

void TestCsv::delimiterTie()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, preferred);
    QFETCH(QString, found);
    ReadRows sheet;
    QString error;
    QVERIFY2(readRows(bytes, char(preferred[0].unicode()), sheet, error), qPrintable(error));
    QCOMPARE(QString(QLatin1Char(sheet.format.delimiter)), found);
}

// ---------------------------------------------------------------------------
// The commands

void TestCsv::roundTrip_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("header");
    QTest::newRow("csv") << u"out.csv"_s << false;
    QTest::newRow("csv with a header") << u"out.csv"_s << true;
    QTest::newRow("tsv with a header") << u"out.tsv"_s << true;
}

void TestCsv::roundTrip()
{
    QFETCH(QString, sheet);
    QFETCH(bool, header);
    const QString base = path(u"база.qb3"_s);
    // The base is made anew for each data row, so the edit below starts from an unchanged sample.
    QCOMPARE(runQbtool({u"sample"_s, base, u"300"_s}).exitCode, 0);
    // A question with everything a table must quote.
    {
        auto disk = std::make_unique<BaseOnDisk>();
        QCOMPARE(disk->load(base), Loaded::Whole);
        // The text has quotes, a comma, a semicolon, a CR LF and a tab, so it needs quoting in the
        // CSV as well as in the TSV.
        disk->store().QuestText[7] = u"Кто сказал: \"Поехали!\", а потом;\r\nещё\tраз?"_s;
        // write() returns a value when something went wrong, so an empty result is the success.
        QVERIFY(!disk->write(base).has_value());
    }
    const QString csv = path(sheet);
    const QString info = path(u"сведения.json"_s);
    // The table carries questions and answers only. What the base says about itself travels in
    // this JSON file, which export writes and import reads back; without it the comparison of
    // BaseInformation at the end would have nothing to rest on.
    QStringList exportArgs{u"export"_s, base, csv, u"--info"_s, info};
    if (header)
        exportArgs << u"--header"_s;
    const ToolRun out = runQbtool(exportArgs);
    QCOMPARE(out.exitCode, 0);
    const QByteArray bytes = fileBytes(csv);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QByteArray firstLine = bytes.left(bytes.indexOf("\r\n"));
    // Five columns have four tabs between them. This shows that the .tsv ending alone makes export
    // write tabs, as no option asks for it.
    QCOMPARE(firstLine.count('\t'), sheet.endsWith(u".tsv"_s) ? 4 : 0);
    // Compared with the flag itself, so the header must be there when asked for and missing when
    // not.
    QCOMPARE(firstLine.startsWith("\xEF\xBB\xBF\xD0\x92\xD0\xBE\xD0\xBF\xD1\x80\xD0\xBE\xD1\x81"),
             header); // "Вопрос"

    const QString back = path(u"обратно.qb3"_s);
    const ToolRun in = runQbtool({u"import"_s, csv, back, u"--info"_s, info});
    QVERIFY2(in.exitCode == 0, qPrintable(in.err));
    auto a = std::make_unique<BaseOnDisk>();
    auto b = std::make_unique<BaseOnDisk>();
    QCOMPARE(a->load(base), Loaded::Whole);
    QCOMPARE(b->load(back), Loaded::Whole);
    // Whole arrays are compared, so a question that moved, was lost or was added shows up as well
    // as a changed text.
    QCOMPARE(b->store().QuestText, a->store().QuestText);
    QCOMPARE(b->store().QuestVersions, a->store().QuestVersions);
    QCOMPARE(b->store().BaseInformation, a->store().BaseInformation);
}

void TestCsv::importInformation()
{
    const QString csv = path(u"info.csv"_s);
    QVERIFY(putFileBytes(csv, utf8(u"Вопрос?,Да,Нет,Может,Никогда\r\n"_s)));
    const QString side = path(u"info.json"_s);
    // The file sets Author, Year and Version. Year is also given as an option and Site comes from
    // an option alone, so each source is seen by itself and in conflict.
    QVERIFY(putFileBytes(side, utf8(u"{\"info\": {\"Author\": \"Автор из файла\", \"Year\": "
                                    u"\"1999\", \"Version\": \"9.99\"}}"_s)));
    const QString base = path(u"info.qb0"_s);
    const ToolRun r = runQbtool({u"import"_s, csv, base, u"--info"_s, side, u"--year"_s, u"2026"_s,
                                 u"--site"_s, u"example.org"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    auto disk = std::make_unique<BaseOnDisk>();
    QCOMPARE(disk->load(base), Loaded::Whole);
    const auto& info = disk->store().BaseInformation;
    QCOMPARE(info[Author], u"Автор из файла"_s);
    QCOMPARE(info[Year], u"2026"_s); // the option wins
    QCOMPARE(info[Site], u"example.org"_s);
    QCOMPARE(info[Version], u"0.07.2"_s); // every save sets it
    // Questions are numbered from 1 and answers from 0; the second column of the table, the right
    // answer, becomes answer 0.
    QCOMPARE(disk->store().QuestVersions[1][0], u"Да"_s);
}

void TestCsv::importBadInputWritesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("info"); // side JSON, empty: none
    // Just a part of the message, since stderr also carries the command name and the path. It is
    // looked for anywhere in the output.
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong field count")
        << QByteArray("q,a,b,c,d\r\nq,a\r\n") << QString() << u"строка 2: полей 2"_s;
    QTest::newRow("unterminated quote")
        << QByteArray("q,a,b,c,\"d\r\n") << QString() << u"строка 1: незакрытая"_s;
    QTest::newRow("broken UTF-8") << QByteArray("\xEF\xBB\xBFq,a,b,c,\xFF\r\n") << QString()
                                  << u"строка 1: текст не в кодировке UTF-8"_s;
    QTest::newRow("Windows-1251 rows after UTF-8 ones")
        << utf8(u"Вопрос?,Да,Нет,Может,Никогда\r\n"_s) +
               TextCodec::toCp1251(u"Самая длинная река Европы?,Волга,Дон,Днепр,Урал\r\n"_s)
        << QString() << u"строка 2: текст не в кодировке UTF-8"_s;
    // The length covers the zero bytes: two for the BOM and 18 for nine characters.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEq\0,\0a\0,\0b\0,\0c\0,\0d\0", 20) << QString()
                            << u"таблица в кодировке UTF-16"_s;
    // \xD0 and \x9F would make one letter if they stood together. Each field must be sound on its
    // own, so checking the text with the delimiters taken out would miss this.
    QTest::newRow("the halves of a character on both sides of a comma")
        << QByteArray("\xEF\xBB\xBFq\xD0,\x9F\xD0\xB0,b,c,d\r\n") << QString()
        << u"строка 1: текст не в кодировке UTF-8"_s;
    // A spreadsheet that took UTF-8 for Windows-1252 and saved its garbage as UTF-8.
    QTest::newRow("UTF-8 read as Windows-1252")
        << utf8(u"Ð¡Ñ‚Ð¾Ð»Ð¸Ñ†Ð° Ð¤Ñ€Ð°Ð½Ñ†Ð¸Ð¸?,ÐŸÐ°Ñ€Ð¸Ð¶,Ð›Ð¸Ð¾Ð½,ÐÐ¸Ñ†Ñ†Ð°,Ð¢ÑƒÐ»ÑƒÐ·Ð°\r\n"
                u"Who wrote Hamlet?,Shakespeare,Marlowe,Jonson,Kyd\r\n"_s)
        << QString()
        << u"строка 1: текст похож на UTF-8, прочитанный как Windows-1252 или Latin-1 "
           u"(«Ð¡Ñ‚Ð¾Ð»Ð¸Ñ†Ð° Ð¤Ñ€Ð°Ð½Ñ†Ð¸Ð¸?» вместо «Столица Франции?»), в 5 полях из 5"_s;
    // fromLatin1 turns each byte into one character and toUtf8 encodes that again, so the table is
    // valid UTF-8 with the wrong letters in it. A check of the encoding alone would let it pass.
    QTest::newRow("UTF-8 read as Latin-1")
        << QString::fromLatin1(misreadTable()).toUtf8() << QString()
        << u"строка 1: текст похож на UTF-8, прочитанный как Windows-1252 или Latin-1"_s;
    // The same damage by way of Windows-1251: each Russian letter is one byte and comes back as
    // one accented Latin letter. The message quotes the start of the field, not the whole of it.
    QTest::newRow("Windows-1251 read as Latin-1")
        << QString::fromLatin1(TextCodec::toCp1251(QString::fromUtf8(misreadTable()))).toUtf8()
        << QString()
        << u"строка 1: текст похож на Windows-1251, прочитанный как Windows-1252 или Latin-1 "
           u"(«Êàêàÿ ðåêà ñàìàÿ äëèííàÿ â» вместо «Какая река самая длинная в»)"_s;
    QTest::newRow("side JSON not an object")
        << QByteArray("q,a,b,c,d\r\n") << u"[1]"_s << u"нужен объект JSON"_s;
    // 1e400 is beyond the range of a double. The key `x` is no field of a base, yet the file is
    // refused: a bad number counts wherever it stands. The column is that of the number, the 20th
    // character.
    QTest::newRow("side JSON with a number out of range")
        << QByteArray("q,a,b,c,d\r\n") << u"{\"Year\": \"1\", \"x\": 1e400}"_s
        << u"bad.json: ошибка JSON в строке 1, столбце 20: число «1e400» вне допустимого "
           u"диапазона"_s;
    QTest::newRow("side JSON with a key twice")
        << QByteArray("q,a,b,c,d\r\n") << u"{\"Author\": \"Я\",\n\"Author\": \"Ты\"}"_s
        << u"bad.json: ошибка JSON в строке 2, столбце 1: ключ \"Author\" повторяется"_s;
    // The position is that of the value and not of its key: 1999 begins at character 19.
    QTest::newRow("side JSON field not a string")
        << QByteArray("q,a,b,c,d\r\n") << u"{\"info\": {\"Year\": 1999}}"_s
        << u"bad.json: в строке 1, столбце 19: поле «Year» должно быть строкой"_s;
    QTest::newRow("side JSON field at the top not a string")
        << QByteArray("q,a,b,c,d\r\n") << u"{\n  \"Author\": [\"Я\"]}"_s
        << u"bad.json: в строке 2, столбце 13: поле «Author» должно быть строкой"_s;
}

void TestCsv::importBadInputWritesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, info);
    QFETCH(QString, message);
    const QString csv = path(u"bad.csv"_s);
    QVERIFY(putFileBytes(csv, bytes));
    const QString base = path(u"bad.qb0"_s);
    QStringList args{u"import"_s, csv, base};
    if (!info.isEmpty()) {
        QVERIFY(putFileBytes(path(u"bad.json"_s), utf8(info)));
        args << u"--info"_s << path(u"bad.json"_s);
    }
    const ToolRun r = runQbtool(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // All the data rows share this path, so each of them must leave it unwritten; a base left by
    // one would make the later ones fail too.
    QVERIFY(!QFileInfo::exists(base));
}

void TestCsv::importWarnsAboutLostCharacters()
{
    const QString csv = path(u"lost.csv"_s);
    // The smiley has no code in Windows-1251. Such a loss is a warning and not a refusal: the exit
    // code stays 0, and stderr names the question, the field and the character.
    QVERIFY(putFileBytes(csv, utf8(u"Смайлик ☺?,а,б,в,г\r\n"_s)));
    const QString base = path(u"lost.qb0"_s);
    const ToolRun r = runQbtool({u"import"_s, csv, base});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains(u"qbtool import: "_s + base +
                            u": предупреждение: вопрос 1: текст вопроса: символы без кода"_s),
             qPrintable(r.err));
    QVERIFY(r.err.contains(u"U+263A"_s));
}

void TestCsv::importNotes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines");    // on stderr
    QTest::addColumn<QString>("last"); // the last of them, after "qbtool import: "
    // The smiley stands in the question and not in the answers, so each row gives exactly one
    // changed field and `count` is also the number of warnings due.
    const auto smileys = [](int count) {
        QByteArray table;
        for (int i = 1; i <= count; ++i)
            table += utf8(u"Что значит ☺ в письме №"_s + QString::number(i) +
                          u"?,Улыбку,Грусть,Гнев,Страх\n"_s);
        return table;
    };
    QTest::newRow("20 changed fields, each named")
        << smileys(20) << 20 << u"OUT: предупреждение: вопрос 20: "_s;
    // 20 fields are named and one line sums up the rest, so from 21 on the output stays at 21
    // lines however many there are.
    QTest::newRow("21: one more") << smileys(21) << 21
                                  << u"OUT: предупреждение: … и ещё 1 такое поле"_s;
    QTest::newRow("23: three more")
        << smileys(23) << 21 << u"OUT: предупреждение: … и ещё 3 таких поля"_s;
    // 131 − 20 = 111. The three sums, 1, 3 and 111, cover the three Russian plural forms; 111 ends
    // in 1 but takes the form for many, which a rule looking at the last digit alone would get
    // wrong.
    QTest::newRow("131: 111 more")
        << smileys(131) << 21 << u"OUT: предупреждение: … и ещё 111 таких полей"_s;
    // Row 3 is an empty line: it takes a number but isn't reported, so the note lists rows 2 and 5
    // and counts two.
    QTest::newRow("empty rows counted")
        << QByteArray("q,a,b,c,d\n,,,,\n\nq,a,b,c,d\n , , , , \n") << 1
        << u"IN: пропущено строк без текста: 2 (строки 2, 5)"_s;
    // The first ten are named, the rest only counted.
    const QByteArray question("q,a,b,c,d\n");
    QTest::newRow("ten empty rows, each named")
        << question + QByteArray(",,,,\n").repeated(10) + question << 1
        << u"IN: пропущено строк без текста: 10 (строки 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)"_s;
    // A single space makes a row with one field and no text. Twelve of them are rows 2 to 13; the
    // list stops at 11 and the dots stand for the last two, while the count gives all twelve.
    QTest::newRow("twelve empty rows, two more counted")
        << question + QByteArray(" \n").repeated(12) + question << 1
        << u"IN: пропущено строк без текста: 12 (строки 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, …)"_s;
}

// What an import that succeeds says beside it: the changed fields, the first
// 20 by name, and the rows it passed over.
void TestCsv::importNotes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    QFETCH(QString, last);
    const QString csv = path(u"notes.csv"_s);
    QVERIFY(putFileBytes(csv, bytes));
    const QString base = path(u"notes.qb0"_s);
    const ToolRun r = runQbtool({u"import"_s, csv, base});
    QCOMPARE(r.exitCode, 0);
    const QStringList said = r.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(said.size(), lines);
    // OUT and IN stand for the base and the table, whose paths are known only once the temporary
    // directory exists. replace() changes the string it is called on, hence the copy of `last`.
    const QString expected =
        u"qbtool import: "_s + QString(last).replace(u"OUT"_s, base).replace(u"IN"_s, csv);
    // Just the start is compared, because a warning about a field goes on after the part given in
    // the data.
    QVERIFY2(said.last().startsWith(expected), qPrintable(r.err));
}

// The tests need no window system, so the application object is created without one. The moc
// output is included after it because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
