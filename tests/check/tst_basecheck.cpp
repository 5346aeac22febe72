// The checks of a base: folding, the findings on small stores, repeats across
// bases named once each, and the character test against the codec's own codes.

#include "base/TextCodec.h"
#include "check/BaseCheck.h"
#include "check/CheckFixtures.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::check;
using namespace qb::test;

namespace {

// "file:number" of each place.
QStringList placeNames(const QList<Place>& places)
{
    // The places keep the order they have in the list, so comparing this result also checks the
    // order in which a finding names them.
    QStringList out;
    for (const Place& p : places)
        out << QString::number(p.file) + u':' + QString::number(p.number);
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared here. A slot whose name ends in
// _data is no test itself: it fills the rows for the slot named without the ending, which then
// runs once per row.
class TestBaseCheck : public QObject
{
    Q_OBJECT

private slots:
    void fold_data();
    void fold();
    void findings_data();
    void findings();
    void repeatsAcrossBases();
    void manyCopiesNameEachPlaceOnce();
    void repeatsOfALargeCheck();
    void everyCopy_data();
    void everyCopy();
    void charsetAgreesWithCodec_data();
    void charsetAgreesWithCodec();
};

void TestBaseCheck::fold_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("case") << u"Столица ФРАНЦИИ"_s << u"столица франции"_s << true;
    QTest::newRow("yo") << u"Ёлка и ёж"_s << u"елка и еж"_s << true;
    QTest::newRow("spaces and punctuation runs")
        << u"  Кто — автор «Войны и мира»?!"_s << u"кто автор войны и мира"_s << true;
    // A hyphen has to become a gap, not vanish: dropped, it would leave "ростовнадону", which does
    // not equal "ростов на дону".
    QTest::newRow("a hyphen splits words like a space")
        << u"Ростов-на-Дону"_s << u"Ростов на Дону"_s << true;
    QTest::newRow("different letters") << u"Сколько будет 2"_s << u"Сколько будет 3"_s << false;
    // A gap between words survives as one space, so "на до" and "надо" stay two different keys.
    QTest::newRow("words run together differ") << u"на до"_s << u"надо"_s << false;
}

void TestBaseCheck::fold()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(foldText(a) == foldText(b), same);
    // Gaps at the edges are dropped altogether. The row starting with two spaces and ending in
    // "?!" would fail here if such runs were merely shortened to one space.
    QVERIFY(!foldText(a).startsWith(u' ') && !foldText(a).endsWith(u' '));
}

void TestBaseCheck::findings_data()
{
    QTest::addColumn<QList<Question>>("questions");
    QTest::addColumn<QString>("count"); // empty: the right one
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("clean") << QList<Question>{q(u"Первый?"_s, 1), q(u"Второй?"_s, 2)} << QString()
                           << QStringList{};
    // Texts 1 and 3 differ in case, quotes, spaces and the question mark but fold to the same
    // words. The finding stands at the first of them; number 3 gets none of its own from finish().
    QTest::newRow("repeat after folding")
        << QList<Question>{q(u"Кто написал «Онегина»?"_s, 1), q(u"Другой"_s, 2),
                           q(u"кто  написал Онегина"_s, 3)}
        << QString() << QStringList{u"0:1:repeat"_s};
    // The blank question text and the missing second answer are reported separately. Both lines
    // read alike because the summary leaves out which field is meant.
    QTest::newRow("empty and blank texts")
        << QList<Question>{{u" "_s, u"а"_s, QString(), u"в"_s, u"г"_s}} << QString()
        << QStringList{u"0:1:empty"_s, u"0:1:empty"_s};
    // Answers are compared folded: "Париж" and "париж." are equal, and the pair makes one finding,
    // not one for either answer.
    QTest::newRow("two equal answers, one finding")
        << QList<Question>{{u"В?"_s, u"Париж"_s, u"Лондон"_s, u"париж."_s, u"Рим"_s}} << QString()
        << QStringList{u"0:1:answers"_s};
    // "а" equals "А" and "б" equals "Б", so one question gives two findings, one per group of
    // equal answers.
    QTest::newRow("two pairs of equal answers")
        << QList<Question>{{u"В?"_s, u"а"_s, u"б"_s, u"А"_s, u"Б"_s}} << QString()
        << QStringList{u"0:1:answers"_s, u"0:1:answers"_s};
    // Findings go by field, not by character. The text, the tab in answer 1, the emoji in answer 2
    // and the line break in answer 4 make four; answer 3, a plain "в", makes none. The emoji is
    // two UTF-16 units and still counts once.
    QTest::newRow("characters saving changes")
        << QList<Question>{{u"Смайл ☺?"_s, u"а\tб"_s, u"😀"_s, u"в"_s, u"строка\r\nдве"_s}}
        << QString()
        << QStringList{u"0:1:charset"_s, u"0:1:charset"_s, u"0:1:charset"_s, u"0:1:charset"_s};
    // The stored count says 2 while the store holds one question. The finding belongs to the base
    // as a whole, so its number is 0, which no question has.
    QTest::newRow("count text off")
        << QList<Question>{q(u"Один"_s)} << u"2"_s << QStringList{u"0:0:count"_s};
}

