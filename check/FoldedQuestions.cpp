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
    unsigned changed = slot.held ? 0u : AllFields;
    for (int f = 0; f < 5 && slot.held; ++f) {
        if (slot.raw[std::size_t(f)] != store.field(n, f))
            changed |= 1u << f;
    }
    if (!changed)
        return false;
    take(n, store, changed);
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

void FoldedQuestions::take(int n, const QuestionStore& store, unsigned changed)
{
    Slot& slot = m_slots[std::size_t(n)];
    if (!slot.held)
        changed = AllFields;
    if ((changed & 1u) && slot.held)
        dropKey(n);
    qsizetype size = 16;
    for (int f = 0; f < 5; ++f)
        size += store.field(n, f).size();
    QString fields;
    fields.reserve(size);
    fields += u' ';
    std::array<qsizetype, 5> at{};
    for (int f = 0; f < 5; ++f) {
        at[std::size_t(f)] = fields.size();
        if (changed & (1u << f)) {
            const QString& text = store.field(n, f);
            // A text the store alone holds gets a copy of its own, so that a
            // load may rewrite the store's in place; a shared one is copied by
            // whoever rewrites it.
            slot.raw[std::size_t(f)] =
                text.isDetached() ? QString(text.constData(), text.size()) : text;
            foldAppend(fields, text);
        } else {
            // An unchanged field keeps its folded form.
            fields += QStringView(slot.fields).mid(slot.at[std::size_t(f)], foldedLength(slot, f));
        }
        if (f == 0 && (changed & 1u))
            slot.question = fields.mid(at[0]);
        fields += f < 4 ? u" \n "_s : u" "_s;
    }
    slot.held = true;
    slot.fields = std::move(fields);
    slot.at = at;
    slot.answersAt = at[1] - 1;
    if ((changed & 1u) && !slot.question.isEmpty())
        insertSorted(m_byQuestion[slot.question], n);
}

qsizetype FoldedQuestions::foldedLength(const Slot& slot, int f)
{
    // Fields are divided by " \n " and the last ends with a space.
    const qsizetype end = f < 4 ? slot.at[std::size_t(f) + 1] - 3 : slot.fields.size() - 1;
    return end - slot.at[std::size_t(f)];
}

void FoldedQuestions::dropKey(int n)
{
    Slot& slot = m_slots[std::size_t(n)];
    if (slot.question.isEmpty())
        return;
    auto it = m_byQuestion.find(slot.question);
    if (it != m_byQuestion.end()) {
        it->removeOne(n);
        if (it->isEmpty())
            m_byQuestion.erase(it);
    }
    slot.question.clear();
}

void FoldedQuestions::drop(int n)
{
    dropKey(n);
    m_slots[std::size_t(n)] = Slot();
}

bool FoldedQuestions::contains(int n, const QString& needle, bool folded) const
{
    const Slot& slot = m_slots[std::size_t(n)];
    if (folded)
        return QStringView(slot.fields).contains(needle);
    for (const QString& text : slot.raw) {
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
