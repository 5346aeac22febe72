// Spelling with the packaged Russian and English dictionaries: how texts are
// split into words, which words are known, suggestions, the user's word list,
// the cache, and what happens without dictionaries.

#include "spell/BaseSpelling.h"
#include "spell/Speller.h"
#include "spell/Words.h"

#include "RefusedThreads.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Exercises the spelling library from the bottom up: word splitting and Roman numerals, then
// lookups and suggestions, the user's and the session's word lists, a pass over a question store,
// and the search for dictionaries. initTestCase builds one shared Speller from the installed
// packages and ends the run early when Russian or English is missing. Tests that merely look words
// up share it, while those that change word lists, count lookups or need a cold cache make their
// own. Word list fixtures sit in one temporary folder under a different name for each test, so no
// test reads another's list. Dictionary tests use fresh folders, filled where a loadable
// dictionary is needed with a tiny two-word one.
QStringList texts(const std::vector<qb::spell::Word>& words)
{
    QStringList out;
    for (const auto& w : words)
        out.append(w.text);
    return out;
}

// WriteOnly truncates, so a second call replaces the old content;
// addingKeepsOtherAdditionsAndSurvivesRestart uses that to play another editor. The parent folder
// must exist already. A short write counts as a failure, and qFatal ends the whole run, because a
// QVERIFY here would return from this helper alone and let the test go on with a bad fixture.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
}

// A file that cannot be opened reads as empty, so a comparison with non-empty expected bytes fails
// on it just as on wrong content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A two-word Russian dictionary in KOI8-R, as older packages ship theirs.
void writeKoi8Dictionary(const QString& folder)
{
    // Chosen by name, since KOI8-R has no value in QStringConverter::Encoding.
    QStringEncoder koi8("KOI8-R");
    // SET tells Hunspell which encoding the bytes of both files are in. TRY lists the letters it
    // puts in when it looks for suggestions: о is among them, so replacing the first а of карова
    // gives корова.
    writeFile(folder + u"/ru_RU.aff"_s, koi8.encode(u"SET KOI8-R\nTRY оаеёлкрв\n"_s));
    // The first line of a .dic is its word count, here 2 for the two words below it.
    writeFile(folder + u"/ru_RU.dic"_s, koi8.encode(u"2\nкорова\nёлка\n"_s));
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot whose name has a _data partner
// runs once for each row that partner adds. Because Q_OBJECT stands in a .cpp, the .moc include at
// the end of the file is required.
class TestSpeller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void splitWords_data();
    void splitWords();
    void wordPositionsCoverTheTypedText();
    void romanNumerals_data();
    void romanNumerals();

    void knownWords_data();
    void knownWords();
    void suggestions_data();
    void suggestions();
    void suggestAllMatchesOneByOne_data();
    void suggestAllMatchesOneByOne();
    void cancelledSuggestAllKeepsNothingHalfDone();

    void userDictionary();
    void addingKeepsOtherAdditionsAndSurvivesRestart();
    void additionKeepsLinesInAnotherEncoding();
    void removingFromUserDictionary();
    void failedSaveLeavesWordUnknown();
    void hostileUserDictionaryIsRefusedAtOnce();
    void sessionWordsAndSkipped();
    void sessionWordList();

    void eachDistinctWordAskedOnce();
    void wholeBasePass();

    void withoutDictionariesNothingIsChecked();
    void withoutEnglishLatinIsNotChecked();
    void dictionaryInAnotherEncoding();
    void dicPathIsSearchedFirst();
    void nonFileDictionaryIsPassedOver();

private:
    // Made in initTestCase. No test adds or ignores words in it, and that must stay so:
    // knownWords, suggestions and the reference answers of suggestAllMatchesOneByOne rely on the
    // bare dictionaries.
    std::unique_ptr<qb::spell::Speller> m_speller;
    // Lives as long as the test object and is deleted with its content, so fixtures need no
    // cleaning up but do need names of their own.
    QTemporaryDir m_dir;
};

void TestSpeller::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_speller = std::make_unique<qb::spell::Speller>();
    // Both questions are needed: with Russian alone the speller is active and merely leaves Latin
    // words unchecked, as withoutEnglishLatinIsNotChecked shows. A failure in initTestCase makes
    // Qt Test skip the remaining tests.
    if (!m_speller->isActive() || !m_speller->checksLatin())
        QFAIL("the tests need the hunspell-ru and hunspell-en-us packages (scripts/deps.sh)");
}

