// The folded copy of a base: finding texts as the checks fold them, repeats by
// folded text, and following the store's changes without refolding the rest.

#include "check/CheckFixtures.h"
#include "check/FoldedQuestions.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::check;
using namespace qb::test;

// The tests rely on two answers of FoldedQuestions: update() returns whether anything changed, and
// lastChanged() names the numbers. Most then compare the copy with one folded from nothing, which
// exposes a stale field or repeat key.
class TestFoldedQuestions : public QObject
{
    Q_OBJECT

private slots:
    void needle_data();
    void needle();
    void contains_data();
    void contains();
    void followsTheStore();
    void keepsItsCopyWhileTheStoreHoldsAnother();
    void updatesTheNumbersTold();
    void textsBroughtBack_data();
    void textsBroughtBack();
    void offeredSlots_data();
    void offeredSlots();
};

namespace {

// Every held number's texts, folded forms and repeat key as a copy folded afresh has them.
void compareWithFresh(const FoldedQuestions& index, const QuestionStore& store)
{
    // A QCOMPARE that fails in here records the failure and leaves this function alone; the
    // calling test goes on with its next line.
    FoldedQuestions fresh;
    fresh.update(store);
    QCOMPARE(index.numbers(), fresh.numbers());
    for (int n : fresh.numbers()) {
        for (int f = 0; f < 5; ++f)
            QCOMPARE(index.text(n, f), fresh.text(n, f));
        QCOMPARE(index.foldedFields(n), fresh.foldedFields(n));
        QCOMPARE(index.foldedText(n), fresh.foldedText(n));
        QCOMPARE(index.foldedAnswers(n), fresh.foldedAnswers(n));
        // The folded text has a space at both ends, while repeats are looked up without them, so
        // the key is trimmed first.
        const QString key = index.foldedText(n).trimmed().toString();
        QCOMPARE(index.numbersOf(key), fresh.numbersOf(key));
    }
}

} // namespace

void TestFoldedQuestions::needle_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("needle");
    QTest::newRow("word") << u"Кот"_s << u"кот"_s;
    QTest::newRow("yo and case") << u"ЁЖ"_s << u"еж"_s;
    // Unlike foldText(), the needle keeps a gap at its edge, shortened to one space: "кот " asks
    // for a word that ends there, "кот" for the letters anywhere.
    QTest::newRow("gap at the end stays one space") << u"кот  "_s << u"кот "_s;
    QTest::newRow("gap at the start") << u" —кот"_s << u" кот"_s;
    QTest::newRow("inner punctuation") << u"Ростов-на-Дону"_s << u"ростов на дону"_s;
    // Nothing but gaps gives an empty needle, not a single space, which would be found in every
    // folded text.
    QTest::newRow("nothing but punctuation") << u" ?! "_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestFoldedQuestions::needle()
{
    QFETCH(QString, typed);
    QFETCH(QString, needle);
    QCOMPARE(foldNeedle(typed), needle);
}

void TestFoldedQuestions::contains_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("folded");
    QTest::addColumn<QList<int>>("found");
    // 1: text only; 2: the word in an answer; 3: the letters inside a longer word.
    QTest::newRow("folded, in a text and an answer") << u"мадагаскар"_s << true << QList<int>{1, 2};
    // Question 1 ends in "Кот", yet it matches "кот " because the folded text has a space after
    // its last word. Question 3 has "который", where a letter follows, and does not match.
    QTest::newRow("folded, a word's edge") << u"кот "_s << true << QList<int>{1, 2};
    QTest::newRow("folded, letters in a word") << u"кот"_s << true << QList<int>{1, 2, 3};
    QTest::newRow("folded, punctuation between words")
        << u"Столица—Мадагаскара"_s << true << QList<int>{1};
    // Without folding the case must agree: question 2 has the word with a small letter and drops
    // out.
    QTest::newRow("exact, case counts") << u"Мадагаскар"_s << false << QList<int>{1};
    // Question 1 has "Кот" with a capital and question 3 "Который"; just "кот учёный" in question
    // 2 holds these very characters.
    QTest::newRow("exact, as typed") << u"кот "_s << false << QList<int>{2};
    // In question 1 the text ends in "кот" and the first answer is "верно". The line feed between
    // the folded fields keeps the two from reading as neighbours.
    QTest::newRow("no field runs into the next") << u"кот верно"_s << true << QList<int>{};
}

