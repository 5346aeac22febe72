// Question list and question commands of the main window.

#include "ui/main/BaseHistory.h"
#include "ui/main/Form1.h"
#include "ui/main/QuestionListModel.h"

#include "ui/dialogs/BusyWindow.h"
#include "ui/dialogs/MessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyleFactory>
#include <QTextEdit>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

const QString& entryPrefix()
{
    return QuestionListModel::prefix();
}

// Styles that show the list as a menu (Fusion among them) size the popup by
// visiting every entry; with 30000 entries that is a visible stall each time the
// list drops down. As a plain list the popup looks at the visible rows only.
class ListPopupStyle : public QProxyStyle
{
public:
    ListPopupStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The list's model. The combo's own item model builds one item object per entry;
// this one makes an entry's text only when the row is shown.
QuestionListModel* listModel(QComboBox* combo, QObject* styleOwner)
{
    if (auto* model = qobject_cast<QuestionListModel*>(combo->model()))
        return model;
    auto* model = new QuestionListModel(combo);
    combo->setModel(model);
    // Rows all look alike: never measure them one by one.
    if (auto* view = qobject_cast<QListView*>(combo->view()))
        view->setUniformItemSizes(true);
    if (combo->sizeAdjustPolicy() == QComboBox::AdjustToContents)
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    auto* style = new ListPopupStyle;
    style->setParent(styleOwner); // outlives the combo, which goes with the window's children
    combo->setStyle(style);
    // The popup was set up for the menu look, which scrolls by arrows instead.
    combo->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return model;
}

// Empties the question display.
void clearDisplay(QTextEdit* question, const std::array<QTextEdit*, 4>& answers)
{
    question->clear();
    for (QTextEdit* box : answers)
        box->clear();
}

} // namespace

qint16 Form1::entryNumber(const QString& entry)
{
    const double value = std::nearbyint(leadingNumber(entry.mid(entryPrefix().size())));
    if (!(value >= std::numeric_limits<qint16>::min() &&
          value <= std::numeric_limits<qint16>::max()))
        return 0;
    return static_cast<qint16>(value);
}

void Form1::ReloadCombo()
{
    const BusyWindow busy(this);
    std::vector<qint16> entries;
    entries.reserve(std::size_t(qBound(0, m_store.count(), MaxQuest)));
    int select = -1;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!m_store.isReady(n))
            continue;
        // The entry of NumSelQuest, or the next one when that number is free.
        if (select < 0 && n >= NumSelQuest)
            select = int(entries.size());
        entries.push_back(qint16(n));
    }
    if (select < 0)
        select = int(entries.size()) - 1;

    {
        // Filling and selecting would each report a change of the current entry;
        // the question is shown once, below.
        const QSignalBlocker blocker(Combo1);
        listModel(Combo1, this)->setNumbers(std::move(entries));
        Combo1->setCurrentIndex(select);
    }
    if (select >= 0) {
        Combo1_Click();
    } else {
        clearDisplay(txtQuestion, txtVersion);
    }
    tellBaseChanged();
}

// Number of the selected entry, or 0 when none is selected (or its text names none).
qint16 Form1::selectedNumber() const
{
    if (Combo1->currentIndex() < 0)
        return 0;
    const qint16 n = entryNumber(Combo1->currentText());
    return n >= 1 && n <= MaxQuest ? n : 0;
}

void Form1::Combo1_Click()
{
    const qint16 n = selectedNumber();
    if (!n)
        return;
    NumSelQuest = n;
    txtQuestion->setPlainText(m_store.QuestText[n]);
    for (int i = 0; i < 4; ++i)
        txtVersion[i]->setPlainText(m_store.QuestVersions[n][i]);
}

void Form1::cmdNewQuest_Click()
{
    if (BaseName.isEmpty())
        return; // no base open (the command is about to be disabled)
    NumSelQuest = qint16(m_store.lowestFree());
    TitleText = u"Добавление вопроса №"_s + QString::number(NumSelQuest);
    openDialog(Dialog::Question);
}

void Form1::cmdEditQuest_Click()
{
    const qint16 n = selectedNumber();
    if (!n)
        return;
    NumSelQuest = n;
    TitleText = u"Изменение вопроса №"_s + QString::number(NumSelQuest);
    openDialog(Dialog::Question);
}

void Form1::cmdDelQuest_Click()
{
    // The timer disables the command within a tick; a key pressed before that
    // must not delete anything.
    if (Combo1->currentIndex() < 0)
        return;
    if (showMessage(this, u"Вы уверены, что хотите удалить этот вопрос ?"_s, Buttons::YesNo,
                    Icon::Question) != Answer::Yes)
        return;
    const int index = Combo1->currentIndex();
    const qint16 n = selectedNumber();
    if (!n)
        return;
    NumSelQuest = n;
    EditBase = true;
    auto change = m_history->questionChange(n, u"удаление вопроса №"_s + QString::number(n));
    const bool held = m_store.isReady(n);
    {
        // Removing the current entry would select a neighbour and show it.
        const QSignalBlocker blocker(Combo1);
        Combo1->removeItem(index);
        Combo1->setCurrentIndex(-1);
    }
    m_store.freeQuest(n);
    if (held)
        m_store.setCount(qMax(0, m_store.count() - 1));
    m_history->record(std::move(change));
    clearDisplay(txtQuestion, txtVersion);
    tellBaseChanged();
    TestSave();
}

void Form1::cmdDelAllQuest_Click()
{
    if (Combo1->count() == 0)
        return;
    if (showMessage(this, u"Вы уверены, что хотите удалить ВСЕ вопросы ?"_s, Buttons::YesNo,
                    Icon::Question) != Answer::Yes)
        return;
    EditBase = true;
    m_history->deleteAll();
    clearDisplay(txtQuestion, txtVersion);
    Combo1->clear();
    tellBaseChanged();
    TestSave();
}

} // namespace qb::ui
