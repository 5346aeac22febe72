/*
 * Records changes to the question base as undo steps and tells the window what a step restored.
 * For one question, the change object is made before the store is altered, then record() finishes
 * and pushes it. Around a dialog the order is expect(), recordExpected() once the base has
 * changed, then endExpect(). During undo() and redo() the change callbacks only collect into
 * members, which tellStep() empties and sends as signals.
 */
#include "BaseHistory.h"

#include "ui/dialogs/DialogHost.h"

#include "check/TextSearch.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace qb::ui {

BaseHistory::BaseHistory(DialogHost& base, QObject* parent) : QObject(parent), m_window(base) {}

void BaseHistory::restart()
{
    m_expected.reset();
    m_stack.clear();
    // clear() leaves the stack clean, so resetClean() must follow it: the empty history of an
    // already changed base then does not count as saved.
    if (m_window.EditBase)
        m_stack.resetClean();
}

std::unique_ptr<QuestionChange> BaseHistory::questionChange(int n, const QString& text)
{
    return std::make_unique<QuestionChange>(m_window.store(), *this, n, text);
}

void BaseHistory::record(std::unique_ptr<RecordedChange> change)
{
    change->finish();
    // A push drops the steps waiting to be redone, so a change that did nothing is destroyed here
    // instead.
    if (!change->isEmpty())
        m_stack.push(change.release());
}

void BaseHistory::deleteAll()
{
    QuestionRecords deleted;
    m_window.store().swapRecords(deleted);
    record(std::make_unique<AllQuestionsChange>(m_window.store(), *this, std::move(deleted),
                                                m_window.NumSelQuest, u"удаление всех вопросов"_s));
}

void BaseHistory::replaceTexts(const std::vector<check::Replacement>& replacements,
                               const QString& text)
{
    QuestionStore& store = m_window.store();
    std::vector<TextsChange::Field> fields;
    fields.reserve(replacements.size());
    for (const check::Replacement& r : replacements) {
        for (int f = 0; f < 5; ++f) {
            // Bit f of changed stands for field f: the value 5 takes fields 0 and 2 and skips the
            // rest.
            if (!(r.changed & (1u << f)))
                continue;
            QString& stored = store.field(r.number, f);
            // stored refers into the store, so the old text is copied before the next line
            // overwrites it.
            fields.push_back({r.number, f, stored, r.fields[std::size_t(f)]});
            stored = r.fields[std::size_t(f)];
        }
    }
    m_stack.push(new TextsChange(store, *this, std::move(fields), text));
}

std::unique_ptr<RecordedChange> BaseHistory::expect(Dialog which)
{
    std::unique_ptr<RecordedChange> change;
    if (which == Dialog::Question && m_window.NumSelQuest >= 1 &&
        m_window.NumSelQuest <= MaxQuest) {
        // The dialog's caption names the change: "Изменение вопроса №5".
        QString text = m_window.TitleText;
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        change = questionChange(m_window.NumSelQuest, text);
    } else if (which == Dialog::Information) {
        change = std::make_unique<InformationChange>(m_window.store(), *this, m_window.ZeroInfo,
                                                     u"изменение информации о базе"_s);
    }
    // With no match above, change is null and nothing is expected while the new dialog is open.
    std::swap(change, m_expected);
    return change;
}

void BaseHistory::recordExpected()
{
    // The move leaves m_expected null, so a second call before the next expect() records nothing.
    if (m_expected)
        record(std::move(m_expected));
}

bool BaseHistory::undo()
{
    if (!m_stack.canUndo())
        return false;
    m_stepping = true;
    m_stack.undo();
    tellStep();
    return true;
}

bool BaseHistory::redo()
{
    if (!m_stack.canRedo())
        return false;
    m_stepping = true;
    m_stack.redo();
    tellStep();
    return true;
}

void BaseHistory::tellStep()
{
    m_stepping = false;
    // Both are emptied before the signals go out, so a slot that starts another step finds no old
    // numbers.
    const std::optional<qint16> questions = std::exchange(m_questions, std::nullopt);
    std::vector<int> texts = std::exchange(m_texts, {});
    // A refilled list shows every text again.
    if (questions) {
        emit questionsRestored(*questions);
    } else if (!texts.empty()) {
        // unique() drops only equal neighbours, so the sort comes first: 7, 3, 7 becomes 3, 7.
        std::sort(texts.begin(), texts.end());
        texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
        emit textsRestored(texts);
    }
    if (std::exchange(m_information, false))
        emit informationRestored();
}

// Within undo() and redo() what a change restored is kept for the end of the
// step; the stack stepped by other hands is told at once.
void BaseHistory::questionsChanged(qint16 number)
{
    // When one step holds several changes, the number told last is kept.
    if (m_stepping)
        m_questions = number;
    else
        emit questionsRestored(number);
}

void BaseHistory::informationChanged()
{
    if (m_stepping)
        m_information = true;
    else
        emit informationRestored();
}

void BaseHistory::textsChanged(const std::vector<int>& numbers)
{
    if (m_stepping)
        m_texts.insert(m_texts.end(), numbers.begin(), numbers.end());
    else
        emit textsRestored(numbers);
}

} // namespace qb::ui
