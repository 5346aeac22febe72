/*
 * Keeps a copy of a base's questions in numbered slots, each with its raw texts and one string of
 * folded fields, so that a search need not fold them again. The updates compare the slots with the
 * store; what differs goes through follow() to take(), which builds a new slot from refolded and
 * reused fields, or a kept slot is swapped back. Changed repeat keys are only queued, and
 * numbersOf() settles them into the index. Whatever alters which numbers are held must end in
 * listNumbers(), since clear() resets just the listed slots.
 */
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

// The same text; a text shared with the store (the most) is not read at all.
bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

} // namespace

FoldedQuestions::FoldedQuestions()
    : m_slots(std::size_t(MaxQuest) + 1), m_listedKey(std::size_t(MaxQuest) + 1),
      m_settling(std::size_t(MaxQuest) + 1)
{
}

FoldedQuestions::~FoldedQuestions() = default;

FoldedQuestions::Part FoldedQuestions::part(const std::vector<int>& numbers) const
{
    Part out;
    out.m_slots.reserve(numbers.size());
    for (int n : numbers) {
        if (held(n))
            out.m_slots.emplace_back(n, m_slots[std::size_t(n)]);
    }
    return out;
}

// Fills an empty copy; the keys are only queued here, so the cost of the index falls on the first
// numbersOf().
FoldedQuestions::FoldedQuestions(Part part) : FoldedQuestions()
{
    for (auto& [n, slot] : part.m_slots) {
        m_slots[std::size_t(n)] = std::move(slot);
        keyChanged(n);
    }
    listNumbers();
}

void FoldedQuestions::refold(int n, const std::array<QString, 5>& texts, unsigned changed)
{
    if (n < 1 || n > MaxQuest)
        return;
    // A copy, so that it still tells after take() whether the number was held before.
    const Slot from = m_slots[std::size_t(n)];
    take(n, {&texts[0], &texts[1], &texts[2], &texts[3], &texts[4]}, changed, from, false);
    if (!from.held)
        listNumbers();
}

// Merges two ascending lists: kept 3, 5 and offered 5, 7 give 3, offered 5, kept 5, 7. The update
// looks at the first entry of a number, so the offered slot wins.
void FoldedQuestions::offer(Part part)
{
    // Ascending like m_kept; an offered slot goes before a kept one of the same number.
    std::vector<std::pair<int, Slot>> merged;
    merged.reserve(m_kept.size() + part.m_slots.size());
    auto kept = m_kept.begin();
    for (auto& offered : part.m_slots) {
        for (; kept != m_kept.end() && kept->first < offered.first; ++kept)
            merged.push_back(std::move(*kept));
        merged.push_back(std::move(offered));
    }
    for (; kept != m_kept.end(); ++kept)
        merged.push_back(std::move(*kept));
    m_kept.swap(merged);
}

bool FoldedQuestions::update(const QuestionStore& store)
{
    m_changed.clear();
    // A full update keeps no replaced slots and discards offered ones.
    m_kept.clear();
    for (int n = 1; n <= MaxQuest; ++n) {
        if (follow(n, store, false))
            m_changed.push_back(n);
    }
    if (!m_changed.empty())
        listNumbers();
    return !m_changed.empty();
}

bool FoldedQuestions::update(const QuestionStore& store, const std::vector<int>& numbers)
{
    m_changed.clear();
    std::vector<std::pair<int, Slot>> kept;
    // m_kept is filled anew with what this update replaces, so a slot not taken back now is gone
    // afterwards.
    kept.swap(m_kept);
    m_kept.reserve(numbers.size());
    auto back = kept.begin(); // numbers and kept both ascend
    bool heldChanged = false;
    for (int n : numbers) {
        if (n < 1 || n > MaxQuest)
            continue;
        Slot& slot = m_slots[std::size_t(n)];
        const bool held = slot.held;
        while (back != kept.end() && back->first < n)
            ++back;
        // A text brought back (an undo, a redo) takes its folded form back.
        if (back != kept.end() && back->first == n && store.isReady(n) &&
            changedFields(slot, n, store) && !changedFields(back->second, n, store)) {
            // The current slot is moved out before the old one moves in, so the next update can
            // swap them again (undo, then redo). If nothing was held, the empty slot kept here
            // never matches, as changedFields() reports all fields for it.
            m_kept.emplace_back(n, std::move(slot));
            slot = std::move(back->second);
            keyChanged(n);
        } else if (!follow(n, store, true)) {
            continue;
        }
        m_changed.push_back(n);
        heldChanged = heldChanged || held != slot.held;
    }
    // Listing walks every possible number, so it is done once, and only when a number became held
    // or ceased to be.
    if (heldChanged)
        listNumbers();
    return !m_changed.empty();
}

