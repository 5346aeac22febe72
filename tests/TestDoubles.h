#pragma once

// The test doubles every suite shares: the failure sink that records, and a
// helper that puts a question into the store as the question dialog stores it.

#include "base/Failure.h"
#include "base/RecordingSink.h"
#include "base/mdlData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace qb::test {

using qb::RecordingSink;

// Stores the five texts at number n and flags it; the count grows when n was free.
inline void putQuestion(QuestionStore& store, int n, const QString& text,
                        const std::array<QString, 4>& answers)
{
    if (!store.isReady(n))
        store.setCount(store.count() + 1);
    store.QuestText[std::size_t(n)] = text;
    store.QuestVersions[std::size_t(n)] = answers;
    store.QuestReady[std::size_t(n)] = 1;
}

inline void putQuestion(QuestionStore& store, int n, const QString& text, const QString& a0,
                        const QString& a1, const QString& a2, const QString& a3)
{
    putQuestion(store, n, text, {a0, a1, a2, a3});
}

} // namespace qb::test
