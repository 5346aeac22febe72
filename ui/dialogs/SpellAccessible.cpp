/*
 * Answers a screen reader's questions from the live text box and keeps no text, caret or selection
 * of its own. Offsets count through the whole document. Misspelt words are not looked up in a
 * dictionary here: attributes() recognises them by the underline found in the block layouts. Calls
 * that select or move the caret write a cursor back to the box, while edits go through a separate
 * cursor on the document.
 */
#include "ui/dialogs/SpellAccessible.h"

#include <QAccessibleWidget>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

class SpellTextAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface
{
public:
    explicit SpellTextAccessible(QPlainTextEdit* box)
        : QAccessibleWidget(box, QAccessible::EditableText)
    {
    }

    QPlainTextEdit* box() const { return static_cast<QPlainTextEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast to the exact interface comes before the conversion to void*, because the base
        // classes lie at different addresses within the object.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->toPlainText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !box()->isReadOnly();
        s.readOnly = box()->isReadOnly();
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // QAccessibleTextInterface
    void selection(int index, int* start, int* end) const override
    {
        const QTextCursor c = box()->textCursor();
        *start = *end = 0;
        // A text box has one selection at most, so any other index gets the empty range 0 to 0.
        if (index == 0 && c.hasSelection()) {
            *start = c.selectionStart();
            *end = c.selectionEnd();
        }
    }
    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override
    {
        // textCursor() returns a copy; nothing changes in the box until setTextCursor() hands it
        // back.
        QTextCursor c = box()->textCursor();
        c.clearSelection();
        box()->setTextCursor(c);
    }
    void setSelection(int, int start, int end) override
    {
        QTextCursor c = box()->textCursor();
        // The anchor goes to start and the caret to end, so a start greater than end selects
        // backwards.
        c.setPosition(clamped(start));
        c.setPosition(clamped(end), QTextCursor::KeepAnchor);
        box()->setTextCursor(c);
    }
    int cursorPosition() const override { return box()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor c = box()->textCursor();
        c.setPosition(clamped(position));
        box()->setTextCursor(c);
    }
    QString text(int start, int end) const override
    {
        return box()->toPlainText().mid(start, end - start);
    }
    // The document also counts its closing paragraph separator, so an empty box gives 0 here.
    int characterCount() const override { return box()->document()->characterCount() - 1; }
    QRect characterRect(int offset) const override
    {
        QTextCursor c(box()->document());
        c.setPosition(clamped(offset));
        QRect r = box()->cursorRect(c);
        // The cursor's rectangle is only as wide as the caret, so it is widened to an average
        // character.
        r.setWidth(std::max(r.width(), box()->fontMetrics().averageCharWidth()));
        return QRect(box()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return box()->cursorForPosition(box()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int start, int end) override
    {
        setSelection(0, start, end);
        box()->ensureCursorVisible();
    }
    // The run of text around `offset` with the same marks: "invalid:spelling;"
    // over a misspelt word, nothing elsewhere.
    QString attributes(int offset, int* start, int* end) const override
    {
        // With a block at 10 holding "teh cat" and the first word marked, offset 12 gives 10 to 13
        // with the attribute, while offset 15 gives 13 to 17 without it.
        const QTextBlock block = box()->document()->findBlock(clamped(offset));
        const int inBlock = offset - block.position();
        int from = 0;
        int to = block.length() - 1;
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            const int rangeEnd = range.start + range.length;
            // Other underlines, such as the dotted one for probable names, neither count as errors
            // nor end the run.
            if (range.format.underlineStyle() != QTextCharFormat::SpellCheckUnderline)
                continue;
            if (inBlock >= range.start && inBlock < rangeEnd) {
                *start = block.position() + range.start;
                *end = block.position() + rangeEnd;
                return u"invalid:spelling;"_s;
            }
            // Marked words before the offset push the start of the plain run forward; those after
            // it pull its end back.
            if (rangeEnd <= inBlock)
                from = std::max(from, rangeEnd);
            else
                to = std::min(to, range.start);
        }
        *start = block.position() + from;
        *end = block.position() + std::max(to, from);
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        // The read-only flag belongs to the box, and a cursor on the document would edit
        // regardless of it.
        if (box()->isReadOnly())
            return;
        QTextCursor c(box()->document());
        c.setPosition(clamped(start));
        c.setPosition(clamped(end), QTextCursor::KeepAnchor);
        // Replaces the selection: an empty text only deletes, and equal positions only insert.
        c.insertText(text);
    }

private:
    // The end of the text is a valid caret position: with 5 characters, 9 becomes 5 and -1 becomes
    // 0.
    int clamped(int position) const { return std::clamp(position, 0, characterCount()); }
};

} // namespace

void exposeSpellingToScreenReaders(QPlainTextEdit* box)
{
    // Registered, it is the one the box is asked for from now on; the cache
    // deletes it with the box.
    QAccessible::registerAccessibleInterface(new SpellTextAccessible(box));
}

} // namespace qb::ui
