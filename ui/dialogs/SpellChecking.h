#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QEvent;
class QWidget;
class QPlainTextEdit;

namespace qb::spell {
class Speller;
} // namespace qb::spell

namespace qb::ui {

class SpellHighlighter;

// Spelling in text boxes: misspelt words get the red wavy underline as the user
// types (the word being typed once it is finished), probable names a dotted
// grey one, and the context menu on one (right click, Menu key, Shift+F10)
// offers its suggestions, "Добавить в словарь" and "Пропустить" above the
// box's own entries; Ctrl+Z right after an addition takes the word out again.
// Without dictionaries the boxes are left alone and their menu says which
// packages to install.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct LastAddition
    {
        QPlainTextEdit* box;
        QString word;
        int revision; // the box's text when it was added
    };
    static QPoint caretPoint(QPlainTextEdit* box);
    void undoAddition();
    void tellDamage(QWidget* parent);

    void showContextMenu(QPlainTextEdit* box, const QPoint& pos);
    void replaceWord(QPlainTextEdit* box, int start, int length, const QString& replacement);
    void addToDictionary(QPlainTextEdit* box, const QString& word);

    spell::Speller& m_speller;
    std::vector<std::pair<QPlainTextEdit*, SpellHighlighter*>> m_highlighters;
    // The word the last "Добавить в словарь" added.
    std::optional<LastAddition> m_lastAdded;
};

// The speller the dialogs share: the dictionaries load once per process, on
// first use; the user's dictionary is the one in `settingsFolder`.
spell::Speller& dialogSpeller(const QString& settingsFolder);

} // namespace qb::ui
