/*
 * Lists the words the speller keeps for the user and lets one be taken out and put back. Both
 * changes go to the speller first, and only when it reports no failure does fill() rebuild the
 * list from the speller's words, so the rows follow the dictionary rather than being edited in
 * place. The word removed last waits in m_deleted, where the undo key finds it. A failure is shown
 * in a message and leaves the rows as they were.
 */
#include "ui/dialogs/DictionaryDialog.h"

#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/Placement.h"
#include "ui/dialogs/SpellChecking.h"

#include "base/AppInfo.h"
#include "settings/SettingsStore.h"
#include "spell/Speller.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qb::ui {

// The speller is held by reference, so one passed in must outlive the dialog.
DictionaryDialog::DictionaryDialog(DialogHost& host, spell::Speller* speller)
    : QDialog(host.ownerWindow()),
      m_speller(speller ? *speller : dialogSpeller(host.settings().folder(appTitle())))
{
    setObjectName(u"DictionaryDialog"_s);
    setWindowTitle(u"Словарь"_s);
    if (QWidget* owner = host.ownerWindow())
        setWindowIcon(owner->windowIcon());

    lblFile = new QLabel(this);
    lblFile->setObjectName(u"lblFile"_s);
    lblFile->setWordWrap(true);
    lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFile->setText(u"Свои слова, которые проверка орфографии считает верными. Файл: "_s +
                     QDir::toNativeSeparators(m_speller.userDictionaryPath()));
    lblFile->setAccessibleName(u"Файл словаря"_s);

    lstWords = new QListWidget(this);
    lstWords->setObjectName(u"lstWords"_s);
    lstWords->setAccessibleName(u"Свои слова"_s);
    lstWords->setToolTip(u"Слова, добавленные командой «Добавить в словарь»"_s);
    lstWords->setMinimumSize(320, 260);

    cmdDelete = new QPushButton(u"&Удалить"_s, this);
    cmdDelete->setObjectName(u"cmdDelete"_s);
    cmdDelete->setToolTip(u"Убрать выбранное слово из словаря (Del); Ctrl+Z вернёт его"_s);
    cmdDelete->setAutoDefault(false);
    cmdClose = new QPushButton(u"Закрыть"_s, this);
    cmdClose->setObjectName(u"cmdClose"_s);
    cmdClose->setToolTip(u"Закрыть окно словаря"_s);
    cmdClose->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDelete);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFile);
    layout->addWidget(lstWords, 1);
    layout->addLayout(buttons);

    connect(cmdDelete, &QPushButton::clicked, this, &DictionaryDialog::deleteWord);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    // Connected before the first fill(), so that the row chosen there already sets the button's
    // state.
    connect(lstWords, &QListWidget::currentRowChanged, this,
            [this](int row) { cmdDelete->setEnabled(row >= 0); });
    // The list on disk, which another editor may have changed since.
    m_speller.loadUserDictionary(m_speller.userDictionaryPath());
    fill();
    centreOverOwner(this);
}

void DictionaryDialog::fill(const QString& select)
{
    // Read before clear(), which loses the current row; no current row (-1) counts as row 0.
    const int row = std::max(lstWords->currentRow(), 0);
    lstWords->clear();
    const QStringList words = m_speller.userWords();
    lstWords->addItems(words);
    if (words.isEmpty()) {
        lstWords->addItem(u"Словарь пуст: слова добавляются командой «Добавить в словарь»"_s);
        // Without flags the hint can be neither selected nor enabled, and deleteWord() tells it
        // from a word by that.
        lstWords->item(0)->setFlags(Qt::NoItemFlags);
        cmdDelete->setEnabled(false);
        return;
    }
    const qsizetype at = select.isEmpty() ? -1 : words.indexOf(select);
    // A word to select wins; otherwise the row number stays, held to the new end. After row 2 of
    // three words is deleted, min(2, 1) picks row 1, the new last one; after row 0 it stays 0, now
    // the following word.
    lstWords->setCurrentRow(at >= 0 ? int(at) : std::min(row, int(words.size()) - 1));
}

void DictionaryDialog::deleteWord()
{
    QListWidgetItem* item = lstWords->currentItem();
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    const QString word = item->text();
    if (const auto failure = m_speller.removeFromUserDictionary(word)) {
        showMessage(this, failure->text(), Buttons::Ok, Icon::Critical);
        return;
    }
    // Set only once the removal succeeded, and it replaces the word before it: undo goes one
    // deletion back.
    m_deleted = word;
    fill();
    lstWords->setFocus();
}

void DictionaryDialog::undoDelete()
{
    // Taking the word empties m_deleted, so another Ctrl+Z goes on to QDialog.
    const QString word = std::exchange(m_deleted, QString());
    if (const auto failure = m_speller.addToUserDictionary(word)) {
        showMessage(this, failure->text(), Buttons::Ok, Icon::Critical);
        return;
    }
    // Passing the word selects it wherever the speller's order puts it.
    fill(word);
}

void DictionaryDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        deleteWord();
        return;
    }
    if (event->matches(QKeySequence::Undo) && !m_deleted.isEmpty()) {
        undoDelete();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qb::ui
