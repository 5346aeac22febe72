#pragma once

// Hand-written quiz questions full of names, with planted typos (in braces in
// the file): what the name classification is measured on, by a test and by a
// benchmark.

#include "base/mdlData.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace qb::testing {

struct QuizFixture
{
    // A question's text and its four answers.
    std::vector<std::array<QString, 5>> questions;
    QSet<QString> typos;
};

inline QuizFixture loadQuizFixture(const QString& path)
{
    QuizFixture fixture;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString& line : text.split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(QStringLiteral(" | "));
        if (fields.size() != 5)
            qFatal("not a question and four answers: %s", qPrintable(line));
        std::array<QString, 5> question;
        for (int i = 0; i < 5; ++i) {
            QString field = fields[i];
            for (qsizetype open = field.indexOf(u'{'); open >= 0; open = field.indexOf(u'{')) {
                const qsizetype close = field.indexOf(u'}', open);
                fixture.typos.insert(field.mid(open + 1, close - open - 1));
                field.remove(close, 1);
                field.remove(open, 1);
            }
            question[std::size_t(i)] = field;
        }
        fixture.questions.push_back(question);
    }
    return fixture;
}

// The fixture's questions from number 1 on, over and over up to `count`.
inline void fillWithFixture(QuestionStore& store, const QuizFixture& fixture, int count)
{
    for (int n = 1; n <= count; ++n) {
        const auto& q = fixture.questions[std::size_t(n - 1) % fixture.questions.size()];
        store.QuestText[n] = q[0];
        store.QuestVersions[n] = {q[1], q[2], q[3], q[4]};
        store.QuestReady[n] = 1;
    }
    store.setCount(count);
}

} // namespace qb::testing
