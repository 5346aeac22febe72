// Telling probable names from misspellings among unknown words: single cases,
// and the measure on hand-written quiz questions full of names with planted
// typos, where every typo must stay a misspelling.

#include "QuizFixture.h"

#include "spell/BaseSpelling.h"
#include "spell/Names.h"
#include "spell/Speller.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using qb::spell::UnknownKind;

class TestNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sentenceStarts_data();
    void sentenceStarts();
    void kinds_data();
    void kinds();
    void typoFixesKeepTheCapital();
    void quizFixture();

private:
    std::unique_ptr<qb::spell::Speller> m_speller;
};

void TestNames::initTestCase()
{
    m_speller = std::make_unique<qb::spell::Speller>();
    if (!m_speller->isActive() || !m_speller->checksLatin())
        QFAIL("the tests need the hunspell-ru and hunspell-en-us packages (scripts/deps.sh)");
}

void TestNames::sentenceStarts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("opens");

    QTest::newRow("first in the text") << u"Тампере"_s << u"Тампере"_s << true;
    QTest::newRow("after a quote and a dash") << u"— «Карова»"_s << u"Карова"_s << true;
    QTest::newRow("after a full stop") << u"Было так. Карова пришла"_s << u"Карова"_s << true;
    QTest::newRow("after a question mark") << u"Кто? (Росии"_s << u"Росии"_s << true;
    QTest::newRow("inside a sentence") << u"Был в Тампере"_s << u"Тампере"_s << false;
    QTest::newRow("after a comma") << u"Лев, Тампере"_s << u"Тампере"_s << false;
}

void TestNames::sentenceStarts()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(bool, opens);
    QCOMPARE(qb::spell::opensSentence(text, text.indexOf(word)), opens);
}

void TestNames::kinds_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("atSentenceStart");
    QTest::addColumn<UnknownKind>("kind");

    const auto typo = UnknownKind::Misspelling;
    const auto name = UnknownKind::Name;
    // A typo of a name the dictionary knows: a misspelling wherever it stands.
    QTest::newRow("Росии inside") << u"Росии"_s << false << typo;
    QTest::newRow("Лонодн, letters swapped") << u"Лонодн"_s << false << typo;
    QTest::newRow("Моска, a letter missing") << u"Моска"_s << true << typo;
    QTest::newRow("РОссии, shift held too long") << u"РОссии"_s << false << typo;
    // A common word's typo with its capital at the start: a misspelling.
    QTest::newRow("Карова opening an answer") << u"Карова"_s << true << typo;
    QTest::newRow("Каторый opening a question") << u"Каторый"_s << true << typo;
    // Near only a common word, inside a sentence: a surname («роман Бальзака»).
    QTest::newRow("Бальзака inside") << u"Бальзака"_s << false << name;
    QTest::newRow("Бальзака opening an answer") << u"Бальзака"_s << true << typo;
    // An adjective's typo is one inside a sentence too («Балтийское море»).
    QTest::newRow("Балтиское inside") << u"Балтиское"_s << false << typo;
    // A surname's ending is not taken for a typo («некрасив»).
    QTest::newRow("Некрасов opening an answer") << u"Некрасов"_s << true << name;
    // The doubled letter in the wrong place.
    QTest::newRow("Проффесор") << u"Проффесор"_s << true << typo;
    // Lower case is never a name.
    QTest::newRow("извесный") << u"извесный"_s << false << typo;
    QTest::newRow("тургенев in lower case") << u"тургенев"_s << false << typo;
    // Nothing one typo away.
    QTest::newRow("Тургенев") << u"Тургенев"_s << true << name;
    QTest::newRow("Амундсен") << u"Амундсен"_s << false << name;
    QTest::newRow("Микеланджело") << u"Микеланджело"_s << true << name;
    QTest::newRow("Zhytomyr in Latin") << u"Zhytomyr"_s << true << name;
    QTest::newRow("Shakspeare, a typo of a known name") << u"Shakspeare"_s << false << typo;
    // Near only common words, inside a sentence: a name («в Тампере»).
    QTest::newRow("Тампере inside") << u"Тампере"_s << false << name;
    // Letters of two scripts are a wrong keyboard layout, not a name.
    QTest::newRow("mixed scripts") << u"Мocква"_s << false << typo;
}

