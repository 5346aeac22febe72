// Damaged dictionaries found through DICPATH: truncated, with flipped bytes,
// with huge flag lines and counts. Whatever Hunspell makes of them, the speller
// neither crashes nor hangs: it checks, suggests and classifies, or turns the
// dictionary off and says which file. Seeded, so every run tries the same
// files; bounded, so it runs with every test under the sanitizers.

#include "DamagedDictionary.h"
#include "spell/Speller.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <hunspell.hxx>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rounds = 400;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The head of a file, cut at a line end.
QByteArray head(const QByteArray& bytes, qsizetype size)
{
    const qsizetype end = bytes.lastIndexOf('\n', std::min(size, bytes.size() - 1));
    return bytes.left(end + 1);
}

// One damage of several kinds to `bytes`.
void damage(QByteArray& bytes, QRandomGenerator& random, bool dic)
{
    if (bytes.isEmpty())
        return;
    auto at = [&] { return qsizetype(random.bounded(quint32(bytes.size()))); };
    switch (random.bounded(6)) {
    case 0: // cut off where a copy stopped
        bytes.truncate(at());
        break;
    case 1: // flipped bits
        for (int i = 0, n = 1 + random.bounded(8); i < n; ++i)
            bytes[at()] = char(bytes[at()] ^ (1 << random.bounded(8)));
        break;
    case 2: { // a huge line of flags
        const QByteArray flags(64 * 1024, "ABZYX"[random.bounded(5)]);
        bytes.insert(bytes.indexOf('\n', at()) + 1,
                     (dic ? "слово/"_ba : "SFX A Y 1\nSFX A 0 "_ba) + flags + '\n');
        break;
    }
    case 3: // a count far larger than the lines
        bytes = (dic ? "5000000\n"_ba : "SFX Z Y 5000000\n"_ba) + bytes;
        break;
    case 4: // a run of bytes that are no text at all
        for (int i = 0, n = 1 + random.bounded(64); i < n; ++i)
            bytes.insert(at(), char(random.bounded(256)));
        break;
    default: // a flag format the rest does not follow
        bytes.prepend(random.bounded(2) ? "FLAG long\n"_ba : "FLAG num\n"_ba);
        break;
    }
}

} // namespace

class TestDictionaryFuzz : public QObject
{
    Q_OBJECT

private slots:
    void damagedPairs();
    void throwingSuggestions_data();
    void throwingSuggestions();
};

void TestDictionaryFuzz::damagedPairs()
{
    const QByteArray aff = readAll(u"/usr/share/hunspell/ru_RU.aff"_s);
    const QByteArray dic = readAll(u"/usr/share/hunspell/ru_RU.dic"_s);
    if (aff.isEmpty() || dic.isEmpty())
        QFAIL("the test needs the hunspell-ru package (scripts/deps.sh)");
    // Enough of each to hold suffix rules and words that use them, small
    // enough to load a hundred times under the sanitizers.
    const QByteArray smallAff = head(aff, 12 * 1024);
    const QByteArray smallDic = "400\n"_ba + head(dic.mid(dic.indexOf('\n') + 1), 6 * 1024);
    const QStringList words = {u"корова"_s,     u"карова"_s,
                               u"Росии"_s,      u"Тургенев"_s,
                               u"кто-нибудь"_s, u"ааааааааааааааааааааааааааааааааааа"_s,
                               u"ё"_s};

    QRandomGenerator random(20270101u);
    int damaged = 0, working = 0;
    for (int round = 0; round < Rounds; ++round) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray a = smallAff, d = smallDic;
        const int kind = random.bounded(3);
        if (kind != 1)
            damage(a, random, false);
        if (kind != 0)
            damage(d, random, true);
        writeAll(dir.filePath(u"ru_RU.aff"_s), a);
        writeAll(dir.filePath(u"ru_RU.dic"_s), d);

        qb::spell::Speller speller(QStringList{dir.path()});
        for (const QString& word : words) {
            speller.isKnown(word);
            speller.suggestions(word);
            speller.kindOf(word, true);
        }
        speller.suggestAll(words, 2);
        const QString note = speller.note();
        if (!speller.isActive()) {
            // Off, and the user is told why: no dictionary loaded, or this one broke.
            QVERIFY2(!note.isEmpty(), qPrintable(QString::number(round)));
            if (qb::spell::isDamaged(
                    {dir.filePath(u"ru_RU.aff"_s), dir.filePath(u"ru_RU.dic"_s)})) {
                QVERIFY(note.contains(QDir::toNativeSeparators(dir.filePath(u"ru_RU.dic"_s))));
                ++damaged;
            }
        } else {
            ++working;
        }
    }
    qInfo("%d damaged pairs: %d still checked words, %d were found broken while in use", Rounds,
          working, damaged);
}

// A dictionary that makes Hunspell's suggest() throw: whoever asks first, the
// speller's own thread or a pool's, the Russian dictionary goes off for the
// run with a note naming its file, and nothing is checked any more.
void TestDictionaryFuzz::throwingSuggestions_data()
{
    QTest::addColumn<bool>("pool");
    QTest::newRow("suggestions()") << false;
    QTest::newRow("suggestAll() on threads") << true;
}

void TestDictionaryFuzz::throwingSuggestions()
{
    QFETCH(bool, pool);
    QTemporaryDir dir;
    const QString folder = dir.filePath(pool ? u"pool"_s : u"one"_s);
    if (!qb::testing::makeDamagedDictionary(folder))
        QFAIL("the test needs the hunspell-ru package (scripts/deps.sh)");
    const QString dic = folder + u"/ru_RU.dic"_s;
    {
        // Else the fixture no longer shows the fault and needs replacing.
        Hunspell raw(QFile::encodeName(folder + u"/ru_RU.aff"_s).constData(),
                     QFile::encodeName(dic).constData());
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 raw.suggest(qb::testing::ThrowingWords[0].toStdString()));
    }

    qb::spell::Speller speller(QStringList{folder, u"/usr/share/hunspell"_s});
    QVERIFY(speller.isActive());
    QVERIFY(speller.checksLatin());
    QCOMPARE(speller.note(), QString());
    QVERIFY(!speller.isKnown(u"Корова"_s));
    if (pool)
        speller.suggestAll(qb::testing::ThrowingWords + QStringList{u"карова"_s}, 3);
    else
        QCOMPARE(speller.suggestions(qb::testing::ThrowingWords[0]), QStringList());
    QVERIFY(!speller.isActive());
    QVERIFY2(speller.note().contains(QDir::toNativeSeparators(dic)), qPrintable(speller.note()));
    // Off means silent, not every word a misspelling.
    QVERIFY(speller.misspelledWords(u"Какая экспедиция открыла Антарктиду?").empty());
    QVERIFY(speller.suggestions(u"карова"_s).isEmpty());
}

QTEST_GUILESS_MAIN(TestDictionaryFuzz)
#include "tst_dictionaryfuzz.moc"
