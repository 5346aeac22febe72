// "Копировать вопрос" and "Вставить вопрос" of the "Правка" menu: questions
// carried between bases, or from a spreadsheet's rows, through the clipboard.

#include "ui/main/BaseHistory.h"
#include "ui/main/Form1.h"
#include "ui/main/MenuItem.h"

#include "base/QuestionRows.h"
#include "ui/dialogs/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QUndoStack>

using namespace Qt::StringLiterals;

namespace qb::ui {

// Carries questions between bases through the clipboard. Copy puts the one selected question there
// twice, as the program's own format and as plain text; paste prefers the own format and falls
// back to text. Paste settles what can refuse it, from unreadable rows to too few free numbers,
// before it touches the store, so a refused paste changes nothing. Accepted rows take the lowest
// free question numbers and pass through the history, and then the list is reloaded with the first
// of them as the selected number.
void Form1::buildClipboardItems()
{
    m_editMenu->addSeparator();
    // Ctrl+C is the count tool's: the pair takes Shift with it.
    mnuEditCopyQuestion =
        menuItem(m_editMenu, u"mnuEditCopyQuestion"_s, u"&Копировать вопрос"_s,
                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                 u"Скопировать выбранный вопрос, чтобы вставить его в другую базу или таблицу"_s);
    mnuEditPasteQuestion =
        menuItem(m_editMenu, u"mnuEditPasteQuestion"_s, u"В&ставить вопрос"_s,
                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
                 u"Добавить в базу скопированные вопросы или строки таблицы из пяти ячеек"_s);
    mnuEditCopyQuestion->setEnabled(false);
    mnuEditPasteQuestion->setEnabled(false);
    connect(mnuEditCopyQuestion, &QAction::triggered, this, &Form1::mnuEditCopyQuestion_Click);
    connect(mnuEditPasteQuestion, &QAction::triggered, this, &Form1::mnuEditPasteQuestion_Click);
}

void Form1::mnuEditCopyQuestion_Click()
{
    // Zero stands for no selection, and a number that is not ready holds no question to copy.
    const qint16 n = selectedNumber();
    if (!n || !m_store.isReady(n))
        return;
    const auto& answers = m_store.QuestVersions[n];
    const QList<QuestionRow> rows{
        {m_store.QuestText[n], answers[0], answers[1], answers[2], answers[3]}};
    // The clipboard takes ownership of the object in setMimeData, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(QuestionRowsMime), questionRowsData(rows));
    mime->setText(questionRowsText(rows));
    QApplication::clipboard()->setMimeData(mime);
}

void Form1::mnuEditPasteQuestion_Click()
{
    // A save that is running writes the store as it is; a base open read only
    // takes no change.
    if (BaseName.isEmpty() || m_saving || readOnly())
        return;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    const QString own = QString::fromLatin1(QuestionRowsMime);
    QString error;
    std::optional<QList<QuestionRow>> rows;
    if (mime && mime->hasFormat(own))
        rows = questionRowsFromData(mime->data(own), error);
    else if (mime && mime->hasText())
        rows = questionRowsFromText(mime->text(), error);
    else
        rows.emplace();
    // An optional without a value means the reading failed and error says why; a list that is
    // present but empty means there was nothing to paste.
    if (!rows) {
        showMessage(this, u"Вопросы не вставлены: "_s + error + u'.', Buttons::Ok, Icon::Critical);
        return;
    }
    if (rows->isEmpty()) {
        showMessage(this, u"В буфере обмена нет вопросов."_s, Buttons::Ok, Icon::Critical);
        return;
    }
    int free = 0;
    for (int n = 1; n <= MaxQuest; ++n)
        free += !m_store.isReady(n);
    // The count also bounds the search below: with 3 free numbers and 5 rows nothing is stored, so
    // the loop never looks past MaxQuest.
    if (rows->size() > free) {
        showMessage(this,
                    u"Вопросы не вставлены: в базе есть место ещё для "_s + QString::number(free) +
                        u" из "_s + QString::number(rows->size()) + u'.',
                    Buttons::Ok, Icon::Critical);
        return;
    }

    // Every row a new question, as Add stores it, and all of them one step of
    // the history.
    QUndoStack& stack = m_history->stack();
    stack.beginMacro(rows->size() == 1
                         ? u"вставка вопроса"_s
                         : u"вставка вопросов ("_s + QString::number(rows->size()) + u')');
    int first = 0;
    // Kept from row to row, so each search goes on after the last number filled: with 1, 2 and 4
    // taken, two rows land in 3 and 5.
    int n = 0;
    for (const QuestionRow& row : std::as_const(*rows)) {
        do
            ++n;
        while (m_store.isReady(n));
        if (!first)
            first = n;
        // The change is begun before the question is written and recorded after its text, ready
        // mark and count are in place; the writes must stay between the two.
        auto change = m_history->questionChange(n, u"вставка вопроса №"_s + QString::number(n));
        m_store.QuestText[n] = row[0];
        for (int a = 0; a < 4; ++a)
            m_store.QuestVersions[n][a] = row[std::size_t(a + 1)];
        m_store.QuestReady[n] = 1;
        m_store.setCount(m_store.count() + 1);
        m_history->record(std::move(change));
    }
    stack.endMacro();
    EditBase = true;
    NumSelQuest = qint16(first);
    ReloadCombo();
    TestSave();
}

} // namespace qb::ui