void TestBaseCheck::findings()
{
    QFETCH(QList<Question>, questions);
    QFETCH(QString, count);
    QFETCH(QStringList, expected);
    auto store = makeStore(questions);
    // Slot 0 of QuestText holds the count as text. It is overwritten after makeStore, because
    // fill() sets the count itself and would undo an earlier change.
    if (!count.isEmpty())
        store->QuestText[0] = count;
    BaseChecker checker;
    checker.check(*store);
    QCOMPARE(summary(checker.finish()), expected);
    // The number of questions is still available after finish(), and it follows the questions
    // held, not the count text: the row with "2" expects 1.
    QCOMPARE(checker.questions(), int(questions.size()));
}

void TestBaseCheck::repeatsAcrossBases()
{
    // The numbers passed to q() all differ, so no two questions share an answer: what is found
    // here is found by the question text alone.
    auto a = makeStore({q(u"Общий вопрос"_s, 1), q(u"Только в первой"_s, 2)});
    auto b = makeStore({q(u"Только во второй"_s, 3), q(u"ОБЩИЙ ВОПРОС!"_s, 4)});
    auto c = makeStore({q(u"Общий вопрос."_s, 5), q(u"Только в первой"_s, 6)});
    BaseChecker checker;
    // The order of these calls gives the file numbers in the findings: a is 0, b is 1, c is 2.
    // finish() comes after the last of them, since a repeat may lie in any base.
    checker.check(*a);
    checker.check(*b);
    checker.check(*c);
    const auto findings = checker.finish();
    // One finding per text, at its first place, naming the others in order.
    QCOMPARE(summary(findings), (QStringList{u"0:1:repeat"_s, u"0:2:repeat"_s}));
    QCOMPARE(placeNames(findings[0].others), (QStringList{u"1:2"_s, u"2:1"_s}));
    QCOMPARE(placeNames(findings[1].others), (QStringList{u"2:2"_s}));
    QCOMPARE(findings[0].message, u"вопрос повторяется"_s);
    QCOMPARE(checker.bases(), 3);
}

// Thousands of copies of one question: one finding, every other copy named
// exactly once (the output grows with the copies, not with their square).
void TestBaseCheck::manyCopiesNameEachPlaceOnce()
{
    // With every copy naming all the others, 5000 copies would mean about 25 million places; one
    // finding per group needs 5000.
    constexpr int Copies = 5000;
    QList<Question> questions;
    for (int i = 0; i < Copies; ++i)
        questions << q(i % 2 ? u"Один и тот же вопрос?"_s : u"один и тот же  вопрос"_s, i);
    // This becomes number 5001, a second group whose other member is the first question of the
    // second base.
    questions << q(u"Другой вопрос"_s);
    auto first = makeStore(questions);
    auto second = makeStore({q(u"Другой вопрос!"_s), q(u"Один и тот же вопрос"_s)});
    BaseChecker checker;
    checker.check(*first);
    checker.check(*second);
    const auto findings = checker.finish();
    QCOMPARE(summary(findings), (QStringList{u"0:1:repeat"_s, u"0:5001:repeat"_s}));
    const QList<Place>& others = findings[0].others;
    // The 4999 later copies in the first base and one in the second add up to Copies again.
    QCOMPARE(others.size(), Copies);
    // Entry i should be number i + 2, as number 1 is the finding's own place: entry 0 is 2 and
    // entry 4998 is 5000. The loop stops before the last entry, which lies in the other base and
    // is checked below. A plain comparison with QFAIL keeps thousands of QCOMPARE calls out of the
    // loop.
    for (int i = 0; i + 1 < Copies; ++i) {
        if (others[i].file != 0 || others[i].number != i + 2)
            QFAIL(qPrintable(
                u"place %1 is %2:%3"_s.arg(i).arg(others[i].file).arg(others[i].number)));
    }
    QCOMPARE(placeNames({others.last()}), QStringList{u"1:2"_s});
    QCOMPARE(placeNames(findings[1].others), QStringList{u"1:1"_s});
}