void TestSpeller::splitWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("punctuation and quotes")
        << u"Кто-то сказал: «ёлка»!"_s << QStringList{u"Кто-то"_s, u"сказал"_s, u"ёлка"_s};
    // В, и and в go as single letters and 1812 as a number. 5-й goes whole because of its digit,
    // which leaves году and раз.
    QTest::newRow("single letters and numbers")
        << u"В 1812 году и в 5-й раз"_s << QStringList{u"году"_s, u"раз"_s};
    // One digit drops the whole hyphenated chain: neither COVID nor печать is left over as a word
    // of its own.
    QTest::newRow("digits inside a word") << u"COVID-19 и 3D-печать"_s << QStringList{};
    QTest::newRow("capitals only") << u"СССР и NASA"_s << QStringList{};
    // Ё lies outside the А–Я range in Unicode, so a plain range test would miss it. ЁЛКА and
    // ЖЁЛУДЬ must count as capitals only and be dropped, while Ёлка, with just its first letter
    // capital, stays.
    QTest::newRow("capitals with Ё, and a capital first")
        << u"ЁЛКА, Ёлка, ЖЁЛУДЬ и Zebra"_s << QStringList{u"Ёлка"_s, u"Zebra"_s};
    // XIV would go as capitals only anyway; the lower-case xiv is dropped just because it is a
    // numeral.
    QTest::newRow("roman numerals") << u"XIV век, глава xiv"_s << QStringList{u"век"_s, u"глава"_s};
    // Both marks sit inside a word without ending it, and both are taken out of the text that is
    // looked up.
    QTest::newRow("stress mark and soft hyphen")
        << u"за\u0301мок пере\u00ADход"_s << QStringList{u"замок"_s, u"переход"_s};
    // The typographic apostrophe comes out as the plain one, the form in which knownWords finds
    // don't in the dictionary.
    QTest::newRow("typographic apostrophe")
        << u"don’t stop"_s << QStringList{u"don't"_s, u"stop"_s};
    // A hyphen joins two parts only when it is single and has a letter on both sides. The space
    // breaks слово- from -дело, and the double hyphen breaks как from то.
    QTest::newRow("dangling and double hyphens")
        << u"слово- -дело как--то"_s << QStringList{u"слово"_s, u"дело"_s, u"как"_s, u"то"_s};
    QTest::newRow("dash between words")
        << u"Москва — столица"_s << QStringList{u"Москва"_s, u"столица"_s};
    // A letter of a third script drops the whole chain, so частица is not checked apart from its
    // α.
    QTest::newRow("other scripts") << u"α-частица и 東京"_s << QStringList{};
    // The second letter is a Latin p. Cutting at the change of script would hide the typo in
    // fragments; kept whole, the word is unknown in knownWords and gets its repair in suggestions.
    QTest::newRow("mixed scripts stay one word") << u"пpивет"_s << QStringList{u"пpивет"_s};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestSpeller::splitWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(texts(qb::spell::splitWords(text)), words);
}

void TestSpeller::wordPositionsCoverTheTypedText()
{
    // A word's position refers to the text as typed, not to the cleaned word. Here замок starts at
    // 4 and covers 6 characters, stress mark included, though its text has 5; ёж-то starts at 12
    // and covers 5.
    const QString text = u"Где за\u0301мок? ёж-то"_s;
    const auto words = qb::spell::splitWords(text);
    // Comes first because QCOMPARE leaves the test on a mismatch, which guards the indexing below.
    QCOMPARE(words.size(), size_t(3));
    QCOMPARE(text.mid(words[1].start, words[1].length), u"за\u0301мок"_s);
    QCOMPARE(words[1].text, u"замок"_s);
    QCOMPARE(text.mid(words[2].start, words[2].length), u"ёж-то"_s);
}

