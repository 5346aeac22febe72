#include "ui/dialogs/SpellChecking.h"

#include "spell/Speller.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/SpellAccessible.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace qb::ui {

class SpellHighlighter : public QSyntaxHighlighter
{
public:
    // Owned by `document`, and set on it by the caller.
    SpellHighlighter(spell::Speller& speller, QTextDocument* document)
        : QSyntaxHighlighter(static_cast<QObject*>(document)), m_speller(speller)
    {
        m_format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        m_format.setUnderlineColor(Qt::red);
        // A probable name is still unknown, and may be misspelt itself: shown,
        // but a dotted grey line does not call for attention as a typo does.
        m_nameFormat.setUnderlineStyle(QTextCharFormat::DotLine);
        m_nameFormat.setUnderlineColor(QColor(0x90, 0x90, 0x90));
    }

    // The place just after the user's last keystroke; -1 when the caret left
    // the word typed there. That word is not marked until it is finished.
    int typingAt() const { return m_typingAt; }
    void setTypingAt(int position) { m_typingAt = position; }

protected:
    void highlightBlock(const QString& text) override
    {
        const int blockStart = currentBlock().position();
        for (const spell::Word& word : m_speller.misspelledWords(text)) {
            const int start = blockStart + int(word.start);
            if (m_typingAt >= start && m_typingAt <= start + int(word.length))
                continue;
            const bool name = m_speller.kindOf(word.text, spell::opensSentence(text, word.start)) ==
                              spell::UnknownKind::Name;
            setFormat(int(word.start), int(word.length), name ? m_nameFormat : m_format);
        }
    }

private:
    spell::Speller& m_speller;
    QTextCharFormat m_format;
    QTextCharFormat m_nameFormat;
    int m_typingAt = -1;
};

namespace {

// True while `position` (just after a keystroke) and the caret are in one word.
bool isInTypedWord(QPlainTextEdit* box, int position)
{
    const QTextCursor caret = box->textCursor();
    const QTextBlock block = box->document()->findBlock(position);
    if (caret.block() != block)
        return false;
    int low = std::min(position, caret.position()) - block.position();
    int high = std::max(position, caret.position()) - block.position();
    const QString text = block.text();
    for (int i = low; i < high; ++i) {
        if (i >= 0 && i < text.size() && !text[i].isLetterOrNumber() && text[i] != u'-' &&
            text[i] != u'\'' && text[i] != QChar(0x2019))
            return false;
    }
    return true;
}

// The misspelt word under `pos`, with its place in the whole text; none when
// the word there is known or there is no word.
std::optional<spell::Word> misspeltWordAt(spell::Speller& speller, QPlainTextEdit* box,
                                          const QPoint& pos)
{
    const QTextCursor cursor = box->cursorForPosition(pos);
    const QTextBlock block = cursor.block();
    const int offset = cursor.position() - block.position();
    for (spell::Word& word : speller.misspelledWords(block.text())) {
        // The caret lands before or after the character clicked: both ends count.
        if (offset >= word.start && offset <= word.start + word.length) {
            // From block to document position: in a block starting at 20, a word at 3 of length 5
            // matches offsets 3 to 8 and is returned with start 23.
            word.start += block.position();
            return std::move(word);
        }
    }
    return std::nullopt;
}

// A single & in a menu text marks a shortcut letter and is not shown, so "R&D" must become "R&&D".
// Only the label is changed; the replacement uses the plain suggestion.
QString menuText(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

} // namespace

SpellChecking::SpellChecking(spell::Speller& speller, QObject* parent)
    : QObject(parent), m_speller(speller)
{
}

SpellChecking::~SpellChecking() = default;

void SpellChecking::attach(QPlainTextEdit* box)
{
    if (m_speller.isActive()) {
        QTextDocument* document = box->document();
        // Connected before the highlighter is made, so that it is told of a
        // keystroke before it marks the block again.
        auto* highlighter = new SpellHighlighter(m_speller, document);
        connect(document, &QTextDocument::contentsChange, highlighter,
                [highlighter](int from, int /*removed*/, int added) {
                    // A keystroke adds one character at most; a paste or a
                    // text set as a whole is marked at once.
                    highlighter->setTypingAt(added <= 1 ? from + added : -1);
                });
        highlighter->setDocument(document);
        connect(box, &QPlainTextEdit::cursorPositionChanged, highlighter, [box, highlighter] {
            const int at = highlighter->typingAt();
            if (at < 0 || isInTypedWord(box, at))
                return;
            highlighter->setTypingAt(-1);
            const QSignalBlocker quiet(box);
            highlighter->rehighlightBlock(box->document()->findBlock(at));
        });
        m_highlighters.push_back({box, highlighter});
        exposeSpellingToScreenReaders(box);
    }
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    box->installEventFilter(this);
    connect(box, &QWidget::customContextMenuRequested, this,
            [this, box](const QPoint& pos) { showContextMenu(box, pos); });
}

bool SpellChecking::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QPlainTextEdit*>(watched);
    if (!box)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift+F10 is the Menu key of keyboards without one.
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            showContextMenu(box, caretPoint(box));
            return true;
        }
        // Right after an addition, with no edit since; else the text's own undo.
        if (key->matches(QKeySequence::Undo) && m_lastAdded && m_lastAdded->box == box &&
            m_lastAdded->revision == box->document()->revision()) {
            undoAddition();
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu &&
               static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard the menu is the caret's word's, wherever the mouse is.
        showContextMenu(box, caretPoint(box));
        return true;
    }
    return false;
}