void TestFoldedQuestions::contains()
{
    QFETCH(QString, typed);
    QFETCH(bool, folded);
    QFETCH(QList<int>, found);
    auto store = makeStore({
        {u"Столица Мадагаскара? Кот"_s, u"верно"_s, u"б"_s, u"в"_s, u"г"_s},
        {u"Где живёт?"_s, u"мадагаскар"_s, u"кот учёный"_s, u"в"_s, u"г"_s},
        {u"Который час"_s, u"один"_s, u"два"_s, u"три"_s, u"четыре"_s},
    });
    FoldedQuestions index;
    QVERIFY(index.update(*store));
    // Just the folded search folds what was typed; an exact one needs it unchanged, with its case
    // and spaces.
    const QString needle = folded ? foldNeedle(typed) : typed;
    QList<int> got;
    for (int n : index.numbers()) {
        if (index.contains(n, needle, folded))
            got << n;
    }
    QCOMPARE(got, found);
}

void TestFoldedQuestions::followsTheStore()
{
    auto store = makeStore({q(u"Первый"_s, 1), q(u"Второй?"_s, 2), q(u"первый!"_s, 3)});
    FoldedQuestions index;
    QVERIFY(index.update(*store));
    QCOMPARE(index.numbersOf(u"первый"_s), (QList<int>{1, 3}));
    QVERIFY(!index.update(*store)); // nothing changed

    // The same texts in new strings (a reload) are no change either.
    store->QuestText[2] = QString(store->QuestText[2].constData(), store->QuestText[2].size());
    // The string assigned above is a deep copy, so its data lies elsewhere while the characters
    // are equal. A change must therefore be told by content, not by the address of the data.
    QVERIFY(!index.update(*store));

    store->QuestVersions[2][3] = u"новый ответ"_s;
    QVERIFY(index.update(*store));
    QVERIFY(index.contains(2, u"новый"_s, true));

    // One update has to handle three kinds of change: question 2 joins the repeat key of 1 and 3,
    // question 1 goes away, and question 7 appears beyond a gap.
    store->QuestText[2] = u"ПЕРВЫЙ"_s;
    store->freeQuest(1);
    store->QuestText[7] = u"Первый."_s;
    // QuestReady marks a slot as holding a question. setCount() is not called again, and number 7
    // is still picked up.
    store->QuestReady[7] = 1;
    QVERIFY(index.update(*store));
    QCOMPARE(index.numbersOf(u"первый"_s), (QList<int>{2, 3, 7}));
    QCOMPARE(index.numbersOf(u"второй"_s), QList<int>{});
    QCOMPARE(index.numbers(), (std::vector<int>{2, 3, 7}));
    QVERIFY(!index.held(1));

    index.clear();
    QVERIFY(index.numbers().empty());
    QCOMPARE(index.numbersOf(u"первый"_s), QList<int>{});
    // After clear() the copy holds nothing, so the next update reports a change although the store
    // is as it was.
    QVERIFY(index.update(*store));
    QCOMPARE(index.numbers().size(), std::size_t(3));
}

// A preview reads another file into the store: the copy shows the base it was
// given until the next update.
void TestFoldedQuestions::keepsItsCopyWhileTheStoreHoldsAnother()
{
    auto store = makeStore({q(u"Свой вопрос"_s, 1)});
    FoldedQuestions index;
    index.update(*store);
    // fill() frees the store and puts two other questions in it. No update follows, so the copy
    // has to answer from strings of its own.
    fill(*store, {q(u"Чужой"_s, 2), q(u"Ещё чужой"_s, 3)});
    QCOMPARE(index.text(1, 0), u"Свой вопрос"_s);
    QCOMPARE(index.text(1, 1), u"верно 1"_s);
    QVERIFY(index.contains(1, u"свой"_s, true));
    QCOMPARE(index.numbers(), std::vector<int>{1});
}