// Bit f stands for field f: a new question text and a new third answer give 1 + 8 = 9. Zero means
// the slot is current.
unsigned FoldedQuestions::changedFields(const Slot& slot, int n, const QuestionStore& store)
{
    if (!slot.held)
        return AllFields;
    unsigned changed = 0;
    for (int f = 0; f < 5; ++f) {
        if (!sameText(slot.raw[std::size_t(f)], store.field(n, f)))
            changed |= 1u << f;
    }
    return changed;
}

bool FoldedQuestions::follow(int n, const QuestionStore& store, bool keep)
{
    Slot& slot = m_slots[std::size_t(n)];
    if (!store.isReady(n)) {
        if (!slot.held)
            return false;
        if (keep)
            m_kept.emplace_back(n, std::move(slot));
        drop(n);
        return true;
    }
    const unsigned changed = changedFields(slot, n, store);
    if (!changed)
        return false;
    if (keep && slot.held) {
        // Moved before take() so that the old folded fields can be reused from their new place;
        // take() does not touch m_kept, so the reference stays valid.
        m_kept.emplace_back(n, std::move(slot));
        take(n, store, changed, m_kept.back().second);
    } else {
        take(n, store, changed, slot);
    }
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

// The settling flags must go together with the queue: a flag left set would make keyChanged()
// ignore that number from then on.
void FoldedQuestions::clear()
{
    for (int n : m_numbers)
        m_slots[std::size_t(n)] = Slot();
    m_numbers.clear();
    m_changed.clear();
    m_kept.clear();
    m_byQuestion.clear();
    std::fill(m_listedKey.begin(), m_listedKey.end(), QString());
    std::fill(m_settling.begin(), m_settling.end(), false);
    m_keysToSettle.clear();
}

void FoldedQuestions::take(int n, const QuestionStore& store, unsigned changed, const Slot& from)
{
    take(n,
         {&store.field(n, 0), &store.field(n, 1), &store.field(n, 2), &store.field(n, 3),
          &store.field(n, 4)},
         changed, from, true);
}

// Builds the slot aside and stores it last, because `from` may be the very slot being replaced.
void FoldedQuestions::take(int n, const std::array<const QString*, 5>& texts, unsigned changed,
                           const Slot& from, bool ownCopy)
{
    if (!from.held)
        changed = AllFields;
    // The dividers need 1 + 4 * 3 + 1 = 14 units; the reserve only saves reallocations.
    qsizetype size = 16;
    for (int f = 0; f < 5; ++f)
        size += texts[std::size_t(f)]->size();
    Slot next;
    QString& fields = next.fields;
    fields.reserve(size);
    fields += u' ';
    for (int f = 0; f < 5; ++f) {
        next.at[std::size_t(f)] = fields.size();
        if (changed & (1u << f)) {
            const QString& text = *texts[std::size_t(f)];
            // A text the store alone holds gets a copy of its own, so that a
            // load may rewrite the store's in place; a shared one is copied by
            // whoever rewrites it.
            next.raw[std::size_t(f)] =
                ownCopy && text.isDetached() ? QString(text.constData(), text.size()) : text;
            foldAppend(fields, text);
        } else {
            // An unchanged field keeps its folded form.
            next.raw[std::size_t(f)] = from.raw[std::size_t(f)];
            fields += QStringView(from.fields).mid(from.at[std::size_t(f)], foldedLength(from, f));
        }
        // The key is cut out before the divider is appended, while the folded question text is
        // still the end of the string.
        if (f == 0)
            next.question = (changed & 1u) ? fields.mid(next.at[0]) : from.question;
        fields += f < 4 ? u" \n "_s : u" "_s;
    }
    next.held = true;
    // For folded texts "ab", "c", ... the string starts " ab \n c": at[0] is 1, at[1] is 6 and
    // answersAt is 5, the space before the first answer. The question text is then the first 4
    // units, " ab ".
    next.answersAt = next.at[1] - 1;
    m_slots[std::size_t(n)] = std::move(next);
    if (changed & 1u)
        keyChanged(n);
}

// With at[0] = 1 and at[1] = 6, field 0 is 6 - 3 - 1 = 2 units long.
qsizetype FoldedQuestions::foldedLength(const Slot& slot, int f)
{
    // Fields are divided by " \n " and the last ends with a space.
    const qsizetype end = f < 4 ? slot.at[std::size_t(f) + 1] - 3 : slot.fields.size() - 1;
    return end - slot.at[std::size_t(f)];
}

// The flag keeps a number from being queued twice, however often its text changes between two
// lookups.
void FoldedQuestions::keyChanged(int n)
{
    if (m_settling[std::size_t(n)])
        return;
    m_settling[std::size_t(n)] = true;
    m_keysToSettle.push_back(n);
}

// Moves each queued number from the key it is listed under to its present one. m_listedKey
// remembers the former, since the slot may have changed several times meanwhile.
void FoldedQuestions::settleKeys() const
{
    for (int n : m_keysToSettle) {
        m_settling[std::size_t(n)] = false;
        QString& listed = m_listedKey[std::size_t(n)];
        const QString& key = m_slots[std::size_t(n)].question;
        // Changed and changed back, or never listed and still without a key: the index is right
        // already.
        if (sameText(listed, key))
            continue;
        if (!listed.isEmpty()) {
            auto it = m_byQuestion.find(listed);
            if (it != m_byQuestion.end()) {
                it->removeOne(n);
                if (it->isEmpty())
                    m_byQuestion.erase(it);
            }
        }
        // A text that folds to nothing is not indexed, so such questions do not count as repeats
        // of each other.
        if (!key.isEmpty())
            insertSorted(m_byQuestion[key], n);
        listed = key;
    }
    m_keysToSettle.clear();
}

QList<int> FoldedQuestions::numbersOf(const QString& folded) const
{
    settleKeys();
    return m_byQuestion.value(folded);
}

// The emptied slot has an empty key, which takes the number out of the index when keys are
// settled. Listing the numbers is left to the caller.
void FoldedQuestions::drop(int n)
{
    m_slots[std::size_t(n)] = Slot();
    keyChanged(n);
}

// The slot is read without a range check, so `n` must lie within 0..MaxQuest.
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

void FoldedQuestion::fold()
{
    // The layout of FoldedQuestions::take, so that one search reads both.
    fields = u" "_s;
    for (int f = 0; f < 5; ++f) {
        const qsizetype at = fields.size();
        foldAppend(fields, raw[std::size_t(f)]);
        if (f == 0)
            question = fields.mid(at);
        fields += f < 4 ? u" \n "_s : u" "_s;
        if (f == 0)
            answersAt = fields.size() - 1;
    }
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
    // Without this return, a text of gaps alone would get a space at both ends below and become a
    // needle of two spaces.
    if (core.isEmpty())
        return core;
    // foldText drops a gap at either end: one space keeps a word's edge.
    const QString edges = foldText(u'x' + text + u'x');
    // For "кот " the probe does not start with "x ", so nothing is prepended, but it ends with "
    // x", so the needle gets a space at its end.
    if (edges.startsWith(u"x "_s))
        core.prepend(u' ');
    if (edges.endsWith(u" x"_s))
        core.append(u' ');
    return core;
}

} // namespace qb::check