void TestSpeller::romanNumerals_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("numeral");
    QTest::newRow("XIV") << u"XIV"_s << true;
    // Lower case counts too: m is 1000, cm 900 and xc 90, in falling order, which makes 1990.
    QTest::newRow("mcmxc") << u"mcmxc"_s << true;
    // Cyrillic Х looks like the Latin X and is a different character; typed on a Russian layout it
    // still counts as a numeral.
    QTest::newRow("Cyrillic XX") << u"ХХ"_s << true;
    // A sign repeats at most three times, so four is IV and not IIII.
    QTest::newRow("IIII is not") << u"IIII"_s << false;
    // V is never subtracted: ten less five is simply V.
    QTest::newRow("VX is not") << u"VX"_s << false;
    // d, i and m are all numeral letters, but i cannot stand before m, so testing the letters
    // alone would not do.
    QTest::newRow("dim is not") << u"dim"_s << false;
    // A pattern whose parts are all optional also matches nothing at all, so the empty word needs
    // a row of its own.
    QTest::newRow("empty") << QString() << false;
}

void TestSpeller::romanNumerals()
{
    QFETCH(QString, word);
    QFETCH(bool, numeral);
    QCOMPARE(qb::spell::isRomanNumeral(word), numeral);
}

void TestSpeller::knownWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("known");

    QTest::newRow("ru known") << u"корова"_s << true;
    QTest::newRow("ru typo") << u"карова"_s << false;
    QTest::newRow("ё") << u"ёлка"_s << true;
    QTest::newRow("ё in ещё") << u"ещё"_s << true;
    QTest::newRow("ё typo") << u"ёлкп"_s << false;
    // The capital is forgiven because почему is a word. The reverse does not hold: москва and
    // paris below stay unknown, as those names are known with a capital alone.
    QTest::newRow("capital at the start") << u"Почему"_s << true;
    QTest::newRow("proper name") << u"Москва"_s << true;
    QTest::newRow("proper name in lower case") << u"москва"_s << false;
    QTest::newRow("hyphen whole") << u"кто-то"_s << true;
    QTest::newRow("hyphen by parts") << u"северо-западный"_s << true;
    QTest::newRow("hyphen adverb") << u"по-русски"_s << true;
    // кто is a word and тто is not; one bad part is enough to make the compound unknown.
    QTest::newRow("hyphen with a typo") << u"кто-тто"_s << false;
    QTest::newRow("en known") << u"hello"_s << true;
    QTest::newRow("en typo") << u"helo"_s << false;
    QTest::newRow("en name") << u"Paris"_s << true;
    QTest::newRow("en name in lower case") << u"paris"_s << false;
    QTest::newRow("en apostrophe") << u"don't"_s << true;
    QTest::newRow("en hyphen") << u"well-known"_s << true;
    QTest::newRow("Latin letter in a Russian word") << u"пpивет"_s << false;
}

void TestSpeller::knownWords()
{
    QFETCH(QString, word);
    QFETCH(bool, known);
    QCOMPARE(m_speller->isKnown(word), known);
}

void TestSpeller::suggestions_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");
    // True where the expected word must head the list. Elsewhere it need only be present, so the
    // test does not depend on how the installed dictionary ranks its other suggestions.
    QTest::addColumn<bool>("first");

    QTest::newRow("ru") << u"карова"_s << u"корова"_s << false;
    QTest::newRow("ru capitalised") << u"Превет"_s << u"Привет"_s << false;
    QTest::newRow("en") << u"helo"_s << u"hello"_s << false;
    // Putting the Cyrillic р in place of the Latin p gives the word at once, and that repair must
    // come before other guesses.
    QTest::newRow("wrong layout letter first") << u"пpивет"_s << u"привет"_s << true;
}

void TestSpeller::suggestions()
{
    QFETCH(QString, word);
    QFETCH(QString, expected);
    QFETCH(bool, first);
    QStringList list = m_speller->suggestions(word);
    QVERIFY2(list.contains(expected), qPrintable(list.join(u", "_s)));
    QVERIFY(list.size() <= qb::spell::MaxSuggestions);
    // removeDuplicates changes the list it is called on and returns how many entries it took out,
    // so it works on a copy and must return 0.
    QCOMPARE(QStringList(list).removeDuplicates(), 0);
    if (first)
        QCOMPARE(list.first(), expected);
    // Asking for suggestions also fills the cache, with the same list in the same order. The
    // optional tells a word not asked yet from one that has no suggestions.
    QCOMPARE(m_speller->cachedSuggestions(word), std::optional<QStringList>(list));
}

