#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <utility>
#include <vector>

class QMenu;
class QPlainTextEdit;

namespace qb::spell {
class Speller;
} // namespace qb::spell

namespace qb::ui {

class SpellHighlighter;

// Spelling in text boxes: misspelt words get the red wavy underline as the user
// types, and a right click on one offers its suggestions, "Добавить в словарь"
// and "Пропустить" above the box's own entries. Without dictionaries the boxes
// are left alone and their menu says which packages to install.
class SpellChecking : public QObject
{
    Q_OBJECT
public:
    SpellChecking(spell::Speller& speller, QObject* parent);
    ~SpellChecking() override;

    void attach(QPlainTextEdit* box);

    // The menu a right click at `pos` (the box's viewport coordinates) opens;
    // the caller owns it.
    QMenu* createContextMenu(QPlainTextEdit* box, const QPoint& pos);

    // Asks every box again, after the user's dictionary or the skipped words changed.
    void rehighlightAll();

private:
    void showContextMenu(QPlainTextEdit* box, const QPoint& pos);
    void replaceWord(QPlainTextEdit* box, int start, int length, const QString& replacement);
    void addToDictionary(QPlainTextEdit* box, const QString& word);

    spell::Speller& m_speller;
    std::vector<std::pair<QPlainTextEdit*, SpellHighlighter*>> m_highlighters;
};

// The speller the dialogs share: the dictionaries load once per process, on
// first use; the user's dictionary is the one in `settingsFolder`.
spell::Speller& dialogSpeller(const QString& settingsFolder);

} // namespace qb::ui
