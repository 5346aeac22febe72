#pragma once

// Small stores for the checks' tests: questions as lists of five texts, and
// the findings shortened to "file:number:kind".

#include "base/mdlData.h"
#include "check/BaseCheck.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qb::test {

using Question = QStringList; // text and four answers, the correct one first

inline void fill(QuestionStore& store, const QList<Question>& questions)
{
    store.freeAll();
    for (int i = 0; i < questions.size(); ++i) {
        const int n = i + 1;
        store.QuestText[n] = questions[i].value(0);
        for (int a = 0; a < 4; ++a)
            store.QuestVersions[n][a] = questions[i].value(a + 1);
        store.QuestReady[n] = 1;
    }
    store.setCount(int(questions.size()));
}

inline std::unique_ptr<QuestionStore> makeStore(const QList<Question>& questions)
{
    auto store = std::make_unique<QuestionStore>();
    fill(*store, questions);
    return store;
}

// A question with distinct answers that depend on `variant`.
inline Question q(const QString& text, int variant = 0)
{
    const QString v = QString::number(variant);
    return {text, QStringLiteral("верно ") + v, QStringLiteral("нет ") + v,
            QStringLiteral("мимо ") + v, QStringLiteral("вряд ли ") + v};
}

// "file:number:kind" of every finding, in output order.
inline QStringList summary(const std::vector<check::Finding>& findings)
{
    QStringList out;
    for (const check::Finding& f : findings)
        out << QString::number(f.place.file) + u':' + QString::number(f.place.number) + u':' +
                   check::kindName(f.kind);
    return out;
}

} // namespace qb::test