// Told which numbers changed, it looks at those alone; what it refolds, one
// field or all, equals a copy folded afresh.
void TestFoldedQuestions::updatesTheNumbersTold()
{
    auto store = makeStore(
        {q(u"Первый — кот"_s, 1), q(u"Второй?"_s, 2), q(u"Третий"_s, 3), q(u"Четвёртый"_s, 4)});
    FoldedQuestions index;
    index.update(*store);
    store->QuestVersions[1][2] = u"Ёж, ёжик"_s;    // one answer
    store->QuestText[3] = u"Третий, но «новый»"_s; // the text: the repeat key moves
    store->QuestText[4] = u"Не сказано"_s;         // not told
    store->freeQuest(2);
    store->QuestText[6] = u"Шестой"_s;
    store->QuestReady[6] = 1;
    // Number 4 has changed but is not told, and 5 is told but held by neither side. So 4 keeps its
    // old text in the copy, and 5 does not appear among the changed numbers.
    QVERIFY(index.update(*store, {1, 2, 3, 5, 6}));
    QCOMPARE(index.lastChanged(), (std::vector<int>{1, 2, 3, 6}));
    QCOMPARE(index.numbers(), (std::vector<int>{1, 3, 4, 6}));
    QCOMPARE(index.text(4, 0), u"Четвёртый"_s);
    // The same numbers told again without a change give false, and the list of changed numbers is
    // emptied, not left from the last time.
    QVERIFY(!index.update(*store, {1, 3}));
    QVERIFY(index.lastChanged().empty());

    // The text the copy still shows for 4 goes back into the store; without this the fresh copy
    // would differ at that number.
    store->QuestText[4] = u"Четвёртый"_s;
    FoldedQuestions fresh;
    fresh.update(*store);
    for (int n : fresh.numbers()) {
        QCOMPARE(index.foldedFields(n), fresh.foldedFields(n));
        QCOMPARE(index.foldedText(n), fresh.foldedText(n));
        QCOMPARE(index.foldedAnswers(n), fresh.foldedAnswers(n));
    }
    // The five fields are joined by line feeds, each with a space at both ends. "Ёж, ёжик" becomes
    // " еж ежик ", and the fields around it are as before.
    QCOMPARE(index.foldedFields(1), u" первый кот \n верно 1 \n нет 1 \n еж ежик \n вряд ли 1 "_s);
    QCOMPARE(index.foldedText(3), u" третий но новый "_s);
    // The old key must have lost number 3, not merely the new one gained it.
    QCOMPARE(index.numbersOf(u"третий"_s), QList<int>{});
    QCOMPARE(index.numbersOf(u"третий но новый"_s), QList<int>{3});
}

// An undo puts texts back that the copy held before: it takes their folded
// forms back unless the store holds something else by then.
void TestFoldedQuestions::textsBroughtBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the same strings (undo)") << u"same"_s;
    QTest::newRow("equal strings in new memory") << u"equal"_s;
    QTest::newRow("other texts than before") << u"other"_s;
    QTest::newRow("after another change in between") << u"between"_s;
    QTest::newRow("a freed question back") << u"freed"_s;
}

void TestFoldedQuestions::textsBroughtBack()
{
    QFETCH(QString, how);
    auto store =
        makeStore({q(u"Кот и пёс"_s, 1), q(u"Первый"_s, 2), q(u"Третий"_s, 3), q(u"Первый"_s, 4)});
    FoldedQuestions index;
    index.update(*store);
    QCOMPARE(index.numbersOf(u"первый"_s), (QList<int>{2, 4}));
    // These copies share their data with the strings in the store, as QString copies do. Putting
    // them back gives the very same data, as an undo would.
    const std::array<QString, 3> before{store->QuestText[1], store->QuestText[2],
                                        store->QuestVersions[3][0]};
    store->QuestText[1] = u"Кит и пёс"_s;
    store->QuestText[2] = u"Третий"_s; // its repeat key moves to 3's
    store->QuestVersions[3][0] = u"Ёжик"_s;
    QVERIFY(index.update(*store, {1, 2, 3}));
    compareWithFresh(index, *store);
    QCOMPARE(index.numbersOf(u"третий"_s), (QList<int>{2, 3}));

    // Another change after the edit to be undone: number 4 leaves the key "первый", so the undo
    // must not bring back the repeat it had with 2.
    if (how == u"between"_s) {
        store->QuestText[4] = u"Четвёртый"_s;
        QVERIFY(index.update(*store, {4}));
    }
    if (how == u"freed"_s) {
        store->freeQuest(2);
        QVERIFY(index.update(*store, {2}));
        QCOMPARE(index.numbers(), (std::vector<int>{1, 3, 4}));
        // Freeing took the question away, so its slot has to be marked ready again along with its
        // text.
        store->QuestReady[2] = 1;
        store->QuestText[2] = before[1];
        QVERIFY(index.update(*store, {2}));
    } else if (how == u"other"_s) {
        // The new texts equal neither the held ones nor those from before, so taking the earlier
        // folded forms back would be wrong. The first even begins like its earlier text.
        store->QuestText[1] = u"Кот и пёс, но другой"_s;
        store->QuestText[2] = u"Второй"_s;
        store->QuestVersions[3][0] = u"Ёж"_s;
        QVERIFY(index.update(*store, {1, 2, 3}));
    } else {
        // For "equal" the string is built anew from its characters, giving the same text in other
        // memory; otherwise the shared string itself is returned.
        const auto back = [&how](const QString& text) {
            return how == u"equal"_s ? QString(text.constData(), text.size()) : text;
        };
        store->QuestText[1] = back(before[0]);
        store->QuestText[2] = back(before[1]);
        store->QuestVersions[3][0] = back(before[2]);
        QVERIFY(index.update(*store, {1, 2, 3}));
        QCOMPARE(index.lastChanged(), (std::vector<int>{1, 2, 3}));
        QCOMPARE(index.text(1, 0), u"Кот и пёс"_s);
        // Number 4 reads "Четвёртый" in the "between" row and "Первый" in the others, so it shares
        // the key with 2 only there.
        const QList<int> repeats = how == u"between"_s ? QList<int>{2} : QList<int>{2, 4};
        QCOMPARE(index.numbersOf(u"первый"_s), repeats);
        // And forward again (a redo).
        store->QuestText[1] = u"Кит и пёс"_s;
        QVERIFY(index.update(*store, {1}));
        QCOMPARE(index.lastChanged(), std::vector<int>{1});
    }
    compareWithFresh(index, *store);
    // By now the copy agrees with the store in every row, so telling it all four numbers finds
    // nothing to do.
    QVERIFY(!index.update(*store, {1, 2, 3, 4}));
}