void TestSpeller::suggestAllMatchesOneByOne_data()
{
    using Helpers = qb::spell::Speller::Helpers;
    QTest::addColumn<Helpers>("helpers");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("allowed"); // threads the system gives; -1: all asked for
    QTest::newRow("with the caller") << Helpers::WithCaller << 4 << -1;
    QTest::newRow("apart") << Helpers::Apart << 4 << -1;
    QTest::newRow("apart, one thread") << Helpers::Apart << 1 << -1;
    // With 0 the system gives no thread, yet the whole list must still be done by the time
    // suggestAll returns; the next row asks the same of Apart.
    QTest::newRow("with the caller, threads refused") << Helpers::WithCaller << 4 << 0;
    QTest::newRow("apart, threads refused") << Helpers::Apart << 4 << 0;
    QTest::newRow("apart, one of four threads had") << Helpers::Apart << 4 << 1;
}

void TestSpeller::suggestAllMatchesOneByOne()
{
    QFETCH(qb::spell::Speller::Helpers, helpers);
    QFETCH(int, threads);
    QFETCH(int, allowed);
    // Nine entries and eight distinct words, as карова stands at both ends. Russian, English and
    // mixed-script words go through in one call.
    const QStringList words{u"карова"_s, u"превет"_s, u"сабака"_s, u"helo"_s,  u"wrold"_s,
                            u"малако"_s, u"пpивет"_s, u"стално"_s, u"карова"_s};
    // A new Speller starts with a cold cache; the check below it would fail if caches were shared
    // with m_speller, which may have карова already.
    qb::spell::Speller parallel;
    QVERIFY(!parallel.cachedSuggestions(u"карова"_s));
    // Atomic because the callback may run on several helper threads at once.
    std::atomic<int> made{0};
    {
        // The pointer stays empty for -1, so those rows run under no limit. The block ends the
        // refusal before the results are compared.
        std::unique_ptr<qb::test::RefusedThreads> refusal;
        if (allowed >= 0)
            refusal = std::make_unique<qb::test::RefusedThreads>(allowed);
        parallel.suggestAll(words, threads, nullptr, helpers, [&made] { ++made; });
    }
    QCOMPARE(made.load(), 8); // once a distinct word
    for (const QString& word : words) {
        const auto cached = parallel.cachedSuggestions(word);
        QVERIFY2(cached, qPrintable(word));
        // The shared speller works the words out one by one, so helpers must change neither the
        // suggestions nor their order.
        QCOMPARE(*cached, m_speller->suggestions(word));
    }
}

void TestSpeller::cancelledSuggestAllKeepsNothingHalfDone()
{
    qb::spell::Speller speller;
    // Set before the call, so the cancel is in force from the first word. Nothing may be cached
    // then, not even an empty list, which would later pass for a finished answer.
    const std::atomic<bool> cancel{true};
    const QStringList words{u"карова"_s, u"превет"_s, u"сабака"_s, u"малако"_s,   u"стално"_s,
                            u"helo"_s,   u"wrold"_s,  u"пpивет"_s, u"каралева"_s, u"дамой"_s};
    speller.suggestAll(words, 4, &cancel);
    for (const QString& word : words)
        QVERIFY2(!speller.cachedSuggestions(word), qPrintable(word));
    // Asked one by one afterwards, the words get their suggestions as usual.
    QVERIFY(speller.suggestions(u"карова"_s).contains(u"корова"_s));
}

void TestSpeller::userDictionary()
{
    const QString path = m_dir.filePath(u"user1.txt"_s);
    // The list mixes a Windows line end, a word padded with spaces, an empty line and a last line
    // that is not valid UTF-8. The good lines must load all the same, without an error.
    writeFile(path,
              "\xEF\xBB\xBF\xD0\xBA\xD0\xB2\xD0\xB8\xD0\xB7\r\n  Тривикон  \n\n\xFF\xFE\n"_ba);
    qb::spell::Speller speller;
    // Unknown beforehand, so the later success can only come from the list.
    QVERIFY(!speller.isKnown(u"квиз"_s));
    QCOMPARE(speller.loadUserDictionary(path), std::nullopt);
    QVERIFY(speller.isKnown(u"квиз"_s));
    QVERIFY(speller.isKnown(u"Квиз"_s)); // at the start of a question
    QVERIFY(speller.isKnown(u"Тривикон"_s));
    QVERIFY(!speller.isKnown(u"тривикон"_s)); // a name stays a name
    QVERIFY(!speller.isKnown(u"квизз"_s));

    // Every question dialog reloads the list; the same words are no change,
    // so the check window keeps the words it split.
    const quint64 loaded = speller.ownWordsGeneration();
    QCOMPARE(speller.loadUserDictionary(path), std::nullopt);
    QCOMPARE(speller.ownWordsGeneration(), loaded);

    // A missing file is an empty list, not an error.
    QCOMPARE(speller.loadUserDictionary(m_dir.filePath(u"none.txt"_s)), std::nullopt);
    // Loading replaces the former list instead of adding to it: with an empty list квиз is unknown
    // again, and the generation moves on.
    QVERIFY(!speller.isKnown(u"квиз"_s));
    QVERIFY(speller.ownWordsGeneration() != loaded);
}

