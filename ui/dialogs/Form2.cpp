#include "ui/dialogs/Form2.h"

#include "ui/dialogs/BrowseLayout.h"
#include "ui/dialogs/BusyWindow.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/FolderBrowser.h"
#include "ui/dialogs/Fonts.h"
#include "ui/dialogs/MessageBox.h"

#include "base/FileName.h"
#include "base/SizeText.h"
#include "widgets/Marquee.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

constexpr int TypeRows = 8; // open-mode rows: "все" and the seven types
constexpr int FileListWidth = 270;
constexpr int FileListHeight = 150;     // save mode, with the name box below
constexpr int OpenFileListHeight = 175; // open mode: the list takes the name box's place

// A name the file system takes as one file name: no folder separator, and on
// Windows none of the characters it reserves.
bool isPlainFileName(const QString& name)
{
#ifdef Q_OS_WIN
    static const QString reserved = u"\\/:*?\"<>|"_s;
#else
    static const QString reserved = u"/"_s;
#endif
    for (const QChar c : name) {
        if (c.unicode() < 32 || reserved.contains(c))
            return false;
    }
    return true;
}

// File systems take names of at most 255 units: bytes of the name as it is
// stored here, UTF-16 units on Windows.
bool fitsFileSystem(const QString& name)
{
    constexpr qsizetype MaxName = 255;
#ifdef Q_OS_WIN
    return name.size() <= MaxName;
#else
    return QFile::encodeName(name).size() <= MaxName;
#endif
}

} // namespace

QString Form2::typeText(int openRow)
{
    static const char16_t* texts[TypeRows] = {u"все",
                                              u"отборочного тура",
                                              u"от 100 до 300 у.е.",
                                              u"от 500 до 1000 у.е.",
                                              u"от 2000 до 8000 у.е.",
                                              u"от 16000 до 32000 у.е.",
                                              u"от 64000 до 250000 у.е.",
                                              u"от 500000 до 1000000 у.е."};
    return QString::fromUtf16(texts[qBound(0, openRow, TypeRows - 1)]);
}

QString Form2::typePattern(int openRow)
{
    if (openRow <= 0)
        return AllBaseTypes;
    return u"*.qb"_s + QString::number(qMin(openRow, TypeRows - 1) - 1);
}

QString Form2::sizeCaption(qint64 bytes)
{
    return bytes < 0 ? u"неизвестен"_s : qb::SizeText(bytes);
}

Form2::Form2(DialogHost& host) : FixedDialog(host.ownerWindow()), m_host(host)
{
    setObjectName(u"Form2"_s);
    createControls();
    QuestionStore& store = host.store();

    // 1. The remembered folder; every folder change from now on is remembered.
    m_lists->RestoreFolder(host.settings(), true);
    // 2. What "Выход" puts back.
    for (int i = 1; i <= 6; ++i)
        store.BaseInformationCopy[std::size_t(i)] = store.BaseInformation[std::size_t(i)];
    if (openMode()) {
        m_storeCopy = std::make_unique<StoreCopy>(StoreCopy{store.QuestText, store.QuestVersions,
                                                            store.QuestReady, host.EditBase,
                                                            host.NumSelQuest, host.ZeroInfo});
    }
    // 3.
    for (Marquee* m : {Marquee1, Marquee2, Marquee3, Marquee4})
        m->setMarqueeEnabled(true);
    // 4. The type rows; the one to show is chosen in step 7.
    {
        const QSignalBlocker blocker(Combo1);
        for (int row = openMode() ? 0 : 1; row < TypeRows; ++row)
            Combo1->addItem(typeText(row));
    }
    // 5. The sections, showing the base being edited.
    {
        const QSignalBlocker blocker(Combo2);
        for (const QString& s :
             {u"Автор"_s, u"Наборщик"_s, u"Описание"_s, u"Год"_s, u"Сайт"_s, u"Версия"_s})
            Combo2->addItem(s);
        Combo2->setCurrentIndex(0);
    }
    Combo2_Click();
    // 6.
    OldBaseName = host.BaseName;
    OldBaseNF = host.BaseNF;
    m_oldBaseSize = host.BaseSize;
    // 7. The remembered type, in this mode's numbering.
    {
        const int type = qBound(0, int(host.BaseType), TypeRows - 1);
        const int row = openMode() ? type : qMax(0, type - 1);
        const QSignalBlocker blocker(Combo1);
        Combo1->setCurrentIndex(row);
    }
    Combo1_Click();
    // 9.
    setWindowTitle(host.TitleText.mid(1));
    // 10.
    if (openMode()) {
        File1->setFixedHeight(OpenFileListHeight);
        Text1->hide();
        Command1->hide();
    }
    // 11.
    Text1->setText(u"UnNamed"_s);
    Text1_Change();
    File1->setFocus(Qt::OtherFocusReason);
}

