#pragma once

#include "base/mdlData.h"

#include "ui/dialogs/FixedDialog.h"
#include <QString>

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace qb {
class Marquee;
} // namespace qb

namespace qb::ui {

class DialogHost;
class FolderBrowser;

// The browse dialog: picks a base to open ("0" first in TitleText) or names the
// file of a save (any other first character). The rest of TitleText is the
// caption. Selecting a file previews it; in open mode the preview reads it into
// the store, and "Выход" puts the base being edited back. Results go back
// through the host's fields only.
class Form2 : public FixedDialog
{
    Q_OBJECT
public:
    explicit Form2(DialogHost& host);
    ~Form2() override;

    // The type rows and their masks, open-mode numbering (row 0 "все").
    static QString typeText(int openRow);
    static QString typePattern(int openRow);
    // The preview's size wording for `bytes` ("1,50 КилоБайт"), or the word for
    // a length that could not be taken (negative).
    static QString sizeCaption(qint64 bytes);

    FolderBrowser* lists() const { return m_lists; }
    QComboBox* Drive1 = nullptr;
    QTreeWidget* Dir1 = nullptr;
    QListWidget* File1 = nullptr;
    QLineEdit* Text1 = nullptr;      // name of the file to save, without extension
    QPushButton* Command1 = nullptr; // "<": save under the name
    QLabel* Label1 = nullptr;        // "Базы вопросов"
    QComboBox* Combo1 = nullptr;     // base type
    QGroupBox* Frame1 = nullptr;     // "Информация": the preview
    std::array<QLabel*, 3> Label2{};
    Marquee* Marquee1 = nullptr;     // file name
    Marquee* Marquee2 = nullptr;     // size
    Marquee* Marquee3 = nullptr;     // question count
    Marquee* Marquee4 = nullptr;     // the section chosen in Combo2
    QComboBox* Combo2 = nullptr;     // sections of the information record
    QPushButton* Command2 = nullptr; // "Выход"

    bool openMode() const;

private:
    void createControls();
    void Combo1_Click();
    void Combo2_Click();
    void File1_Click();
    void File1_Accept();
    void Text1_Change();
    void Command1_Click();
    void Command2_Click();
    void acceptOpen();
    void acceptSave();
    void finish(int result);

    DialogHost& m_host;
    FolderBrowser* m_lists = nullptr;

    QString OldBaseName;
    QString OldBaseNF;
    qint64 m_oldBaseSize = 0; // the preview sets BaseSize in both modes
    // The base being edited, put back by "Выход" in open mode.
    struct StoreCopy
    {
        std::vector<QString> QuestText;
        std::vector<std::array<QString, 4>> QuestVersions;
        std::vector<char> QuestReady;
        bool EditBase = false;
        qint16 NumSelQuest = 0;
        bool ZeroInfo = false;
    };
    std::unique_ptr<StoreCopy> m_storeCopy;
    QString SizeText;
};

} // namespace qb::ui
