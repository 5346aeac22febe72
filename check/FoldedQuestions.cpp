#include "FoldedQuestions.h"

#include "BaseCheck.h"

#include <QStringView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qb::check {

namespace {

void insertSorted(QList<int>& list, int n)
{
    list.insert(std::lower_bound(list.begin(), list.end(), n) - list.begin(), n);
}

} // namespace

FoldedQuestions::FoldedQuestions() : m_slots(std::size_t(MaxQuest) + 1) {}

FoldedQuestions::~FoldedQuestions() = default;

bool FoldedQuestions::update(const QuestionStore& store)
{
    m_changed.clear();
    for (int n = 1; n <= MaxQuest; ++n) {
        if (follow(n, store))
            m_changed.push_back(n);
    }
    if (!m_changed.empty())
        listNumbers();
    return !m_changed.empty();
}

bool FoldedQuestions::update(const QuestionStore& store, const std::vector<int>& numbers)
{
    m_changed.clear();
    bool heldChanged = false;
    for (int n : numbers) {
        if (n < 1 || n > MaxQuest)
            continue;
        const bool held = m_slots[std::size_t(n)].held;
        if (follow(n, store)) {
            m_changed.push_back(n);
            heldChanged = heldChanged || held != m_slots[std::size_t(n)].held;
        }
    }
    if (heldChanged)
        listNumbers();
    return !m_changed.empty();
}

bool FoldedQuestions::follow(int n, const QuestionStore& store)
{
    Slot& slot = m_slots[std::size_t(n)];
    if (!store.isReady(n)) {
        if (!slot.held)
            return false;
        drop(n);
        return true;
    }
    bool equal = slot.held;
    for (int f = 0; f < 5 && equal; ++f)
        equal = slot.raw[std::size_t(f)] == store.field(n, f);
    if (equal)
        return false;
    if (slot.held)
        drop(n);
    take(n, store);
    return true;
}

void FoldedQuestions::listNumbers()
{
    m_numbers.clear();
    for (int n = 1; n <= MaxQuest; ++n) {
        if (m_slots[std::size_t(n)].held)
            m_numbers.push_back(n);
    }
}

void FoldedQuestions::clear()
{
    for (int n : m_numbers)
        m_slots[std::size_t(n)] = Slot();
    m_numbers.clear();
    m_changed.clear();
    m_byQuestion.clear();
}

void FoldedQuestions::take(int n, const QuestionStore& store)
{
    Slot& slot = m_slots[std::size_t(n)];
    slot.held = true;
    slot.FoldedQuestion::take(store, n);
    if (!slot.question.isEmpty())
        insertSorted(m_byQuestion[slot.question], n);
}

void FoldedQuestion::take(const QuestionStore& store, int n)
{
    for (int f = 0; f < 5; ++f) {
        const QString& text = store.field(n, f);
        // A copy of its own: the store's text may then be rewritten in place.
        raw[std::size_t(f)] = QString(text.constData(), text.size());
    }
    fold();
}

void FoldedQuestion::fold()
{
    QString folded;
    fields = u" "_s;
    for (int f = 0; f < 5; ++f) {
        foldInto(folded, raw[std::size_t(f)]);
        if (f == 0)
            question = folded;
        fields += folded + (f < 4 ? u" \n "_s : u" "_s);
        if (f == 0)
            answersAt = fields.size() - 1;
    }
}

void FoldedQuestions::drop(int n)
{
    Slot& slot = m_slots[std::size_t(n)];
    if (!slot.question.isEmpty()) {
        auto it = m_byQuestion.find(slot.question);
        if (it != m_byQuestion.end()) {
            it->removeOne(n);
            if (it->isEmpty())
                m_byQuestion.erase(it);
        }
    }
    slot = Slot();
}

bool FoldedQuestions::contains(int n, const QString& needle, bool folded) const
{
    return m_slots[std::size_t(n)].contains(needle, folded);
}

bool FoldedQuestion::contains(const QString& needle, bool folded) const
{
    if (folded)
        return QStringView(fields).contains(needle);
    for (const QString& text : raw) {
        if (QStringView(text).contains(needle))
            return true;
    }
    return false;
}

QString foldNeedle(const QString& text)
{
    QString core = foldText(text);
    if (core.isEmpty())
        return core;
    // foldText drops a gap at either end: one space keeps a word's edge.
    const QString edges = foldText(u'x' + text + u'x');
    if (edges.startsWith(u"x "_s))
        core.prepend(u' ');
    if (edges.endsWith(u" x"_s))
        core.append(u' ');
    return core;
}

} // namespace qb::check