void TestSpeller::additionKeepsLinesInAnotherEncoding()
{
    // A list an older editor kept in Windows-1251, with Windows line ends, one
    // UTF-8 line and no line end after the last: its lines are no words here,
    // but they are the user's, byte for byte.
    const QString path = m_dir.filePath(u"user-cp1251.txt"_s);
    QStringEncoder cp1251("windows-1251");
    const QByteArray old = QByteArray(cp1251.encode(u"квиз\r\nблиц\r\n"_s)) + u"брейн"_s.toUtf8();
    writeFile(path, old);
    qb::spell::Speller speller;
    QCOMPARE(speller.loadUserDictionary(path), std::nullopt);
    QVERIFY(speller.isKnown(u"брейн"_s));
    QVERIFY(!speller.isKnown(u"квиз"_s));

    QCOMPARE(speller.addToUserDictionary(u"тривикон"_s), std::nullopt);
    // The old text has no final line end, so one goes in before the new word; otherwise брейн and
    // тривикон would run together. The new line ends in a plain line feed though older ones use CR
    // LF.
    QCOMPARE(readFile(path), old + "\n"_ba + u"тривикон\n"_s.toUtf8());
    QVERIFY(speller.isKnown(u"тривикон"_s));
    // A word the list holds already leaves the file as it is.
    QCOMPARE(speller.addToUserDictionary(u"брейн"_s), std::nullopt);
    QCOMPARE(readFile(path), old + "\n"_ba + u"тривикон\n"_s.toUtf8());
}

void TestSpeller::removingFromUserDictionary()
{
    const QString path = m_dir.filePath(u"user-remove.txt"_s);
    // Naming QByteArray matters: encode returns a proxy that refers to the encoder, and here the
    // encoder is a temporary gone at the end of the statement.
    const QByteArray other = QStringEncoder("windows-1251").encode(u"квиз"_s);
    // брейн stands twice, once with CR LF and once with LF, around a line that is not UTF-8 and
    // must survive untouched.
    writeFile(path, u"брейн\r\n"_s.toUtf8() + other + u"\nблиц\nбрейн\n"_s.toUtf8());
    qb::spell::Speller speller;
    QCOMPARE(speller.loadUserDictionary(path), std::nullopt);
    QVERIFY(speller.isKnown(u"брейн"_s));
    const quint64 before = speller.ownWordsGeneration();

    // Every line of the word goes, whatever its line end; the rest stays.
    QCOMPARE(speller.removeFromUserDictionary(u"брейн"_s), std::nullopt);
    QCOMPARE(readFile(path), other + u"\nблиц\n"_s.toUtf8());
    QVERIFY(!speller.isKnown(u"брейн"_s));
    QVERIFY(speller.isKnown(u"блиц"_s));
    QVERIFY(speller.ownWordsGeneration() != before); // the check window splits anew
    // The line in the other encoding stays in the file but is not listed as a word.
    QCOMPARE(speller.userWords(), QStringList{u"блиц"_s});
    // A word the list lacks changes nothing on disk.
    QCOMPARE(speller.removeFromUserDictionary(u"нет"_s), std::nullopt);
    QCOMPARE(readFile(path), other + u"\nблиц\n"_s.toUtf8());
}