Form2::~Form2()
{
    for (QObject* control :
         std::initializer_list<QObject*>{Combo1, Combo2, Text1, Command1, Command2, m_lists})
        disconnect(control, nullptr, this, nullptr);
}

bool Form2::openMode() const
{
    return m_host.TitleText.startsWith(u'0');
}

void Form2::createControls()
{
    m_lists = new FolderBrowser(this);
    Drive1 = m_lists->Drive1;
    Dir1 = m_lists->Dir1;
    File1 = m_lists->File1;
    m_lists->setSelectionMode(QAbstractItemView::SingleSelection);
    Drive1->setFixedWidth(200);
    Dir1->setFixedWidth(200);
    File1->setFixedSize(FileListWidth, FileListHeight);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(u"Text1"_s);
    Text1->setToolTip(u"Имя сохраняемого файла"_s);
    Text1->setAccessibleName(u"Имя сохраняемого файла"_s);
    selectAllOnFocus(Text1, [this] { Command1->setDefault(true); });

    Command1 = new QPushButton(u"<"_s, this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setToolTip(u"Сохранить"_s);
    Command1->setAccessibleName(u"Сохранить"_s);
    Command1->setDefault(true);
    Command1->setFixedWidth(32);

    Label1 = new QLabel(u"Базы вопросов"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(u"Combo1"_s);
    Combo1->setToolTip(u"Тип базы вопросов"_s);
    Label1->setBuddy(Combo1);

    Frame1 = new QGroupBox(u"Информация"_s, this);
    Frame1->setObjectName(u"Frame1"_s);
    const QString captions[3] = {u"Имя файла:"_s, u"Размер:"_s, u"Количество вопросов:"_s};
    const QString tips[4] = {u"Имя выбранного файла"_s, u"Размер выбранного фала"_s,
                             u"Количество вопросов в выбранном файле"_s,
                             u"Значение текущей секции"_s};
    Marquee** marquees[4] = {&Marquee1, &Marquee2, &Marquee3, &Marquee4};
    const QFont valueFont = sizedFont(FaceSans, 8.25, true);
    const QFont sectionFont = sizedFont(FaceSans, 9.75, false);
    const int rowHeight = QFontMetrics(valueFont).height() + 4;
    for (int i = 0; i < 4; ++i) {
        auto* m = new Marquee(Frame1);
        m->setObjectName(u"Marquee"_s + QString::number(i + 1));
        m->setInterval(40);
        m->setToolTipText(tips[i]);
        m->setAccessibleName(tips[i]);
        if (i < 3) {
            m->setBorderStyle(0);
            m->setTextFont(valueFont);
            m->setFixedHeight(rowHeight);
        } else {
            m->setBorderStyle(1);
            m->setTextFont(sectionFont);
            m->setFixedHeight(QFontMetrics(sectionFont).height() + 8);
        }
        *marquees[i] = m;
    }
    for (int i = 0; i < 3; ++i) {
        Label2[std::size_t(i)] = new QLabel(captions[i], Frame1);
        Label2[std::size_t(i)]->setObjectName(u"Label2_"_s + QString::number(i));
        Label2[std::size_t(i)]->setFixedHeight(rowHeight);
    }
    Combo2 = new QComboBox(Frame1);
    Combo2->setObjectName(u"Combo2"_s);
    Combo2->setToolTip(u"Список секций"_s);
    Combo2->setAccessibleName(u"Секция информации"_s);
    Command2 = new QPushButton(u"Выход"_s, Frame1);
    Command2->setObjectName(u"Command2"_s);
    setCloseButton(Command2);
    Command2->setToolTip(u"Выйти"_s);
    // Enter on a focused "Выход" leaves; the default "<" takes Enter back as
    // soon as the focus moves on.
    Command2->setAutoDefault(true);
    Command2->setMinimumWidth(80);

    // Lists on top: drives and folders on the left; files, name and type on the right.
    auto* name = new QHBoxLayout;
    name->setSpacing(4);
    name->addWidget(Text1, 1);
    name->addWidget(Command1);
    auto* type = new QHBoxLayout;
    type->setSpacing(6);
    type->addWidget(Label1);
    type->addWidget(Combo1, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(File1);
    right->addLayout(name);
    right->addLayout(type);

    auto* preview = new QGridLayout(Frame1);
    preview->setHorizontalSpacing(6);
    preview->setVerticalSpacing(4);
    for (int i = 0; i < 3; ++i) {
        preview->addWidget(Label2[std::size_t(i)], i, 0);
        preview->addWidget(*marquees[i], i, 1, 1, 2);
    }
    preview->addWidget(Combo2, 3, 0);
    preview->addWidget(Marquee4, 3, 1);
    preview->addWidget(Command2, 3, 2, Qt::AlignRight | Qt::AlignVCenter);
    preview->setColumnStretch(1, 1);
    layOutBrowseWindow(this, *m_lists, right, 10, Frame1);

    connect(Combo1, &QComboBox::currentIndexChanged, this, &Form2::Combo1_Click);
    connect(Combo2, &QComboBox::currentIndexChanged, this, &Form2::Combo2_Click);
    connect(Text1, &QLineEdit::textChanged, this, &Form2::Text1_Change);
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    connect(m_lists, &FolderBrowser::selectionChanged, this, &Form2::File1_Click);
    connect(m_lists, &FolderBrowser::fileActivated, this, &Form2::File1_Accept);

    setTabOrder(Drive1, Dir1);
    setTabOrder(Dir1, File1);
    setTabOrder(File1, Text1);
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Combo1);
    setTabOrder(Combo1, Combo2);
    setTabOrder(Combo2, Command2);
}

void Form2::Combo1_Click()
{
    const int row = Combo1->currentIndex();
    if (row < 0)
        return;
    m_lists->setPattern(typePattern(openMode() ? row : row + 1));
}

void Form2::Combo2_Click()
{
    const int row = qBound(0, Combo2->currentIndex(), 5);
    Marquee4->setCaption(u"  "_s + m_host.store().BaseInformation[std::size_t(row + 1)] + u"  "_s);
}

void Form2::Text1_Change()
{
    Command1->setEnabled(!Text1->text().isEmpty());
}

void Form2::File1_Click()
{
    const QString name = m_lists->selectedFile();
    if (name.isEmpty())
        return;
    // The loader may show a message of its own: the hourglass stays on this window.
    const BusyWindow busy(this);
    Text1->setText(name.left(name.size() - 4));
    m_host.BaseName = joinPath(m_lists->folder(), name);
    m_host.BaseNF = name;
    // A file removed since the list was filled has no length: the size says so
    // instead of showing a number it does not have. Nor has a name the system
    // cannot be given: asked, it would tell the length of another file.
    const QFileInfo file(m_host.BaseName);
    const bool known = isFaithfulName(m_host.BaseName) && file.exists();
    m_host.BaseSize = known ? file.size() : 0;
    if (openMode())
        m_host.LoadBase();
    SizeText = sizeCaption(known ? m_host.BaseSize : -1);
    Marquee1->setCaption(u' ' + m_host.BaseNF + u' ');
    Marquee2->setCaption(u' ' + SizeText + u' ');
    Marquee3->setCaption(u' ' + m_host.store().QuestText[0] + u' ');
    Combo2_Click();
}

void Form2::File1_Accept()
{
    if (openMode())
        acceptOpen();
    else
        acceptSave();
}

void Form2::Command1_Click()
{
    if (!openMode())
        acceptSave();
}

void Form2::acceptOpen()
{
    const QString name = m_lists->selectedFile();
    if (name.isEmpty())
        return;
    m_host.BaseName = joinPath(m_lists->folder(), name);
    m_host.BaseNF = name;
    // A file its preview could not read to the end is not opened: under its name
    // the next save would write the unread part away. Read once more, the loader
    // says again why (or the file has been mended since and opens).
    if (m_host.loadFailed()) {
        const BusyWindow busy(this);
        m_host.LoadBase();
        if (m_host.loadFailed())
            return;
    }
    m_host.BaseInfo();
    m_host.SaveBase = true;
    m_host.ReloadCombo();
    m_host.AddFile();
    finish(QDialog::Accepted);
}

void Form2::acceptSave()
{
    const QString typed = Text1->text();
    if (typed.isEmpty())
        return;
    const QString name = typed + u".qb"_s + QString::number(Combo1->currentIndex());
    const QString path = joinPath(m_lists->folder(), name);
    if (!isPlainFileName(typed) || !fitsFileSystem(name)) {
        // It would name a file in another folder, or none: nothing is written.
        m_host.report(Failure::fromNumber(FailNo::BadFileName));
        return;
    }
    // A listed name that is no UTF-8 (its bad bytes kept as they were) cannot
    // be given back to the system: refused here, before any question about it.
    if (!isFaithfulName(path)) {
        m_host.report(unfaithfulName());
        return;
    }

    // The list may be older than the folder: a file made since counts as well.
    QString existing;
    for (const QString& listed : m_lists->fileNames()) {
        // Letter case counts where the file system tells it apart.
        if (samePath(listed, name)) {
            existing = listed;
            break;
        }
    }
    if (existing.isEmpty() && QFileInfo::exists(path))
        existing = name;
    if (!existing.isEmpty()) {
        const QString question =
            u"Файл с именем "_s + existing + u" уже существует. Заменить его ?"_s;
        if (showMessage(this, question, Buttons::YesNo, Icon::Question) != Answer::Yes)
            return;
    }
    m_host.BaseNF = name;
    m_host.BaseName = path;
    m_host.SaveBase = true;
    if (!existing.isEmpty())
        m_host.AddFile();
    finish(QDialog::Accepted);
}

void Form2::Command2_Click()
{
    m_host.BaseName = OldBaseName;
    m_host.BaseNF = OldBaseNF;
    m_host.BaseSize = m_oldBaseSize;
    QuestionStore& store = m_host.store();
    for (int i = 1; i <= 6; ++i)
        store.BaseInformation[std::size_t(i)] = store.BaseInformationCopy[std::size_t(i)];
    if (openMode() && m_storeCopy) {
        store.QuestText = std::move(m_storeCopy->QuestText);
        store.QuestVersions = std::move(m_storeCopy->QuestVersions);
        store.QuestReady = std::move(m_storeCopy->QuestReady);
        m_host.EditBase = m_storeCopy->EditBase;
        m_host.NumSelQuest = m_storeCopy->NumSelQuest;
        m_host.ZeroInfo = m_storeCopy->ZeroInfo;
        m_storeCopy.reset();
        if (!m_host.BaseName.isEmpty())
            m_host.BaseInfo();
        m_host.ReloadCombo();
    }
    finish(QDialog::Rejected);
}

void Form2::finish(int result)
{
    const int row = qMax(0, Combo1->currentIndex());
    m_host.BaseType = quint8(openMode() ? row : row + 1);
    done(result);
}

} // namespace qb::ui
