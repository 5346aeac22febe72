#include "BaseHistory.h"

#include "ui/dialogs/DialogHost.h"

#include "check/TextSearch.h"

using namespace Qt::StringLiterals;

namespace qb::ui {

BaseHistory::BaseHistory(DialogHost& base, QObject* parent) : QObject(parent), m_window(base) {}

void BaseHistory::restart()
{
    m_expected.reset();
    m_stack.clear();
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
            if (!(r.changed & (1u << f)))
                continue;
            QString& stored = store.field(r.number, f);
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
    std::swap(change, m_expected);
    return change;
}

void BaseHistory::recordExpected()
{
    if (m_expected)
        record(std::move(m_expected));
}

bool BaseHistory::undo()
{
    if (!m_stack.canUndo())
        return false;
    m_stack.undo();
    return true;
}

bool BaseHistory::redo()
{
    if (!m_stack.canRedo())
        return false;
    m_stack.redo();
    return true;
}

void BaseHistory::questionsChanged(qint16 number)
{
    emit questionsRestored(number);
}

void BaseHistory::informationChanged()
{
    emit informationRestored();
}

void BaseHistory::textsChanged(const std::vector<int>& numbers)
{
    emit textsRestored(numbers);
}

} // namespace qb::ui
