// The "Правка" menu's find and check commands, and what the windows they open
// ask of the main window.

#include "ui/main/Form1.h"
#include "ui/main/MenuItem.h"
#include "ui/main/QuestionListModel.h"

#include "ui/side/BaseWatch.h"
#include "ui/side/CheckWindow.h"
#include "ui/side/FindWindow.h"

#include "check/TextSearch.h"
#include "settings/SettingsKeys.h"
#include "ui/main/BaseHistory.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// Shows a window made once, in front, with the keyboard.
void bringUp(QWidget* window)
{
    // For a window that is already visible show() does nothing; the two calls after it bring it
    // back from behind the others.
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void Form1::buildFindItems()
{
    // Below the undo commands, which made the menu.
    m_editMenu->setToolTipsVisible(true);
    m_editMenu->addSeparator();
    mnuEditFind =
        menuItem(m_editMenu, u"mnuEditFind"_s, u"&Найти..."_s, {QKeySequence(Qt::CTRL | Qt::Key_F)},
                 u"Найти вопросы по тексту вопроса или ответов"_s);
    mnuEditFindNext =
        menuItem(m_editMenu, u"mnuEditFindNext"_s, u"Найти &далее"_s, {QKeySequence(Qt::Key_F3)},
                 u"Перейти к следующему найденному вопросу"_s);
    mnuEditFindPrevious = menuItem(m_editMenu, u"mnuEditFindPrevious"_s, u"Найти &ранее"_s,
                                   {QKeySequence(Qt::SHIFT | Qt::Key_F3)},
                                   u"Перейти к предыдущему найденному вопросу"_s);
    mnuEditReplace =
        menuItem(m_editMenu, u"mnuEditReplace"_s, u"&Заменить..."_s,
                 {QKeySequence(Qt::CTRL | Qt::Key_H)}, u"Заменить текст в вопросах и ответах"_s);
    m_editMenu->addSeparator();
    mnuEditCheck =
        menuItem(m_editMenu, u"mnuEditCheck"_s, u"Проверить &базу..."_s, {QKeySequence(Qt::Key_F7)},
                 u"Найти повторы, одинаковые и пустые ответы и то, что файл не сохранит"_s);

    // The first tick enables them with a base.
    for (QAction* a :
         {mnuEditFind, mnuEditFindNext, mnuEditFindPrevious, mnuEditReplace, mnuEditCheck})
        a->setEnabled(false);
    connect(mnuEditFind, &QAction::triggered, this, &Form1::mnuEditFind_Click);
    connect(mnuEditFindNext, &QAction::triggered, this, &Form1::mnuEditFindNext_Click);
    connect(mnuEditFindPrevious, &QAction::triggered, this, &Form1::mnuEditFindPrevious_Click);
    connect(mnuEditReplace, &QAction::triggered, this, &Form1::mnuEditReplace_Click);
    connect(mnuEditCheck, &QAction::triggered, this, &Form1::mnuEditCheck_Click);
}

// BaseName alone decides the outcome, so callers set or clear it first. In both branches the
// collection is pointed at its new place before the notice goes out.
void Form1::tellBaseChanged()
{
    if (BaseName.isEmpty()) {
        m_baseWatch->collection().follow(QString(), QString());
        m_baseWatch->tellClosed();
        return;
    }
    // A new base belongs with the folder its first save starts in.
    const bool unnamed = BaseName == u"New"_s;
    QString folder;
    if (!unnamed)
        folder = QFileInfo(BaseName).absolutePath();
    else if (keys::startFolder(m_settings) == keys::StartFolder::Remembered)
        folder = keys::read(m_settings, keys::Path);
    else
        folder = QDir::currentPath();
    // An unnamed base has a folder but no file yet, so the file is passed empty and not as "New".
    m_baseWatch->collection().follow(folder, unnamed ? QString() : BaseName);
    m_baseWatch->tellChanged();
}

// Goes through the list, so the question is shown by the same path as a choice made by the user. A
// number without a row is ignored, and so is a list whose model is of another type.
void Form1::chooseQuestion(int n)
{
    auto* model = qobject_cast<QuestionListModel*>(Combo1->model());
    const int row = model ? model->rowOf(n) : -1;
    if (row < 0)
        return;
    // QComboBox signals only a change of index, so setting the row it already has would not reach
    // Combo1_Click.
    if (Combo1->currentIndex() == row)
        Combo1_Click(); // shown again, as a choice in the list would
    else
        Combo1->setCurrentIndex(row);
}

// One window serves both commands: it is made at the first use, kept, and only switched between
// finding and replacing.
void Form1::openFindWindow(bool replacing)
{
    if (!m_findWindow)
        m_findWindow = new FindWindow(*this);
    m_findWindow->showReplace(replacing);
    bringUp(m_findWindow);
    m_findWindow->txtFind->setFocus(Qt::ShortcutFocusReason);
    // With the old search text selected, typing replaces it at once.
    m_findWindow->txtFind->selectAll();
}

void Form1::mnuEditFind_Click()
{
    openFindWindow(false);
}

void Form1::mnuEditReplace_Click()
{
    openFindWindow(true);
}

// Field 0 is the question and 1 to 4 are the answers. The selection is made in whatever the boxes
// show now, so the question has to be chosen beforehand.
void Form1::selectShownText(int field, qsizetype start, qsizetype length)
{
    if (field < 0 || field > 4)
        return;
    QTextEdit* box = field == 0 ? txtQuestion : txtVersion[std::size_t(field - 1)];
    // characterCount() includes the closing paragraph mark, so the last valid position is one
    // less. For "abc" it gives 4 and end is 3; a start of 2 with a length of 5 then selects only
    // the "c".
    const int end = box->document()->characterCount() - 1;
    QTextCursor cursor(box->document());
    cursor.setPosition(int(qBound(qsizetype(0), start, qsizetype(end))));
    cursor.setPosition(int(qBound(qsizetype(0), start + length, qsizetype(end))),
                       QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
}

// Returns true only when the replacements were stored; false means that neither the base nor its
// edited mark was touched.
bool Form1::storeReplacements(const std::vector<check::Replacement>& replacements,
                              const QString& caption)
{
    // A save that is running writes the store as it is; a base open read only
    // takes no change.
    if (m_saving || readOnly() || BaseName.isEmpty() || replacements.empty())
        return false;
    EditBase = true;
    m_history->replaceTexts(replacements, caption);
    std::vector<int> numbers;
    numbers.reserve(replacements.size());
    for (const check::Replacement& r : replacements)
        numbers.push_back(r.number);
    showTextsChanged(numbers);
    TestSave();
    return true;
}

// The numbers must be in ascending order, as the binary search relies on it; storeReplacements
// passes them in the order of its replacements. With question 7 shown, 2, 7, 9 fills the boxes
// again and 2, 9 leaves them alone; the watch is told in either case.
void Form1::showTextsChanged(const std::vector<int>& numbers)
{
    const qint16 shown = selectedNumber();
    if (shown && std::binary_search(numbers.begin(), numbers.end(), int(shown)))
        Combo1_Click();
    m_baseWatch->tellChanged(numbers);
}

void Form1::mnuEditFindNext_Click()
{
    // Nothing looked for yet: the find window is where to say what.
    if (!m_findWindow || !m_findWindow->findNext())
        mnuEditFind_Click();
}

void Form1::mnuEditFindPrevious_Click()
{
    // A window not made yet and a search that reports no success end alike, in the find window.
    if (!m_findWindow || !m_findWindow->findPrevious())
        mnuEditFind_Click();
}

void Form1::mnuEditCheck_Click()
{
    // A window kept from an earlier call may list results older than the latest edits, so its
    // checks run again before it comes to the front.
    if (!m_checkWindow)
        m_checkWindow = new CheckWindow(*this);
    else
        m_checkWindow->runChecks();
    bringUp(m_checkWindow);
}

} // namespace qb::ui