// Slots refolded in a copy of some numbers (as another thread does) and
// offered: taken only where the store then holds their very texts.
void TestFoldedQuestions::offeredSlots_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the store takes the offered texts") << u"taken"_s;
    QTest::newRow("the store takes other texts") << u"other"_s;
    QTest::newRow("the store keeps its texts") << u"kept"_s;
    QTest::newRow("a full update instead") << u"full"_s;
}

void TestFoldedQuestions::offeredSlots()
{
    QFETCH(QString, how);
    auto store = makeStore({q(u"Кот и пёс"_s, 1), q(u"Первый"_s, 2), q(u"Третий"_s, 3)});
    FoldedQuestions index;
    index.update(*store);
    // Number 5 holds nothing, so it is passed over and the part has just 1 and 3.
    FoldedQuestions part(index.part({1, 3, 5}));
    QCOMPARE(part.numbers(), (std::vector<int>{1, 3}));
    QCOMPARE(part.foldedFields(3), index.foldedFields(3));
    // 1's text becomes 2's repeat, 3's first answer changes.
    std::array<QString, 5> one{u"Первый"_s, part.text(1, 1), part.text(1, 2), part.text(1, 3),
                               part.text(1, 4)};
    std::array<QString, 5> three{part.text(3, 0), u"Ёжик, ёлка"_s, part.text(3, 2), part.text(3, 3),
                                 part.text(3, 4)};
    // The last argument has a bit for each changed field, counted from the question text: 1u is
    // bit 0, the text of question 1, and 2u is bit 1, the first answer of question 3.
    part.refold(1, one, 1u);
    part.refold(3, three, 2u);
    QCOMPARE(part.foldedText(1), index.foldedText(2));
    index.offer(part.part({1, 3}));
    compareWithFresh(index, *store); // an offer changes nothing by itself

    if (how == u"taken"_s) {
        // The store gets the offered strings. Their other fields were copied from the part and
        // already agree, so both questions match the offer entirely.
        store->QuestText[1] = one[0];
        store->QuestVersions[3][0] = three[1];
    } else if (how != u"kept"_s) {
        store->QuestText[1] = u"Второй"_s;
        store->QuestVersions[3][0] = u"Ёж"_s;
    }
    // An update without numbers looks at the whole store and must cope with an outstanding offer
    // too; here the offered texts differ from the stored ones and may not be used.
    if (how == u"full"_s)
        QVERIFY(index.update(*store));
    else
        QCOMPARE(index.update(*store, {1, 3}), how != u"kept"_s);
    compareWithFresh(index, *store);
    // Taken, not refolded: the very folded text made in the copy.
    if (how == u"taken"_s)
        QCOMPARE(index.foldedFields(3).data(), part.foldedFields(3).data());
    // Only in the "taken" row does question 1 read "Первый" like question 2. Otherwise it is
    // "Второй" or still "Кот и пёс", and 2 stands alone.
    QCOMPARE(index.numbersOf(u"первый"_s),
             how == u"taken"_s ? (QList<int>{1, 2}) : (QList<int>{2}));
}

QTEST_GUILESS_MAIN(TestFoldedQuestions)
#include "tst_foldedquestions.moc"
