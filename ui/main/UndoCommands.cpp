/*
 * Undoes and redoes changes by putting stored states back into the question store, not by running
 * the command again. The base class turns the stack's calls into restoreBefore() and
 * restoreAfter(); each kind of change writes its state first and tells the view last, because the
 * view shows what the store then holds. The commands keep references, so the store and the view
 * must outlive them.
 */
#include "UndoCommands.h"

#include <utility>

namespace qb::ui {

void RecordedChange::undo()
{
    restoreBefore();
}

void RecordedChange::redo()
{
    // QUndoStack::push() calls redo() at once; that call only clears the flag, and later ones
    // restore.
    if (std::exchange(m_made, false))
        return;
    restoreAfter();
}

// Takes the record and element 0 here, so it must be built before the store is touched.
QuestionChange::QuestionChange(QuestionStore& store, UndoView& view, int number,
                               const QString& text)
    : RecordedChange(text), m_store(store), m_view(view), m_number(number),
      m_before(store.record(number)), m_countBefore(store.QuestText[0])
{
}

void QuestionChange::finish()
{
    m_after = m_store.record(m_number);
    m_countAfter = m_store.QuestText[0];
}

bool QuestionChange::isEmpty() const
{
    return m_before == m_after && m_countBefore == m_countAfter;
}

void QuestionChange::restore(const QuestionRecord& record, const QString& count)
{
    m_store.setRecord(m_number, record);
    m_store.QuestText[0] = count;
    m_view.questionsChanged(qint16(m_number));
}

AllQuestionsChange::AllQuestionsChange(QuestionStore& store, UndoView& view,
                                       QuestionRecords&& deleted, qint16 selected,
                                       const QString& text)
    : RecordedChange(text), m_store(store), m_view(view), m_other(std::move(deleted)),
      m_selected(selected)
{
}

// Its own inverse: each call trades the held records for the store's, so undo and redo are the
// same step.
void AllQuestionsChange::swap()
{
    m_store.swapRecords(m_other);
    m_view.questionsChanged(m_selected);
}

TextsChange::TextsChange(QuestionStore& store, UndoView& view, std::vector<Field> fields,
                         const QString& text)
    : RecordedChange(text), m_store(store), m_view(view), m_fields(std::move(fields))
{
    for (const Field& f : m_fields) {
        // Compares with the last number only, which is enough for ascending fields: 3, 3, 7 gives
        // 3, 7.
        if (m_numbers.empty() || m_numbers.back() != f.number)
            m_numbers.push_back(f.number);
    }
}

void TextsChange::restore(bool before)
{
    for (const Field& f : m_fields)
        m_store.field(f.number, f.field) = before ? f.before : f.after;
    m_view.textsChanged(m_numbers);
}

InformationChange::InformationChange(QuestionStore& store, UndoView& view, bool& zeroInfo,
                                     const QString& text)
    : RecordedChange(text), m_store(store), m_view(view), m_zeroInfo(zeroInfo),
      m_before(store.BaseInformation), m_zeroBefore(zeroInfo)
{
}

void InformationChange::finish()
{
    m_after = m_store.BaseInformation;
    m_zeroAfter = m_zeroInfo;
}

bool InformationChange::isEmpty() const
{
    return m_before == m_after && m_zeroBefore == m_zeroAfter;
}

void InformationChange::restore(const Fields& fields, bool zero)
{
    m_store.BaseInformation = fields;
    // Writes through the reference to the caller's own flag, which must change together with the
    // fields.
    m_zeroInfo = zero;
    m_view.informationChanged();
}

} // namespace qb::ui