QPoint SpellChecking::caretPoint(QPlainTextEdit* box)
{
    return box->cursorRect().center();
}

QMenu* SpellChecking::createContextMenu(QPlainTextEdit* box, const QPoint& pos)
{
    QMenu* menu = box->createStandardContextMenu(pos);
    QAction* first = menu->actions().value(0);
    if (!m_speller.isActive()) {
        QAction* note = new QAction(m_speller.note(), menu);
        note->setEnabled(false);
        menu->insertAction(first, note);
        menu->insertSeparator(first);
        return menu;
    }
    const std::optional<spell::Word> word = misspeltWordAt(m_speller, box, pos);
    if (!word)
        return menu;

    const int start = int(word->start);
    const int length = int(word->length);
    const QString checked = word->text;
    const QStringList suggestions = m_speller.suggestions(checked);
    if (!m_speller.isActive()) {
        // The dictionary broke on this word: said once, and the box's own menu stays.
        tellDamage(box);
        rehighlightAll();
        return menu;
    }
    for (const QString& suggestion : suggestions) {
        QAction* action = new QAction(menuText(suggestion), menu);
        QFont font = action->font();
        font.setBold(true);
        action->setFont(font);
        connect(action, &QAction::triggered, box, [this, box, start, length, suggestion] {
            replaceWord(box, start, length, suggestion);
        });
        menu->insertAction(first, action);
    }
    QAction* add = new QAction(u"Добавить в словарь"_s, menu);
    connect(add, &QAction::triggered, box, [this, box, checked] { addToDictionary(box, checked); });
    menu->insertAction(first, add);
    QAction* skip = new QAction(u"Пропустить"_s, menu);
    connect(skip, &QAction::triggered, box, [this, checked] {
        m_speller.ignore(checked);
        rehighlightAll();
    });
    menu->insertAction(first, skip);
    menu->insertSeparator(first);
    return menu;
}

void SpellChecking::showContextMenu(QPlainTextEdit* box, const QPoint& pos)
{
    // exec() returns only after the menu has closed and a chosen action has run, so the menu can
    // be deleted at the end of this scope.
    std::unique_ptr<QMenu> menu(createContextMenu(box, pos));
    menu->exec(box->viewport()->mapToGlobal(pos));
}

void SpellChecking::replaceWord(QPlainTextEdit* box, int start, int length,
                                const QString& replacement)
{
    QTextCursor cursor(box->document());
    // Moving with KeepAnchor selects the word, and insertText() then replaces the selection: start
    // 23 and length 5 select 23 to 28.
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    // One undo step, and the caret after the new word.
    cursor.beginEditBlock();
    cursor.insertText(replacement);
    cursor.endEditBlock();
    box->setTextCursor(cursor);
}

void SpellChecking::addToDictionary(QPlainTextEdit* box, const QString& word)
{
    if (const auto failure = m_speller.addToUserDictionary(word)) {
        showMessage(box->window(), failure->text(), Buttons::Ok, Icon::Critical);
        return;
    }
    rehighlightAll(); // the box's revision counts the new marks too
    m_lastAdded = LastAddition{box, word, box->document()->revision()};
}

void SpellChecking::undoAddition()
{
    const LastAddition last = *m_lastAdded;
    m_lastAdded.reset();
    if (const auto failure = m_speller.removeFromUserDictionary(last.word)) {
        showMessage(last.box->window(), failure->text(), Buttons::Ok, Icon::Critical);
        return;
    }
    rehighlightAll();
}

void SpellChecking::tellDamage(QWidget* parent)
{
    const QString note = m_speller.takeDamageNote();
    if (!note.isEmpty())
        showMessage(parent->window(), note, Buttons::Ok, Icon::Critical);
}

void SpellChecking::rehighlightAll()
{
    for (const auto& [box, highlighter] : m_highlighters) {
        // New underlines change no text: the box must not report an edit.
        const QSignalBlocker quiet(box);
        highlighter->rehighlight();
    }
}

spell::Speller& dialogSpeller(const QString& settingsFolder)
{
    // Lives until the program exits, so a SpellChecking may keep the reference.
    static spell::Speller speller;
    // Read at every opening: the file is small, and may have been edited by
    // hand or by another editor since.
    if (speller.isActive())
        speller.loadUserDictionary(spell::userDictionaryFile(settingsFolder));
    return speller;
}

} // namespace qb::ui