void TestSpeller::addingKeepsOtherAdditionsAndSurvivesRestart()
{
    // The settings folder is made by the first save of a setting; it may not exist yet.
    const QString path = m_dir.filePath(u"not yet/there/user2.txt"_s);
    qb::spell::Speller speller;
    QCOMPARE(speller.loadUserDictionary(path), std::nullopt);
    QVERIFY(!speller.isKnown(u"квиз"_s));
    QCOMPARE(speller.addToUserDictionary(u"квиз"_s), std::nullopt);
    QVERIFY(speller.isKnown(u"квиз"_s));
    QCOMPARE(readFile(path), u"квиз\n"_s.toUtf8());

    // Another editor adds a word meanwhile; ours must not drop it.
    writeFile(path, u"квиз\nблиц\n"_s.toUtf8());
    // This speller has never loaded блиц, so saving just the words it holds would lose that line.
    // The addition must start from what the file holds now.
    QCOMPARE(speller.addToUserDictionary(u"брейн"_s), std::nullopt);
    QCOMPARE(readFile(path), u"квиз\nблиц\nбрейн\n"_s.toUtf8());
    QCOMPARE(speller.addToUserDictionary(u"брейн"_s), std::nullopt);
    QCOMPARE(readFile(path), u"квиз\nблиц\nбрейн\n"_s.toUtf8());

    // A new Speller has nothing but the file to go by, so the three words are proved to be on disk
    // and not merely in memory.
    qb::spell::Speller restarted;
    QCOMPARE(restarted.loadUserDictionary(path), std::nullopt);
    for (const QString& word : {u"квиз"_s, u"блиц"_s, u"брейн"_s})
        QVERIFY2(restarted.isKnown(word), qPrintable(word));
}

void TestSpeller::failedSaveLeavesWordUnknown()
{
    // A folder stands where the list should be, so it cannot be written as a file.
    const QString folder = m_dir.filePath(u"a folder"_s);
    QVERIFY(QDir().mkpath(folder));
    qb::spell::Speller speller;
    speller.loadUserDictionary(folder);
    QVERIFY(speller.addToUserDictionary(u"квиз"_s).has_value());
    // Memory must not run ahead of the disk: a word whose save failed would seem known now and be
    // unknown again at the next start.
    QVERIFY(!speller.isKnown(u"квиз"_s));

    qb::spell::Speller unset; // no file was ever given
    QVERIFY(unset.addToUserDictionary(u"квиз"_s).has_value());
    QVERIFY(!unset.isKnown(u"квиз"_s));
}

void TestSpeller::hostileUserDictionaryIsRefusedAtOnce()
{
    const QString fifo = m_dir.filePath(u"fifo.txt"_s);
    // mkfifo returns 0 on success. A plain open of a FIFO for reading waits until somebody opens
    // it for writing, which here would never happen.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    qb::spell::Speller speller;
    const auto failure = speller.loadUserDictionary(fifo); // would block if opened plainly
    QVERIFY(failure.has_value());
    QCOMPARE(failure->number, qb::FailNo::PathFileAccess);
    QVERIFY(speller.addToUserDictionary(u"квиз"_s).has_value());
    // A save that writes a new file and renames it over the old one would leave a regular file
    // here.
    QVERIFY(!QFileInfo(fifo).isFile()); // still the FIFO
}

void TestSpeller::sessionWordsAndSkipped()
{
    qb::spell::Speller speller;
    QVERIFY(!speller.isKnown(u"карова"_s)); // cached as unknown
    // The answer cached a line above must not outlive the change, so the same word is asked again
    // right after it.
    speller.ignore(u"карова"_s);
    QVERIFY(speller.isKnown(u"карова"_s));
    // The padded word is trimmed and the empty one does no harm.
    speller.addSessionWords({u"  квиз "_s, QString()});
    QVERIFY(speller.isKnown(u"квиз"_s));
    QVERIFY(speller.isKnown(u"Квиз"_s));
    QVERIFY(!speller.isKnown(u"сабака"_s));
}

