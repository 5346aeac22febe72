#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace qb::spell {
class Speller;
} // namespace qb::spell

namespace qb::ui {

class DialogHost;

// "Словарь": the user's own words, one a row, sorted, with "Удалить" (also
// Del) to take the selected one out of dictionary.txt; Ctrl+Z right after puts
// it back. Words are added from the question dialog and the check window.
class DictionaryDialog : public QDialog
{
    Q_OBJECT
public:
    // `speller`: the dialogs' own when not given.
    explicit DictionaryDialog(DialogHost& host, spell::Speller* speller = nullptr);

    QLabel* lblFile = nullptr;       // where the words are kept
    QListWidget* lstWords = nullptr; // "Свои слова"
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill(const QString& select = {});
    void deleteWord();
    void undoDelete();

    spell::Speller& m_speller;
    QString m_deleted; // taken out last, with nothing done since
};

} // namespace qb::ui
