#pragma once

#include "base/mdlData.h"

#include <QDialog>
#include <QLocale>
#include <QString>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QWidget;

namespace qb::ui {

class DialogHost;
class FolderBrowser;

// The question count and size tool: totals the length and the question count
// of the bases selected in its file list and shows the size in a chosen unit.
// Counting reads every selected file into the one store, so the tool keeps the
// base being edited aside and puts it back, with its fields, when it closes.
// The title-bar close box is its only way out.
class Form6 : public QDialog
{
    Q_OBJECT
public:
    explicit Form6(DialogHost& host);
    ~Form6() override;

    // Rows of Combo1.
    enum Unit
    {
        Byte,
        KiloByte,
        MegaByte,
        GigaByte,
        Bit,
        KiloBit,
        MegaBit,
        GigaBit
    };

    // The value shown for `bytes` in unit row `unit` with `precision` decimals:
    // an exact integer for bytes and bits, otherwise the quotient rounded with
    // halves to the even neighbour and written in its shortest form, with the
    // locale's decimal separator and no group separator.
    static QString sizeValue(qint64 bytes, int unit, int precision,
                             const QLocale& locale = QLocale());
    // The unit "Авто размер" picks for `bytes` (never a bit unit).
    static int autoUnit(qint64 bytes);

    FolderBrowser* lists() const { return m_lists; }
    QGroupBox* Frame1 = nullptr;
    // 0 size, 1 question count, 2 selected files, 3 "Точность:".
    QLabel* Label1(int index) const { return m_label1.at(index); }
    // 0 size value, 1 question total, 2 "n из m".
    QLabel* Label2(int index) const { return m_label2.at(index); }
    QComboBox* Combo1 = nullptr; // unit
    QComboBox* Combo2 = nullptr; // decimals
    QCheckBox* Check1 = nullptr; // "Авто размер"

    qint64 questTotal() const { return QuestTotal; }
    qint64 selCount() const { return SelCount; }
    // True while the selected files are being counted.
    bool counting() const { return m_counting; }

protected:
    // Every way of closing ends here; during a pass the close waits for it.
    void done(int result) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void createControls();
    void Dir1_Change();
    void File1_PathChange();
    void File1_Click();
    void countSelection();
    // The running totals of a pass in the labels; `listed` is the file count.
    // showCounts leaves the size row as it is (its caption follows the count).
    void showCounts(const QString& listed);
    void showTotals(const QString& listed);
    void AutoSize();
    void ShowValue();
    void restoreBase();
    // A distance of the original layout in pixels of this screen.
    int twips(int amount) const;

    DialogHost& m_host;
    FolderBrowser* m_lists = nullptr;
    QWidget* m_sizeRow = nullptr; // holds Label2(0), Combo1, Label1(3), Combo2
    std::array<QLabel*, 4> m_label1{};
    std::array<QLabel*, 3> m_label2{};

    // The base being edited, as it was at opening.
    QString OldBaseName;
    QString OldBaseNF;
    std::unique_ptr<QuestionStore> StoreCopy;
    bool m_oldEditBase = false;
    qint16 m_oldNumSelQuest = 0;
    bool m_oldZeroInfo = false;
    qint64 m_oldBaseSize = 0;

    QString SizeText;
    int m_shownWidth = -1; // the size row as last placed by ShowValue
    bool m_shownDecimals = false;
    qint64 QuestTotal = 0; // 64-bit: 40 full bases hold 1200000 questions
    qint64 SelCount = 0;

    bool m_counting = false;
    bool m_recount = false;      // the selection changed again during a pass
    bool m_closePending = false; // the close box was used during a pass
    bool m_restored = false;
};

} // namespace qb::ui
