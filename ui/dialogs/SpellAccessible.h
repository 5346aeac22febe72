#pragma once

class QPlainTextEdit;

namespace qb::ui {

// Gives `box` an accessible text of our own that tells a screen reader which
// words are misspelt: the text attribute "invalid:spelling" over each word
// the spelling underline marks, as office programs report it. Everything else
// a reader asks of the box (its text, caret, selection, edits) is the box's.
// Made once per box, before anything asked the box for its accessible text.
void exposeSpellingToScreenReaders(QPlainTextEdit* box);

} // namespace qb::ui