void TestNames::kinds()
{
    QFETCH(QString, word);
    QFETCH(bool, atSentenceStart);
    QFETCH(UnknownKind, kind);
    QVERIFY2(!m_speller->isKnown(word), qPrintable(word));
    QCOMPARE(m_speller->kindOf(word, atSentenceStart), kind);
    QCOMPARE(m_speller->cachedKindOf(word, atSentenceStart), std::optional(kind));
}

void TestNames::typoFixesKeepTheCapital()
{
    QStringList fixes;
    qb::spell::forEachTypoFix(u"Аб"_s, [&](const QString& fix) {
        fixes.append(fix);
        return false;
    });
    QVERIFY(fixes.contains(u"А"_s));   // a letter too many
    QVERIFY(fixes.contains(u"Ав"_s));  // one wrong
    QVERIFY(fixes.contains(u"Абв"_s)); // one missing
    QVERIFY(fixes.contains(u"Аоб"_s));
    QVERIFY(!fixes.contains(u"б"_s));  // the capital is never dropped...
    QVERIFY(!fixes.contains(u"Ба"_s)); // ...nor moved
    QVERIFY(!fixes.contains(u"Вб"_s)); // ...nor changed
    int asked = 0;
    qb::spell::forEachTypoFix(u"Абвгд"_s, [&](const QString&) { return ++asked == 3; });
    QCOMPARE(asked, 3); // stops when told
}

void TestNames::quizFixture()
{
    const auto fixture = qb::testing::loadQuizFixture(QStringLiteral(QUIZ_FIXTURE));
    QVERIFY(fixture.questions.size() >= 300);
    qb::QuestionStore store;
    qb::testing::fillWithFixture(store, fixture, int(fixture.questions.size()));
    qb::spell::Speller speller;
    const auto findings = qb::spell::findUnknownWords(store, speller);
    speller.lookNearAll(qb::spell::distinctWords(findings), 4);

    QSet<QString> typosFound;
    QStringList lost, names, others;
    for (const auto& question : findings) {
        for (const auto& word : question.words) {
            const UnknownKind kind = speller.kindOf(word.text, word.atSentenceStart);
            const QString place = u'№' + QString::number(question.number) + u' ' + word.text;
            if (fixture.typos.contains(word.text)) {
                typosFound.insert(word.text);
                if (kind != UnknownKind::Misspelling)
                    lost.append(place);
            } else {
                (kind == UnknownKind::Name ? names : others).append(place);
            }
        }
    }
    const qsizetype typoFindings = typosFound.size();
    qInfo("%lld questions: %lld planted typos, %lld other unknown words",
          qlonglong(findings.size()), qlonglong(fixture.typos.size()),
          qlonglong(names.size() + others.size()));
    qInfo("typos kept as misspellings: %lld of %lld (recall %.1f%%)",
          qlonglong(typoFindings - lost.size()), qlonglong(fixture.typos.size()),
          100.0 * double(typoFindings - lost.size()) / double(fixture.typos.size()));
    qInfo("other unknown words moved to names: %lld of %lld (%.1f%%); left as misspellings: %s",
          qlonglong(names.size()), qlonglong(names.size() + others.size()),
          100.0 * double(names.size()) / double(names.size() + others.size()),
          qPrintable(others.join(u", "_s)));
    // A planted typo the dictionaries know is a fault of the fixture.
    QCOMPARE(typosFound.size(), fixture.typos.size());
    QVERIFY2(lost.isEmpty(), qPrintable(u"typos taken for names: "_s + lost.join(u", "_s)));
    // Most names leave the misspellings: what makes the check usable at all.
    QVERIFY2(names.size() * 10 >= (names.size() + others.size()) * 6,
             "fewer than 60% of the other unknown words were taken for names");
}

QTEST_GUILESS_MAIN(TestNames)
#include "tst_names.moc"
