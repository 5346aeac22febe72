/*
 * Underlines misspelt words through one highlighter per attached box and builds the right-click
 * menu that corrects them. The underlines and the menu ask the same Speller, so a word offered for
 * correction is one it reports as misspelt at that moment. Menu actions either edit the text
 * through replaceWord() or change what the speller accepts; the latter must be followed by
 * rehighlightAll(), because the text itself has not changed and nothing else would redraw the
 * underlines.
 */
#include "ui/dialogs/SpellChecking.h"

#include "spell/Speller.h"
#include "ui/dialogs/MessageBox.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>

#include <memory>

using namespace Qt::StringLiterals;

namespace qb::ui {

class SpellHighlighter : public QSyntaxHighlighter
{
public:
    // Passing the document to the base class makes it the highlighter's parent, so the highlighter
    // is deleted with the document.
    SpellHighlighter(spell::Speller& speller, QTextDocument* document)
        : QSyntaxHighlighter(document), m_speller(speller)
    {
        m_format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        m_format.setUnderlineColor(Qt::red);
    }

protected:
    void highlightBlock(const QString& text) override
    {
        // Word positions count from the start of the block, as setFormat() expects. Qt drops the
        // block's earlier formats before each call, so a word accepted since then loses its
        // underline simply by not being listed.
        for (const spell::Word& word : m_speller.misspelledWords(text))
            setFormat(int(word.start), int(word.length), m_format);
    }

private:
    spell::Speller& m_speller;
    QTextCharFormat m_format;
};

namespace {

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
    // The list keeps plain pointers and never drops an entry, so rehighlightAll() needs every box
    // attached here, and its document, to be still alive.
    if (m_speller.isActive())
        m_highlighters.push_back({box, new SpellHighlighter(m_speller, box->document())});
    // Set even without dictionaries, since the menu is where the speller's note appears.
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this,
            [this, box](const QPoint& pos) { showContextMenu(box, pos); });
}

QMenu* SpellChecking::createContextMenu(QPlainTextEdit* box, const QPoint& pos)
{
    QMenu* menu = box->createStandardContextMenu(pos);
    // Everything new is inserted before this same action, so the entries appear in the order they
    // are added below. In an empty menu it is null, and insertAction() then appends.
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
    for (const QString& suggestion : suggestions) {
        QAction* action = new QAction(menuText(suggestion), menu);
        QFont font = action->font();
        font.setBold(true);
        action->setFont(font);
        // The position is captured by value and holds only while the text stays as it was when the
        // menu was built.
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
    // After a failure the underlines are not refreshed; the message goes over the window that
    // contains the box.
    if (const auto failure = m_speller.addToUserDictionary(word)) {
        showMessage(box->window(), failure->text(), Buttons::Ok, Icon::Critical);
        return;
    }
    rehighlightAll();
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
