// The question store's invariants, the failure form and the size wording.

#include "BaseTestSupport.h"

#include "base/Failure.h"
#include "base/SizeText.h"
#include "base/mdlData.h"

#include <QtTest>

#include <memory>

using namespace qb::test;

// Checks the question store together with the failure texts and the size wording. The store keeps
// its question count as text in QuestText[0] and the questions in slots 1 to MaxQuest, each with a
// text, its answers and a ready flag. Flags and count are separate state: freeQuest() clears a
// slot but the caller must then lower the count, while freeAll() resets both. Tests fill slots
// through putQuestion(), which also raises the count, or set flags directly to isolate
// lowestFree().
class TestStore : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty()
    {
        auto store = std::make_unique<qb::QuestionStore>();
        // One slot more than there are questions, because index 0 holds the count and numbering
        // starts at 1.
        QCOMPARE(store->QuestText.size(), size_t(qb::MaxQuest + 1));
        QCOMPARE(store->QuestVersions.size(), size_t(qb::MaxQuest + 1));
        QCOMPARE(store->QuestReady.size(), size_t(qb::MaxQuest + 1));
        // A new store has an empty count text, not "0", and count() reads that as 0. After
        // freeAll() the text is "0".
        QVERIFY(store->QuestText[0].isEmpty());
        QCOMPARE(store->count(), 0);
        for (int n = 1; n <= qb::MaxQuest; ++n) {
            QVERIFY(store->QuestText[n].isEmpty());
            for (const QString& a : store->QuestVersions[n])
                QVERIFY(a.isEmpty());
            QVERIFY(!store->isReady(n));
        }
        for (int i = 1; i <= 6; ++i) {
            QVERIFY(store->BaseInformation[i].isEmpty());
            QVERIFY(store->BaseInformationCopy[i].isEmpty());
        }
        QCOMPARE(store->lowestFree(), 1);
    }

    void infoPositions()
    {
        // These values are array positions, and other code loops over 1 to 6. They are not the
        // order in the file: the writer puts Description before Compositor.
        QCOMPARE(int(qb::Author), 1);
        QCOMPARE(int(qb::Compositor), 2);
        QCOMPARE(int(qb::Description), 3);
        QCOMPARE(int(qb::Year), 4);
        QCOMPARE(int(qb::Site), 5);
        QCOMPARE(int(qb::Version), 6);
    }

    void freeQuestEmptiesAllFiveTexts()
    {
        auto store = std::make_unique<qb::QuestionStore>();
        for (int n = 1; n <= 5; ++n)
            putQuestion(*store, n, QStringLiteral("Вопрос %1").arg(n), QStringLiteral("a"),
                        QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"));
        // putQuestion() raises the count by one for each question it adds, so five calls leave
        // "5".
        QCOMPARE(store->QuestText[0], QStringLiteral("5"));

        store->freeQuest(3);
        QVERIFY(!store->isReady(3));
        QVERIFY(store->QuestText[3].isEmpty());
        for (const QString& a : store->QuestVersions[3])
            QVERIFY(a.isEmpty());
        QCOMPARE(store->QuestText[0], QStringLiteral("5")); // the count is the caller's
        // The neighbours keep their numbers and texts: freeing a slot leaves a hole and moves
        // nothing down.
        for (int n : {1, 2, 4, 5}) {
            QVERIFY(store->isReady(n));
            QCOMPARE(store->QuestText[n], QStringLiteral("Вопрос %1").arg(n));
        }
        // The caller's half of a removal: 5 - 1 gives "4". Without it the count would still
        // include the freed question.
        store->setCount(store->count() - 1);
        QCOMPARE(store->QuestText[0], QStringLiteral("4"));
        // The hole at 3 is offered before the unused slot 6, so freed numbers are taken up again.
        QCOMPARE(store->lowestFree(), 3);

        putQuestion(*store, store->lowestFree(), QStringLiteral("new"), {}, {}, {}, {});
        QCOMPARE(store->QuestText[0], QStringLiteral("5"));
        QCOMPARE(store->lowestFree(), 6);
    }

    void freeAllEmptiesEverything()
    {
        auto store = std::make_unique<qb::QuestionStore>();
        // The first slot, one in the middle and the last, so a loop in freeAll() that stopped one
        // short would show.
        for (int n : {1, 700, qb::MaxQuest})
            putQuestion(*store, n, QStringLiteral("q"), QStringLiteral("a"), QStringLiteral("b"),
                        QStringLiteral("c"), QStringLiteral("d"));
        store->BaseInformation[qb::Author] = QStringLiteral("Автор");
        store->freeAll();
        QCOMPARE(store->QuestText[0], QStringLiteral("0"));
        QCOMPARE(store->count(), 0);
        for (int n = 1; n <= qb::MaxQuest; ++n) {
            QVERIFY(!store->isReady(n));
            QVERIFY(store->QuestText[n].isEmpty());
            for (const QString& a : store->QuestVersions[n])
                QVERIFY(a.isEmpty());
        }
        QCOMPARE(store->lowestFree(), 1);
    }

    void clearInformationEmptiesSixFields()
    {
        auto store = std::make_unique<qb::QuestionStore>();
        for (int i = 1; i <= 6; ++i)
            store->BaseInformation[i] = QStringLiteral("поле %1").arg(i);
        // Empties the six description fields at positions 1 to 6.
        store->clearInformation();
        for (int i = 1; i <= 6; ++i)
            QVERIFY(store->BaseInformation[i].isEmpty());
    }

    void lowestFreeWhenFull()
    {
        auto store = std::make_unique<qb::QuestionStore>();
        // Just the flags are set and the texts stay empty, so the results below show that
        // lowestFree() goes by the flags.
        for (int n = 1; n <= qb::MaxQuest; ++n)
            store->QuestReady[n] = 1;
        store->setCount(qb::MaxQuest);
        // A full store gives MaxQuest, the same answer as a store whose last slot is free. A
        // caller must therefore check isReady() or the count before writing to the returned slot,
        // or it may overwrite a held question.
        QCOMPARE(store->lowestFree(), qb::MaxQuest);
        store->QuestReady[qb::MaxQuest] = 0;
        QCOMPARE(store->lowestFree(), qb::MaxQuest);
        store->QuestReady[qb::MaxQuest] = 1;
        // With the last slot taken again, a single gap at 17 must be found.
        store->QuestReady[17] = 0;
        QCOMPARE(store->lowestFree(), 17);
    }

    void countReadsLeadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        QTest::newRow("plain") << QStringLiteral("30000") << 30000;
        // Reading stops at the first character that cannot continue the number, so "12abc" gives
        // 12 and a text with no leading digits gives 0.
        QTest::newRow("trailing letters") << QStringLiteral("12abc") << 12;
        QTest::newRow("letters only") << QStringLiteral("x") << 0;
        QTest::newRow("leading zeros") << QStringLiteral("007") << 7;
        // The count reads numbers as the settings do: no exponent.
        QTest::newRow("exponent") << QStringLiteral("1e3") << 1;
        // Blanks and tabs before the sign are skipped, and a negative value is passed on as it is,
        // not raised to 0.
        QTest::newRow("spaced sign") << QStringLiteral(" \t-2x") << -2;
    }
    void countReadsLeadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        // leadingNumber() returns a double, while count() gives the same value as an int when the
        // text stands in QuestText[0].
        QCOMPARE(qb::leadingNumber(text), double(value));
        auto store = std::make_unique<qb::QuestionStore>();
        store->QuestText[0] = text;
        QCOMPARE(store->count(), value);
    }

    void setCountWritesPlainDigits()
    {
        auto store = std::make_unique<qb::QuestionStore>();
        store->setCount(0);
        QCOMPARE(store->QuestText[0], QStringLiteral("0"));
        store->setCount(30000);
        // The digits must be plain because count() knows no exponent: a text such as "3e+04" would
        // be read back as 3.
        QCOMPARE(store->QuestText[0], QStringLiteral("30000"));
    }

    void failureText_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("overflow") << qb::FailNo::Overflow;
        QTest::newRow("index") << qb::FailNo::IndexOutOfRange;
        QTest::newRow("bad name") << qb::FailNo::BadFileName;
        QTest::newRow("not found") << qb::FailNo::FileNotFound;
        QTest::newRow("device") << qb::FailNo::DeviceIo;
        QTest::newRow("disk full") << qb::FailNo::DiskFull;
        QTest::newRow("denied") << qb::FailNo::PermissionDenied;
        QTest::newRow("access") << qb::FailNo::PathFileAccess;
        QTest::newRow("no path") << qb::FailNo::PathNotFound;
    }
    void failureText()
    {
        QFETCH(int, number);
        // fromNumber() supplies the description itself, so each number in the table needs a
        // non-empty Russian text of its own.
        const qb::Failure f = qb::Failure::fromNumber(number);
        QCOMPARE(f.number, number);
        QVERIFY(!f.description.isEmpty());
        QVERIFY(isCyrillicText(f.description));
        // For example, number 75 gives its description followed by " (№75).", with the closing
        // full stop after the bracket.
        QCOMPARE(f.text(), f.description + QStringLiteral(" (№") + QString::number(number) +
                               QStringLiteral(")."));
    }

    void failureNumbers()
    {
        // The values are shown to the user by text(), so renumbering a constant changes visible
        // messages.
        QCOMPARE(qb::FailNo::Overflow, 6);
        QCOMPARE(qb::FailNo::IndexOutOfRange, 9);
        QCOMPARE(qb::FailNo::BadFileName, 52);
        QCOMPARE(qb::FailNo::FileNotFound, 53);
        QCOMPARE(qb::FailNo::DeviceIo, 57);
        QCOMPARE(qb::FailNo::DiskFull, 61);
        QCOMPARE(qb::FailNo::PermissionDenied, 70);
        QCOMPARE(qb::FailNo::PathFileAccess, 75);
        QCOMPARE(qb::FailNo::PathNotFound, 76);
        QCOMPARE(qb::Failure::overflow().number, 6);
        QCOMPARE(qb::Failure::indexOutOfRange().number, 9);
        QCOMPARE(qb::appMessageTitle(), QStringLiteral("Тривикон !"));
        // A failure built by hand keeps its own description; text() does not look one up by the
        // number.
        const qb::Failure custom{6, QStringLiteral("Переполнение")};
        QCOMPARE(custom.text(), QStringLiteral("Переполнение (№6)."));
    }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("ru");
        QTest::newRow("0") << qint64(0) << QStringLiteral("0 Байт") << QStringLiteral("0 Байт");
        QTest::newRow("1023") << qint64(1023) << QStringLiteral("1023 Байт")
                              << QStringLiteral("1023 Байт");
        // The unit changes at exactly 1024 bytes. From here the number has two decimals, and the
        // locale decides between point and comma.
        QTest::newRow("1024") << qint64(1024) << QStringLiteral("1.00 КилоБайт")
                              << QStringLiteral("1,00 КилоБайт");
        QTest::newRow("1536") << qint64(1536) << QStringLiteral("1.50 КилоБайт")
                              << QStringLiteral("1,50 КилоБайт");
        // The unit is chosen before rounding: 1048575 / 1024 is 1023.999, which rounds to 1024.00
        // and stays in kilobytes.
        QTest::newRow("1048575") << qint64(1048575) << QStringLiteral("1024.00 КилоБайт")
                                 << QStringLiteral("1024,00 КилоБайт");
        QTest::newRow("1048576") << qint64(1048576) << QStringLiteral("1.00 МегаБайт")
                                 << QStringLiteral("1,00 МегаБайт");
        // 2359296 / 1048576 is exactly 2.25.
        QTest::newRow("2.25 MB") << qint64(2359296) << QStringLiteral("2.25 МегаБайт")
                                 << QStringLiteral("2,25 МегаБайт");
        QTest::newRow("1073741823") << qint64(1073741823) << QStringLiteral("1024.00 МегаБайт")
                                    << QStringLiteral("1024,00 МегаБайт");
        // From 1 GiB on the text goes back to whole bytes, without digit grouping in either
        // locale.
        QTest::newRow("1073741824") << qint64(1073741824) << QStringLiteral("1073741824 Байт")
                                    << QStringLiteral("1073741824 Байт");
        // Larger than 32 bits can hold, so a narrowed size would give a different number.
        QTest::newRow("5e9") << qint64(5000000000LL) << QStringLiteral("5000000000 Байт")
                             << QStringLiteral("5000000000 Байт");
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, c);
        QFETCH(QString, ru);
        QCOMPARE(qb::SizeText(bytes, QLocale::c()), c);
        QCOMPARE(qb::SizeText(bytes, QLocale(QStringLiteral("ru_RU"))), ru);
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
