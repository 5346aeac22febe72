// The watch over the open base: which questions changed since a generation,
// told precisely or found by comparing, and when that is no longer known.

#include "UiTestSupport.h"

#include "ui/side/BaseWatch.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

class TestBaseWatch : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuestionStore> m_store;
    std::unique_ptr<BaseWatch> m_watch;

    std::vector<int> since(int generation, bool* known = nullptr)
    {
        std::vector<int> numbers;
        const bool k = m_watch->changedSince(generation, numbers);
        if (known)
            *known = k;
        return numbers;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<QuestionStore>();
        for (int n = 1; n <= 5; ++n)
            putQuestion(*m_store, n, u"Вопрос %1"_s.arg(n), u"а"_s, u"б"_s, u"в"_s, u"г"_s);
        m_watch = std::make_unique<BaseWatch>(*m_store);
    }
    void cleanup()
    {
        m_watch.reset();
        m_store.reset();
    }

    void changedSince()
    {
        const int start = m_watch->generation();
        // Found by comparing every question.
        m_store->QuestText[2] = u"Другой"_s;
        m_watch->tellChanged();
        const int first = m_watch->generation();
        QCOMPARE(first, start + 1);
        QCOMPARE(since(start), std::vector<int>{2});
        // Told: only those are looked at, so a change elsewhere waits.
        m_store->QuestVersions[4][1] = u"новый"_s;
        m_store->QuestText[5] = u"Не сказано"_s;
        m_watch->tellChanged(std::vector<int>{4});
        QSignalSpy changed(m_watch.get(), &BaseWatch::changed);
        m_watch->tellChanged(std::vector<int>{1}); // nothing changed there
        QCOMPARE(changed.count(), 1);
        QCOMPARE(since(first), std::vector<int>{4});
        QCOMPARE(since(start), (std::vector<int>{2, 4}));
        QCOMPARE(m_watch->folded().text(5, 0), u"Вопрос 5"_s);
        // A full look after a told one takes what it missed.
        m_watch->tellChanged(std::vector<int>{1});
        m_watch->tellChanged();
        QCOMPARE(since(start), (std::vector<int>{2, 4, 5}));
        QCOMPARE(since(m_watch->generation()), std::vector<int>{});
        // The information record moves the generation with no question.
        const int before = m_watch->generation();
        m_store->BaseInformation[Author] = u"Автор"_s;
        m_watch->tellChanged(std::vector<int>{});
        QCOMPARE(m_watch->generation(), before + 1);
        QCOMPARE(since(before), std::vector<int>{});
    }

    // Another base, or a generation still to come: not known.
    void unknownAfterAClose()
    {
        const int start = m_watch->generation();
        bool known = true;
        since(start + 1, &known);
        QVERIFY(!known);
        m_watch->tellClosed();
        m_watch->tellChanged();
        since(start, &known);
        QVERIFY(!known);
        const int reopened = m_watch->generation();
        m_store->QuestText[1] = u"Другой"_s;
        m_watch->tellChanged(std::vector<int>{1});
        QCOMPARE(since(reopened, &known), std::vector<int>{1});
        QVERIFY(known);
    }
};

QBE_UI_TEST_MAIN(TestBaseWatch)
#include "tst_basewatch.moc"