// Enough questions that the repeats are looked for on several threads: the
// same findings, in the same order, as one thread finds.
void TestBaseCheck::repeatsOfALargeCheck()
{
    constexpr int PerBase = 9000;
    std::vector<std::unique_ptr<QuestionStore>> stores;
    for (int b = 0; b < 3; ++b) {
        QList<Question> questions;
        // i / 100 runs from 0 to 89 and the remainder by 30 goes round three times, so a shared
        // text stands three times in each base and nine times in all. The other texts carry both i
        // and b and never meet.
        for (int i = 0; i < PerBase; ++i) {
            // Every 100th text in each base is "Общий вопрос N" with N running
            // over 30 values: repeats within and across the bases.
            const QString text = i % 100 == 0 ? u"Общий вопрос %1"_s.arg((i / 100) % 30)
                                              : u"Вопрос %1 базы %2"_s.arg(i).arg(b);
            questions << q(text, i);
        }
        stores.push_back(makeStore(questions));
    }
    BaseChecker checker;
    for (const auto& store : stores)
        checker.check(*store);
    const auto findings = checker.finish();

    // Text k (0..29) stands at numbers 100k+1, 100(k+30)+1 and 100(k+60)+1 of
    // each base.
    QStringList expected, got;
    for (int k = 0; k < 30; ++k) {
        QStringList others;
        for (int b = 0; b < 3; ++b) {
            for (int j = 0; j < 3; ++j) {
                // The place with b = 0 and j = 0 is the finding's own and is not among the others.
                // For k = 0 the finding is at 0:1 and names 0:3001, 0:6001, 1:1, 1:3001 and so on,
                // eight places.
                if (b != 0 || j != 0)
                    others << u"%1:%2"_s.arg(b).arg(100 * (k + 30 * j) + 1);
            }
        }
        expected << u"0:%1 "_s.arg(100 * k + 1) + others.join(u' ');
    }
    // The whole list is compared at once, so a finding out of order fails as surely as a missing
    // one.
    for (const Finding& f : findings) {
        QCOMPARE(f.kind, Finding::Repeat);
        got << QString::number(f.place.file) + u':' + QString::number(f.place.number) + u' ' +
                   placeNames(f.others).join(u' ');
    }
    QCOMPARE(got, expected);
}

// Every later copy of a repeat gets its own finding naming the first place,
// among the other findings of its question; the group's finding stays.
void TestBaseCheck::everyCopy_data()
{
    QTest::addColumn<QList<Question>>("questions");
    QTest::addColumn<QStringList>("expected"); // summary, and the places named
    const Question empty{u"Пустой ответ"_s, u"а"_s, u"б"_s, u"в"_s, QString()};
    // The expected string ends in a space: the test joins the summary and the named places with
    // one, and an empty finding names no places.
    QTest::newRow("no repeats: as found")
        << QList<Question>{q(u"Один"_s), empty} << QStringList{u"0:2:empty "_s};
    // Number 3 is both a copy and a question with an empty answer; its copy finding comes first.
    // The group's finding at number 1 still names 3 and 4.
    QTest::newRow("three copies, one with a finding of its own")
        << QList<Question>{q(u"Столица Перу?"_s, 1),
                           q(u"Другой"_s),
                           {u"столица перу"_s, u"а"_s, u"б"_s, u"в"_s, QString()},
                           q(u"Столица  Перу!"_s, 2)}
        << QStringList{u"0:1:repeat 0:3 0:4"_s, u"0:3:copy 0:1"_s, u"0:3:empty "_s,
                       u"0:4:copy 0:1"_s};
    // The result is ordered by question number, not group by group, so the copies of the two
    // groups alternate.
    QTest::newRow("two groups interleaved")
        << QList<Question>{q(u"А"_s), q(u"Б"_s), q(u"а"_s), q(u"б"_s)}
        << QStringList{u"0:1:repeat 0:3"_s, u"0:2:repeat 0:4"_s, u"0:3:copy 0:1"_s,
                       u"0:4:copy 0:2"_s};
}

