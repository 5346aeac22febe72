// The search rule of the find window, without a window: what a needle finds
// with each option, that narrowing and looking again at the changed questions
// find what a fresh search finds, the matches inside the texts, stepping round
// the results, and replacements with what a save would refuse of them.

#include "check/CheckFixtures.h"
#include "check/FoldedQuestions.h"
#include "check/TextSearch.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::check;
using namespace qb::test;

namespace {

// Question n of the store is entry n - 1 here: the tests ask for number 2 and compare with
// Questions[1]. Entry 0 of a question is its text, 1 to 4 its answers, the same indexes a span's
// field uses. The expected lists also rest on letters inside longer words, such as "мир" in
// "Владимир", so a changed word here can move results in several tables.
const QList<Question> Questions{
    {u"Кто написал оперу «Садко»?"_s, u"Римский-Корсаков"_s, u"Мусоргский"_s, u"Глинка"_s,
     u"Бородин"_s},
    {u"Какой город называли Третьим Римом?"_s, u"Москву"_s, u"Рим"_s, u"Киев"_s, u"Владимир"_s},
    {u"«Война и мир» — роман Толстого. В каком году он вышел?"_s, u"1869"_s, u"1861"_s, u"1961"_s,
     u"1812"_s},
    {u"В каком году Гагарин полетел в космос?"_s, u"1961"_s, u"1957"_s, u"1965"_s, u"1969"_s},
    {u"Где мир и война сошлись?"_s, u"В Риме"_s, u"нигде"_s, u"Везде"_s, u"Там"_s},
    {u"Ёжик в тумане — чей мультфильм?"_s, u"Норштейн"_s, u"Котёночкин"_s, u"Хитрук"_s,
     u"Бардин"_s},
};

// Options as a short code: e exact, w whole word, p one text (not any order),
// q in questions only, a in answers only.
SearchOptions options(const QString& code)
{
    // An empty code gives the plain search: letters anywhere, several words in any order, all
    // fields. Letters combine, so "ew" sets exact and wholeWord; of q and a together, q would win.
    SearchOptions o;
    o.exact = code.contains(u'e');
    o.wholeWord = code.contains(u'w');
    o.anyOrder = !code.contains(u'p');
    o.where = code.contains(u'q')   ? SearchFields::Questions
              : code.contains(u'a') ? SearchFields::Answers
                                    : SearchFields::All;
    return o;
}

// The data columns hold QList<int>, found() gives a std::vector<int>. The copy keeps the order, so
// a comparison checks the sorting of the results as well as the numbers.
QList<int> listOf(const std::vector<int>& v)
{
    return QList<int>(v.begin(), v.end());
}

// "field@start:text" of each span.
QStringList spanTexts(const FoldedQuestions& folded, int n, const std::vector<TextSpan>& spans)
{
    QStringList out;
    // The letters are cut from the text with its capitals and ё kept: "рим" in question 2 gives
    // "0@29:Рим". The text goes in by the last arg(), so a percent sign in it can't be taken for a
    // place still to be filled.
    for (const TextSpan& s : spans)
        out << u"%1@%2:%3"_s.arg(s.field).arg(s.start).arg(
            folded.text(n, s.field).mid(s.start, s.length));
    return out;
}

} // namespace

// The tests share one store and its folded copy, rebuilt by init(). A TextSearch is used in a
// fixed order: setNeedle(), then search() to fill the list that found() and the steps work on.
// matches() and replaced() need the needle alone, as they look at one question.
class TestTextSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuestionStore> m_store;
    FoldedQuestions m_folded;

    // The yardstick for the tests that narrow or patch: a new TextSearch has no earlier list to
    // start from. It reads m_folded as it stands, so after a change of the store it must be called
    // once update() has run.
    std::vector<int> fresh(const QString& typed, const SearchOptions& o, int generation = 0)
    {
        TextSearch search;
        search.setNeedle(typed, o);
        search.search(m_folded, generation);
        return search.found();
    }