// A word list given for one run: known like the user's words, but a missing
// or hostile file is a failure, and nothing is written.
void TestSpeller::sessionWordList()
{
    const QString path = m_dir.filePath(u"session.txt"_s);
    writeFile(path, u"квиз\r\nТривикон\n"_s.toUtf8());
    qb::spell::Speller speller;
    QCOMPARE(speller.addSessionWordList(path), std::nullopt);
    QVERIFY(speller.isKnown(u"Квиз"_s));
    QVERIFY(speller.isKnown(u"Тривикон"_s));
    // The list does not become the user's file, so a later addToUserDictionary has no path to
    // write to.
    QVERIFY(speller.userDictionaryPath().isEmpty());

    const auto missing = speller.addSessionWordList(m_dir.filePath(u"none.txt"_s));
    QVERIFY(missing.has_value());
    const QString fifo = m_dir.filePath(u"session-fifo.txt"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto refused = speller.addSessionWordList(fifo);
    QVERIFY(refused.has_value());
    QCOMPARE(refused->number, qb::FailNo::PathFileAccess);
    QVERIFY(speller.addSessionWordList(m_dir.path()).has_value());
}

void TestSpeller::eachDistinctWordAskedOnce()
{
    qb::spell::Speller speller;
    const QString text = u"Корова корова карова, карова и hello hello"_s;
    // Every occurrence is reported, which is why карова comes twice. The extra parentheses keep
    // the macro from splitting its arguments at the commas inside the braces.
    QCOMPARE(texts(speller.misspelledWords(text)), (QStringList{u"карова"_s, u"карова"_s}));
    // Корова and корова count apart because of the capital, repeats come from the cache, and и is
    // no word. The second pass over the same text must leave the counter at 4.
    QCOMPARE(speller.dictionaryLookups(), quint64(4)); // Корова, корова, карова, hello
    QCOMPARE(speller.misspelledWords(text).size(), size_t(2));
    QCOMPARE(speller.dictionaryLookups(), quint64(4));
}

void TestSpeller::wholeBasePass()
{
    qb::QuestionStore store;
    auto put = [&](int n, const QString& text, const std::array<QString, 4>& answers) {
        store.QuestText[n] = text;
        store.QuestVersions[n] = answers;
        store.QuestReady[n] = 1;
    };
    put(1, u"Какая карова даёт малако?"_s,
        {u"Бурёнка"_s, u"Зорька"_s, u"карова"_s, u"Пеструшка"_s});
    put(2, u"Столица Франции?"_s, {u"Париж"_s, u"Лондон"_s, u"Берлин"_s, u"Рим"_s});
    put(7, u"Who wrote Hamlet?"_s, {u"Shakespeer"_s, u"Dickens"_s, u"Tolstoy"_s, u"Twain"_s});
    store.QuestText[5] = u"Свободный номер с ашибкой"_s; // not held: not checked
    // Three questions are held, under the numbers 1, 2 and 7. A pass that took the count for the
    // last number would stop at 3 and miss Shakespeer.
    store.setCount(3);

    qb::spell::Speller speller;
    const auto findings = qb::spell::findUnknownWords(store, speller);
    QCOMPARE(findings.size(), size_t(2));
    QCOMPARE(findings[0].number, 1);
    using Unknown = std::vector<qb::spell::UnknownWord>;
    // карова stands in the question and in its third answer but is listed once.
    QVERIFY(findings[0].words == (Unknown{{u"карова"_s, false}, {u"малако"_s, false}}));
    QCOMPARE(findings[1].number, 7);
    // An answer is a sentence of its own: its first word's capital says nothing.
    QVERIFY(findings[1].words == (Unknown{{u"Shakespeer"_s, true}}));
    // One list for the whole base, in the order of the findings; it has the form suggestAll takes.
    QCOMPARE(qb::spell::distinctWords(findings),
             (QStringList{u"карова"_s, u"малако"_s, u"Shakespeer"_s}));
}

void TestSpeller::withoutDictionariesNothingIsChecked()
{
    QTemporaryDir empty;
    // An explicit folder list keeps the installed dictionaries out of the search.
    qb::spell::Speller speller(QStringList{empty.path()});
    QVERIFY(!speller.isActive());
    QVERIFY(speller.note().contains(u"hunspell-ru"_s));
    QVERIFY(speller.note().contains(u"hunspell-en-us"_s));
    // With nothing to check against a word counts as known, so a missing package brings no false
    // alarms.
    QVERIFY(speller.isKnown(u"карова"_s));
    QVERIFY(speller.misspelledWords(u"карова helo"_s).empty());
    QVERIFY(speller.suggestions(u"карова"_s).isEmpty());
    // Must simply return, even though helper threads are asked for.
    speller.suggestAll({u"карова"_s}, 2);

    qb::QuestionStore store;
    store.QuestText[1] = u"карова"_s;
    store.QuestReady[1] = 1;
    QVERIFY(qb::spell::findUnknownWords(store, speller).empty());
}

void TestSpeller::withoutEnglishLatinIsNotChecked()
{
    QTemporaryDir folder;
    writeKoi8Dictionary(folder.path());
    qb::spell::Speller speller(QStringList{folder.path()});
    QVERIFY(speller.isActive());
    QVERIFY(!speller.checksLatin());
    QVERIFY(speller.note().contains(u"hunspell-en-us"_s));
    QVERIFY(!speller.note().contains(u"hunspell-ru"_s));
    QVERIFY(speller.isKnown(u"helo"_s));
    QVERIFY(speller.suggestions(u"helo"_s).isEmpty());
}

void TestSpeller::dictionaryInAnotherEncoding()
{
    QTemporaryDir folder;
    writeKoi8Dictionary(folder.path());
    qb::spell::Speller speller(QStringList{folder.path()});
    QVERIFY(speller.isKnown(u"корова"_s));
    QVERIFY(speller.isKnown(u"Корова"_s));
    QVERIFY(speller.isKnown(u"ёлка"_s));
    QVERIFY(!speller.isKnown(u"собака"_s));
    QVERIFY(!speller.isKnown(u"коро\u0463ва"_s)); // a letter KOI8-R lacks: unknown, not "коро?ва"
    QCOMPARE(speller.suggestions(u"карова"_s), QStringList{u"корова"_s});
}

void TestSpeller::dicPathIsSearchedFirst()
{
    QTemporaryDir folder;
    writeKoi8Dictionary(folder.path());
    // A null value means the variable was not set, so the restoring below removes it instead of
    // leaving it empty.
    const QByteArray saved = qgetenv("DICPATH");
    qputenv("DICPATH", QFile::encodeName(m_dir.filePath(u"nothing here"_s) + QDir::listSeparator() +
                                         folder.path()));
    const QStringList folders = qb::spell::standardDictionaryFolders();
    qb::spell::Speller speller;
    // Restored before the first check, because a failing QCOMPARE returns at once and would leave
    // later tests with this path. The speller was built while the path was in force and keeps the
    // dictionaries it found.
    if (saved.isNull())
        qunsetenv("DICPATH");
    else
        qputenv("DICPATH", saved);
    // Index 1, because the folder that does not exist keeps its place at 0. value gives an empty
    // string past the end, where indexing would stop the program.
    QCOMPARE(folders.value(1), folder.path());
    // Then the folder beside the program, before the system's.
    QCOMPARE(folders.value(2), QCoreApplication::applicationDirPath() + u"/dictionaries"_s);
    QVERIFY(folders.contains(u"/usr/share/hunspell"_s));
    QVERIFY(!speller.isKnown(u"собака"_s)); // the fixture's two words, not Debian's
    QVERIFY(speller.isKnown(u"hello"_s));   // English still from the system folder
}

void TestSpeller::nonFileDictionaryIsPassedOver()
{
    QTemporaryDir bad;
    QTemporaryDir good;
    writeKoi8Dictionary(good.path());
    writeFile(bad.path() + u"/ru_RU.aff"_s, "SET UTF-8\n");
    QCOMPARE(::mkfifo(QFile::encodeName(bad.path() + u"/ru_RU.dic"_s).constData(), 0600), 0);
    QVERIFY(QDir().mkpath(bad.path() + u"/en_US.dic"_s));
    writeFile(bad.path() + u"/en_US.aff"_s, "SET UTF-8\n");
    // The first folder has both names, but its .dic is a FIFO; the search must go on to the next
    // folder without opening it.
    const auto found = qb::spell::findDictionary({bad.path(), good.path()}, u"ru_RU"_s);
    QVERIFY(found);
    QCOMPARE(found->dic, good.path() + u"/ru_RU.dic"_s);
    QVERIFY(!qb::spell::findDictionary({bad.path()}, u"en_US"_s));

    // A .dic that is no dictionary at all does not count as one.
    QTemporaryDir junk;
    writeFile(junk.path() + u"/ru_RU.aff"_s, "SET UTF-8\n");
    // The _ba suffix keeps the length of the literal. Passed as a plain C string, it would end at
    // the leading zero byte and leave an empty file.
    writeFile(junk.path() + u"/ru_RU.dic"_s, "\x00\x01garbage"_ba);
    qb::spell::Speller speller(QStringList{junk.path()});
    QVERIFY(!speller.isActive());
}

QTEST_GUILESS_MAIN(TestSpeller)
#include "tst_speller.moc"