void TestBaseCheck::everyCopy()
{
    QFETCH(QList<Question>, questions);
    QFETCH(QStringList, expected);
    auto store = makeStore(questions);
    BaseChecker checker;
    checker.check(*store);
    const auto findings = withEveryCopy(checker.finish());
    QStringList got;
    for (const Finding& f : findings) {
        got << summary({f})[0] + u' ' + placeNames(f.others).join(u' ');
        if (f.kind == Finding::Copy)
            QCOMPARE(f.message, u"повторяет"_s);
    }
    QCOMPARE(got, expected);
}

// The check reports exactly the characters the writer stores as something
// else, by the codec's own codes, whichever way it looks them up.
void TestBaseCheck::charsetAgreesWithCodec_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to"); // inclusive
    QTest::newRow("controls and ASCII") << 0x0000 << 0x007F;
    QTest::newRow("Latin-1") << 0x0080 << 0x00FF;
    QTest::newRow("Cyrillic and around") << 0x0380 << 0x0500;
    QTest::newRow("punctuation and symbols") << 0x2000 << 0x2200;
    // The rows stop at U+D7FF and go on at U+E000 because a lone surrogate is no character.
    QTest::newRow("the rest of the BMP, no surrogates") << 0x2201 << 0xD7FF;
    QTest::newRow("private use to the end") << 0xE000 << 0xFFFF;
}

void TestBaseCheck::charsetAgreesWithCodec()
{
    QFETCH(int, from);
    QFETCH(int, to);
    // Each unit between letters, so no CR meets an LF.
    QString text;
    QStringList expected;
    int altered = 0;
    // The counter is an int on purpose: one row ends at 0xFFFF, and a 16-bit counter would wrap to
    // 0 there and never leave the loop.
    for (int u = from; u <= to; ++u) {
        const QChar c{char16_t(u)};
        text += c;
        text += u'ж';
        const int code = TextCodec::codeOf(c);
        // A character counts as altered when its code is that of "?" or of a space without its
        // being one. The real "?" and space are excepted, as they are stored as themselves.
        if ((code == '?' && c != u'?') || (code == ' ' && c != u' ')) {
            // The message spells out the first three codes, in four upper-case hex digits such as
            // U+263A; later ones are just counted.
            if (++altered <= 3)
                expected << u"U+%1"_s.arg(u, 4, 16, QLatin1Char('0')).toUpper();
        }
    }
    QVERIFY(altered > 0);
    auto store = makeStore({{u"Вопрос"_s, text, u"б"_s, u"в"_s, u"г"_s}});
    BaseChecker checker;
    checker.check(*store);
    QString message;
    for (const Finding& f : checker.finish()) {
        if (f.kind == Finding::Charset)
            message = f.message;
    }
    QVERIFY2(message.startsWith(u"верный ответ: "_s), qPrintable(message));
    // With five altered characters the tail is three codes followed by " и ещё 2"; with three or
    // fewer nothing is added.
    QString tail = expected.join(u", "_s);
    if (altered > 3)
        tail += u" и ещё "_s + QString::number(altered - 3);
    QVERIFY2(message.endsWith(u": "_s + tail), qPrintable(message + u" / "_s + tail));
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc output is included
// below because a class with Q_OBJECT is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(TestBaseCheck)
#include "tst_basecheck.moc"