private slots:
    // Qt Test runs this before each row of a table, so a row may change the store freely. m_folded
    // outlives the row, hence clear() before update(): nothing kept from the last store may count
    // as already folded.
    void init()
    {
        m_store = makeStore(Questions);
        m_folded.clear();
        m_folded.update(*m_store);
    }

    void finds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("letters inside words") << u"рим"_s << u""_s << QList<int>{1, 2, 5};
        QTest::newRow("whole word") << u"рим"_s << u"w"_s << QList<int>{2};
        QTest::newRow("whole word: a hyphen is an edge")
            << u"корсаков"_s << u"w"_s << QList<int>{1};
        QTest::newRow("whole word: yo as ye") << u"ежик"_s << u"w"_s << QList<int>{6};
        QTest::newRow("whole word: part of a word") << u"ежи"_s << u"w"_s << QList<int>{};
        QTest::newRow("exact: case counts") << u"рим"_s << u"e"_s << QList<int>{};
        QTest::newRow("exact") << u"Рим"_s << u"e"_s << QList<int>{1, 2, 5};
        QTest::newRow("exact, whole word") << u"Рим"_s << u"ew"_s << QList<int>{2};
        QTest::newRow("exact, whole word after punctuation")
            << u"Война и"_s << u"ew"_s << QList<int>{3};
        QTest::newRow("exact: punctuation counts") << u"«Война"_s << u"e"_s << QList<int>{3};
        QTest::newRow("several words, any order") << u"война мир"_s << u""_s << QList<int>{3, 5};
        QTest::newRow("several words, the other order")
            << u"мир, война"_s << u""_s << QList<int>{3, 5};
        QTest::newRow("several words in text and answer")
            << u"гагарин 1957"_s << u""_s << QList<int>{4};
        QTest::newRow("several words, one missing") << u"война толстой"_s << u""_s << QList<int>{};
        QTest::newRow("several words, whole") << u"мир война"_s << u"w"_s << QList<int>{3, 5};
        QTest::newRow("several words as one text") << u"война мир"_s << u"p"_s << QList<int>{};
        QTest::newRow("one text across punctuation")
            << u"война, и мир"_s << u"p"_s << QList<int>{3};
        // The code has no p, so anyOrder is still on, yet exact takes the needle as one text:
        // question 5 has "мир и война", while question 3 has the words the other way round and
        // drops out.
        QTest::newRow("exact: words are one text") << u"мир и"_s << u"e"_s << QList<int>{5};
        QTest::newRow("in questions and answers") << u"1961"_s << u""_s << QList<int>{3, 4};
        QTest::newRow("in questions") << u"1961"_s << u"q"_s << QList<int>{};
        QTest::newRow("in answers") << u"1961"_s << u"a"_s << QList<int>{3, 4};
        QTest::newRow("in questions: text") << u"году"_s << u"q"_s << QList<int>{3, 4};
        QTest::newRow("in answers: not the text") << u"году"_s << u"a"_s << QList<int>{};
        QTest::newRow("in answers, whole word") << u"мир"_s << u"wa"_s << QList<int>{};
        QTest::newRow("in answers, letters") << u"мир"_s << u"a"_s << QList<int>{2};
        QTest::newRow("exact in answers") << u"Рим"_s << u"ea"_s << QList<int>{1, 2, 5};
        QTest::newRow("several words, each in its place")
            << u"война гагарин"_s << u"q"_s << QList<int>{};
        // A space typed before the letters asks for a word's start there. Without it "ими" would
        // be found inside "Владимир" in question 2.
        QTest::newRow("a typed edge keeps a word's start") << u" ими"_s << u""_s << QList<int>{};
        QTest::newRow("a typed edge at a word's end") << u"рим "_s << u""_s << QList<int>{2};
        QTest::newRow("nothing but punctuation") << u" — "_s << u""_s << QList<int>{};
        // "Бородин" ends question 1 and "Какой" starts question 2, so a search over texts joined
        // without a barrier would find the pair.
        QTest::newRow("no text runs into the next field")
            << u"бородин какой"_s << u"p"_s << QList<int>{};
    }
    void finds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, options);
        QFETCH(QList<int>, found);
        // The QFETCH above makes a local named options that hides the function, so the call needs
        // the leading ::.
        QCOMPARE(listOf(fresh(typed, ::options(options))), found);
    }

    // Typed a key at a time (and erased again), every list is what a fresh
    // search finds: narrowing never loses or keeps a question it should not.
    void narrowingFindsWhatAFreshSearchFinds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("options");
        QTest::newRow("a word") << u"римский"_s << u""_s;
        // A longer needle can find more here: "р" and "ри" are no whole words in the base and find
        // nothing, then "рим" finds question 2. Narrowing from the empty list would lose it.
        QTest::newRow("whole word") << u"рим "_s << u"w"_s;
        QTest::newRow("several words") << u"война и мир"_s << u""_s;
        QTest::newRow("one text") << u"война и мир"_s << u"p"_s;
        QTest::newRow("exact") << u"Рим"_s << u"e"_s;
        QTest::newRow("exact, whole word") << u"Рим "_s << u"ew"_s;
        QTest::newRow("in answers") << u"196"_s << u"a"_s;
        // The first step is a lone space, which finds nothing, but the second, " и", has matches
        // in questions 3 and 5. The empty list of the first must not be narrowed.
        QTest::newRow("a leading edge") << u" ими"_s << u""_s;
    }
    void narrowingFindsWhatAFreshSearchFinds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, options);
        const SearchOptions o = ::options(options);
        TextSearch search;
        QStringList wrong;
        // One TextSearch takes all the needles in turn, so a search can build on the list of the
        // one before. Needles with a wrong list are gathered, so a failure shows all of them and
        // not just the first.
        const auto step = [&](const QString& needle) {
            search.setNeedle(needle, o);
            search.search(m_folded, 0);
            if (search.found() != fresh(needle, o))
                wrong << needle;
        };
        for (qsizetype i = 1; i <= typed.size(); ++i)
            step(typed.left(i));
        // Erasing makes the needle weaker: from "римс" back to "рим" the list must grow from
        // question 1 to 1, 2 and 5 again, so the longer needle's list can't be the starting point.
        for (qsizetype i = typed.size() - 1; i >= 1; --i)
            step(typed.left(i));
        QCOMPARE(wrong, QStringList());
    }

    // After a change only the changed questions are looked at again; the
    // results are those of a fresh search of the new base.
    void looksAgainAtTheChangedQuestions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("options");
        QTest::newRow("letters") << u"рим"_s << u""_s;
        QTest::newRow("whole word") << u"рим"_s << u"w"_s;
        QTest::newRow("exact, whole word") << u"Рим"_s << u"ew"_s;
        QTest::newRow("several words") << u"рим война"_s << u""_s;
    }
    void looksAgainAtTheChangedQuestions()
    {
        QFETCH(QString, typed);
        QFETCH(QString, options);
        const SearchOptions o = ::options(options);
        TextSearch search;
        search.setNeedle(typed, o);
        search.search(m_folded, 0);
        // One match gone, one come, one number freed, one taken.
        m_store->QuestVersions[2][1] = u"Константинополь"_s;
        m_store->QuestText[3] = u"Рим и война: кто победил?"_s;
        m_store->freeQuest(5);
        // Number 9 lies beyond the six questions made by init(), so the patch must also put in a
        // number the first search did not have.
        m_store->QuestText[9] = u"Рим, война и мир"_s;
        m_store->QuestReady[9] = 1;
        QVERIFY(m_folded.update(*m_store));
        // The extra round brackets keep the commas of the list from splitting the macro's
        // arguments. A freed number, 5, counts as changed too, or it would stay in the results.
        QCOMPARE(m_folded.lastChanged(), (std::vector<int>{2, 3, 5, 9}));
        search.searchChanged(m_folded, 1, m_folded.lastChanged());
        QCOMPARE(listOf(search.found()), listOf(fresh(typed, o, 1)));
        QCOMPARE(search.generation(), 1);
    }

    // A change of the needle since the last search is no patch: it searches.
    void aNewNeedleAfterAChangeSearchesAll()
    {
        TextSearch search;
        search.setNeedle(u"рим"_s, {});
        search.search(m_folded, 0);
        search.setNeedle(u"мир"_s, {});
        // The list at hand still belongs to "рим": 1, 2, 5. As no question is named as changed, a
        // patch would leave it so, while "мир" is in 2, 3 and 5.
        search.searchChanged(m_folded, 1, {});
        QCOMPARE(listOf(search.found()), (QList<int>{2, 3, 5}));
    }

    void matches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("spans");
        QTest::newRow("in the text and an answer")
            << u"рим"_s << u""_s << 2 << QStringList{u"0@29:Рим"_s, u"2@0:Рим"_s};
        QTest::newRow("whole word") << u"рим"_s << u"w"_s << 2 << QStringList{u"2@0:Рим"_s};
        QTest::newRow("exact, whole word") << u"Рим"_s << u"ew"_s << 2 << QStringList{u"2@0:Рим"_s};
        // The needle's comma is not in the text. The span runs from the first matched word to the
        // last with what the text has between them; the « at 0 stays outside, so it starts at 1.
        QTest::newRow("across punctuation, as the text holds it")
            << u"война, и мир"_s << u"p"_s << 3 << QStringList{u"0@1:Война и мир"_s};
        QTest::newRow("several words, in the text's order")
            << u"мир война"_s << u""_s << 5 << QStringList{u"0@4:мир"_s, u"0@10:война"_s};
        QTest::newRow("yo") << u"котеночкин"_s << u""_s << 6 << QStringList{u"2@0:Котёночкин"_s};
        QTest::newRow("in answers")
            << u"196"_s << u"a"_s << 4 << QStringList{u"1@0:196"_s, u"3@0:196"_s, u"4@0:196"_s};
        QTest::newRow("in questions")
            << u"в"_s << u"qw"_s << 4 << QStringList{u"0@0:В"_s, u"0@29:в"_s};
        QTest::newRow("none") << u"рим"_s << u"w"_s << 1 << QStringList{};
    }
    void matches()
    {
        QFETCH(QString, typed);
        QFETCH(QString, options);
        QFETCH(int, number);
        QFETCH(QStringList, spans);
        TextSearch search;
        search.setNeedle(typed, ::options(options));
        QCOMPARE(spanTexts(m_folded, number, search.matches(m_folded, number)), spans);
        const TextSpan first = search.firstMatch(m_folded, number);
        // firstMatch() gives an invalid span where matches() gives an empty list. Turned into an
        // empty vector, it compares equal to spans.mid(0, 1), which is then empty too.
        QCOMPARE(spanTexts(m_folded, number,
                           first.valid() ? std::vector{first} : std::vector<TextSpan>{}),
                 spans.mid(0, 1));
    }

    // From the question shown; past either end round to the other, and told so.
    void steps_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("wrapped");
        // "рим" finds 1, 2, 5.
        QTest::newRow("next from none") << 0 << true << 1 << false;
        QTest::newRow("next from a match") << 2 << true << 5 << false;
        QTest::newRow("next from between") << 3 << true << 5 << false;
        QTest::newRow("next from the last") << 5 << true << 1 << true;
        QTest::newRow("next from after the last") << 6 << true << 1 << true;
        QTest::newRow("previous from a match") << 5 << false << 2 << false;
        QTest::newRow("previous from between") << 4 << false << 2 << false;
        QTest::newRow("previous from the first") << 1 << false << 5 << true;
        // 0 means that no question is shown. Going back from there starts at the last match and is
        // no wrap, unlike the step back from 1.
        QTest::newRow("previous from none") << 0 << false << 5 << false;
    }
    void steps()
    {
        QFETCH(int, shown);
        QFETCH(bool, forward);
        QFETCH(int, number);
        QFETCH(bool, wrapped);
        TextSearch search;
        search.setNeedle(u"рим"_s, {});
        search.search(m_folded, 0);
        const TextSearch::Step step = forward ? search.next(shown) : search.previous(shown);
        // A negative row means there is no result to go to. It is checked first because the cast
        // below would turn it into a huge index.
        QVERIFY(step.row >= 0);
        QCOMPARE(search.found()[std::size_t(step.row)], number);
        QCOMPARE(step.wrapped, wrapped);
    }

    // The row kept after a change: the same question, or the one after it.
    void rowNear()
    {
        TextSearch search;
        QCOMPARE(search.rowNear(3), -1);
        QVERIFY(search.next(0).row < 0);
        search.setNeedle(u"рим"_s, {});
        search.search(m_folded, 0); // 1, 2, 5
        QCOMPARE(search.rowNear(2), 1);
        QCOMPARE(search.rowNear(3), 2);
        // Past the last result there is no later one, so the last row is kept. rowOf() looks for
        // no neighbour and gives -1 for 3.
        QCOMPARE(search.rowNear(7), 2);
        QCOMPARE(search.rowOf(3), -1);
        QCOMPARE(search.rowOf(5), 2);
    }

    void replaces_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("with");
        QTest::addColumn<Question>("after");
        QTest::addColumn<int>("count");
        const Question two = Questions[1];
        QTest::newRow("letters, every match")
            << u"рим"_s << u""_s << 2 << u"Х"_s
            << Question{u"Какой город называли Третьим Хом?"_s, two[1], u"Х"_s, two[3], two[4]}
            << 2;
        QTest::newRow("whole word")
            << u"рим"_s << u"w"_s << 2 << u"Константинополь"_s
            << Question{two[0], two[1], u"Константинополь"_s, two[3], two[4]} << 1;
        QTest::newRow("in questions")
            << u"рим"_s << u"q"_s << 2 << u"Х"_s
            << Question{u"Какой город называли Третьим Хом?"_s, two[1], two[2], two[3], two[4]}
            << 1;
        QTest::newRow("in answers") << u"рим"_s << u"a"_s << 2 << u"Х"_s
                                    << Question{two[0], two[1], u"Х"_s, two[3], two[4]} << 1;
        const Question four = Questions[3];
        QTest::newRow("every answer, the last too")
            << u"19"_s << u"a"_s << 4 << u"Х"_s
            << Question{four[0], u"Х61"_s, u"Х57"_s, u"Х65"_s, u"Х69"_s} << 4;
        QTest::newRow("the last answer alone")
            << u"бородин"_s << u"w"_s << 1 << u"Х"_s
            << Question{Questions[0][0], Questions[0][1], Questions[0][2], Questions[0][3], u"Х"_s}
            << 1;
        QTest::newRow("exact: case counts")
            << u"Рим"_s << u"e"_s << 1 << u"Х"_s
            << Question{Questions[0][0], u"Хский-Корсаков"_s, Questions[0][2], Questions[0][3],
                        Questions[0][4]}
            << 1;
        QTest::newRow("exact: no match") << u"рим"_s << u"e"_s << 1 << u"Х"_s << Questions[0] << 0;
        QTest::newRow("one text across punctuation")
            << u"война и мир"_s << u"p"_s << 3 << u"Анна Каренина"_s
            << Question{u"«Анна Каренина» — роман Толстого. В каком году он вышел?"_s,
                        Questions[2][1], Questions[2][2], Questions[2][3], Questions[2][4]}
            << 1;
        // In any order the words are separate matches, with no single stretch for the new text:
        // matches() gives two spans for this needle in question 5, replaced() changes neither.
        QTest::newRow("several words in any order are no text to replace")
            << u"мир война"_s << u""_s << 5 << u"Х"_s << Questions[4] << 0;
        // The typed space asks for an edge but is no part of the match: "Ёжик" goes, the space
        // after it stays and now begins the text.
        QTest::newRow("replaced by nothing")
            << u"ёжик "_s << u"w"_s << 6 << QString()
            << Question{u" в тумане — чей мультфильм?"_s, u"Норштейн"_s, u"Котёночкин"_s,
                        u"Хитрук"_s, u"Бардин"_s}
            << 1;
    }
    void replaces()
    {
        QFETCH(QString, typed);
        QFETCH(QString, options);
        QFETCH(int, number);
        QFETCH(QString, with);
        QFETCH(Question, after);
        QFETCH(int, count);
        TextSearch search;
        search.setNeedle(typed, ::options(options));
        const Replacement r = search.replaced(m_folded, number, with);
        QCOMPARE(r.number, number);
        QCOMPARE(r.count, count);
        QCOMPARE(QStringList(r.fields.begin(), r.fields.end()), after);
    }

    // "Заменить" replaces the one match shown, and only while it is one.
    void replacesOneMatch()
    {
        TextSearch search;
        search.setNeedle(u"рим"_s, {});
        // Question 2 matches twice, at 29 in its text and at 0 in field 2. A span passed in limits
        // the replacement to that match; replaces() passes none and all matches are changed.
        const TextSpan second{2, 0, 3};
        const Replacement r = search.replaced(m_folded, 2, u"Х"_s, &second);
        QCOMPARE(r.count, 1);
        QCOMPARE(r.fields[0], Questions[1][0]);
        QCOMPARE(r.fields[2], u"Х"_s);
        const TextSpan stale{2, 1, 3};
        QCOMPARE(search.replaced(m_folded, 2, u"Х"_s, &stale).count, 0);
    }

    // What a save would not keep: characters it changes that the replacement
    // brings, or a line grown too long; a question already holding such
    // characters may still take a plain replacement.
    void unsaved_data()
    {
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("finding");
        QTest::newRow("plain text") << u"Неаполь"_s << u"Рим"_s << 0 << QString();
        QTest::newRow("a character without a code")
            << u"Рим ☀"_s << u"Рим"_s << 2
            << u"текст вопроса: символы без кода в Windows-1251 или управляющие (при записи "
               u"станут «?» или пробелом): U+2600"_s;
        QTest::newRow("a tab") << u"Рим\t"_s << u"Рим"_s << 2
                               << u"текст вопроса: символы без кода"_s;
        // The sun is in question 2 from the start and would still be there after the replacement,
        // but the new text brings none, so nothing is refused.
        QTest::newRow("one already there, none brought")
            << u"Неаполь"_s << u"Рим ☀"_s << 0 << QString();
        // The expected text stops at "34" because the test compares the beginning of the message;
        // the row does not fix the exact length told.
        QTest::newRow("a line too long") << QString(17000, u'я') << u"Рим"_s << 2
                                         << u"вопрос: строка в файле выйдет длиной 34"_s;
    }
    void unsaved()
    {
        QFETCH(QString, with);
        QFETCH(QString, before);
        QFETCH(int, count);
        QFETCH(QString, finding);
        // The texts of questions 2 and 5 hold the word; 2's as `before` says.
        m_store->QuestText[2] = u"Какой город называли Третьим "_s + before + u"?"_s;
        m_store->QuestText[5] = u"Где Рим и война сошлись?"_s;
        m_folded.update(*m_store);
        TextSearch search;
        search.setNeedle(u"рим"_s, options(u"qw"_s));
        search.search(m_folded, 0);
        QCOMPARE(listOf(search.found()), (QList<int>{2, 5}));
        std::vector<Replacement> replacements;
        for (int n : search.found())
            replacements.push_back(search.replaced(m_folded, n, with));
        const TextSearch::Unsaved refused = TextSearch::unsaved(m_folded, replacements, with);
        QCOMPARE(refused.count, count);
        QCOMPARE(refused.first, count ? 2 : 0);
        QVERIFY2(refused.finding.startsWith(finding), qPrintable(refused.finding));
        // An empty `finding` is the start of any string, so startsWith() proves nothing in the
        // rows with a count of 0; this check does.
        QCOMPARE(refused.finding.isEmpty(), count == 0);
    }
};

// No window is opened, so a QCoreApplication will do. The .moc below must be included because a
// class with Q_OBJECT is defined in a .cpp.
QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
