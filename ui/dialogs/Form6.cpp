#include "ui/dialogs/Form6.h"

#include "ui/dialogs/BrowseLayout.h"
#include "ui/dialogs/BusyWindow.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/FixedDialog.h"
#include "ui/dialogs/FolderBrowser.h"
#include "ui/dialogs/Placement.h"

#include "base/FileName.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// Digits the size row is laid out for: the bit count of a petabyte.
constexpr int WidestValue = 16;
// Digits of the question total and of the file counts shown in full.
constexpr int WidestCount = 10;
// Milliseconds between two turns of the event loop during a pass: a frame.
constexpr qint64 EventInterval = 15;
// Files of a pass whose totals are painted each, however fast they are read.
constexpr qint64 ShownOneByOne = 10;

QFont boldFont(const QWidget* w)
{
    QFont f = w->font();
    f.setBold(true);
    return f;
}

// `digits` (a non-negative integer) divided by 10^precision, without the zeros
// after the last significant decimal.
QString shortestDecimal(QString digits, int precision, const QLocale& locale)
{
    if (digits.size() <= precision)
        digits = QString(precision + 1 - digits.size(), u'0') + digits;
    const QString whole = digits.left(digits.size() - precision);
    QString fraction = digits.right(precision);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    return fraction.isEmpty() ? whole : whole + locale.decimalPoint() + fraction;
}

} // namespace

Form6::Form6(DialogHost& host) : QDialog(host.ownerWindow(), ClosableDialogFlags), m_host(host)
{
    setObjectName(u"Form6"_s);
    setWindowTitle(u"Подсчет количества вопросов и занимаемого места"_s);

    OldBaseName = host.BaseName;
    OldBaseNF = host.BaseNF;
    // Copies share the texts with the store until a load replaces them.
    StoreCopy = std::make_unique<QuestionStore>(host.store());
    m_oldEditBase = host.EditBase;
    m_oldNumSelQuest = host.NumSelQuest;
    // Not part of the store, but the loader sets them too and the writer and
    // the panel read them: put back as well, so the base saves as before.
    m_oldZeroInfo = host.ZeroInfo;
    m_oldBaseSize = host.BaseSize;

    if (QWidget* owner = host.ownerWindow())
        setWindowIcon(owner->windowIcon());
    createControls();

    m_lists->setPattern(AllBaseTypes);
    const QStringList units = {u"Байт"_s, u"КилоБайт"_s, u"МегаБайт"_s, u"ГигаБайт"_s,
                               u"Бит"_s,  u"КилоБит"_s,  u"МегаБит"_s,  u"ГигаБит"_s};
    Combo1->addItems(units);
    host.BaseSize = 0;
    Combo1->setCurrentIndex(Byte);
    Combo2->setCurrentIndex(1);
    m_lists->RestoreFolder(host.settings(), false);
    // Otherwise the count of listed files would show only after a folder change.
    m_label2[2]->setText(u"0 из "_s + QString::number(m_lists->File1->count()));
    centreOverOwner(this);
}

Form6::~Form6()
{
    // Closing puts the base back; a tool destroyed without closing must too.
    restoreBase();
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

void Form6::createControls()
{
    m_lists = new FolderBrowser(this);
    m_lists->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lists->Dir1->setFixedSize(210, 190);
    m_lists->File1->setFixedWidth(230);

    Frame1 = new QGroupBox(u"Информация"_s, this);
    Frame1->setObjectName(u"Frame1"_s);

    // The value, the unit list, "Точность:" and the precision list sit on one
    // row whose places follow the width of the value (ShowValue).
    m_sizeRow = new QWidget(Frame1);
    m_sizeRow->setObjectName(u"sizeRow"_s);

    const QString captions[4] = {u"Размер файла:"_s, u"Количество вопросов:"_s,
                                 u"Выделено фалов:"_s, u"Точность:"_s};
    for (int i = 0; i < 4; ++i) {
        m_label1[i] = new QLabel(captions[i], i < 3 ? Frame1 : m_sizeRow);
        m_label1[i]->setObjectName(u"Label1_"_s + QString::number(i));
        m_label1[i]->setTextFormat(Qt::PlainText);
        if (i < 3)
            m_label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    const QString values[3] = {u"0"_s, u"0"_s, u"0 из 0"_s};
    const QString tips[3] = {u"Размер файла"_s, u"Количество вопросов в выделенных файлах"_s,
                             u"Количество выделеных файлов"_s};
    for (int i = 0; i < 3; ++i) {
        m_label2[i] = new QLabel(values[i], i > 0 ? Frame1 : m_sizeRow);
        m_label2[i]->setObjectName(u"Label2_"_s + QString::number(i));
        m_label2[i]->setTextFormat(Qt::PlainText);
        m_label2[i]->setToolTip(tips[i]);
        m_label2[i]->setFont(boldFont(m_label2[i]));
        // Painted whole by themselves (see showEvent): a new value then repaints
        // nothing beneath it, which would cost more than the value itself.
        m_label2[i]->setAutoFillBackground(true);
    }

    Combo1 = new QComboBox(m_sizeRow);
    Combo1->setObjectName(u"Combo1"_s);
    Combo1->setToolTip(u"Единицы измерения для отображения размера"_s);
    Combo1->setAccessibleName(u"Единицы измерения"_s);
    Combo1->setFont(boldFont(Combo1));
    Combo2 = new QComboBox(m_sizeRow);
    Combo2->setObjectName(u"Combo2"_s);
    Combo2->setToolTip(u"Количество знаков после целого"_s);
    Combo2->setAccessibleName(u"Точность"_s);
    Combo2->setFont(boldFont(Combo2));
    Combo2->addItems({u"0"_s, u"1"_s, u"2"_s});
    m_label1[3]->setBuddy(Combo2);

    Check1 = new QCheckBox(u"Авто размер"_s, Frame1);
    Check1->setObjectName(u"Check1"_s);
    Check1->setToolTip(u"Автоматический выбор единиц измерения"_s);
    Check1->setChecked(true);

    // Sizes of the size row for its widest contents: the lists fit their
    // longest entries, the value WidestValue digits.
    Combo1->addItems({u"КилоБайт"_s, u"МегаБайт"_s, u"ГигаБайт"_s});
    Combo1->setFixedSize(Combo1->sizeHint());
    Combo1->clear();
    Combo2->setFixedSize(Combo2->sizeHint());
    const int rowHeight = std::max(Combo1->height(), m_label1[3]->sizeHint().height());
    const QFontMetrics valueMetrics(m_label2[0]->font());
    const int widest = valueMetrics.horizontalAdvance(QString(WidestValue, u'8')) +
                       valueMetrics.horizontalAdvance(u'8');
    m_sizeRow->setFixedSize(widest + twips(45) + Combo1->width() + twips(75) +
                                m_label1[3]->sizeHint().width() + twips(45) + Combo2->width(),
                            rowHeight);

    // Fixed sizes: a new text then repaints the label alone, with no relayout
    // of the window on every file of a pass.
    const QFontMetrics bold(m_label2[1]->font());
    const int digits = bold.horizontalAdvance(QString(WidestCount, u'8'));
    const int labelHeight = m_label2[1]->sizeHint().height();
    m_label2[1]->setFixedSize(digits, labelHeight);
    m_label2[2]->setFixedSize(2 * digits + bold.horizontalAdvance(u" из "_s), labelHeight);

    auto* info = new QGridLayout(Frame1);
    info->setHorizontalSpacing(8);
    info->setVerticalSpacing(6);
    info->addWidget(m_label1[0], 0, 0);
    info->addWidget(m_sizeRow, 0, 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    info->addWidget(m_label1[1], 1, 0);
    info->addWidget(m_label2[1], 1, 1);
    info->addWidget(Check1, 1, 2, Qt::AlignRight);
    info->addWidget(m_label1[2], 2, 0);
    info->addWidget(m_label2[2], 2, 1);
    info->setColumnStretch(1, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(m_lists->File1);
    layOutBrowseWindow(this, *m_lists, right, 8, Frame1);

    connect(m_lists, &FolderBrowser::folderChanging, this, &Form6::Dir1_Change);
    connect(m_lists, &FolderBrowser::folderChanged, this, &Form6::File1_PathChange);
    connect(m_lists, &FolderBrowser::selectionChanged, this, &Form6::File1_Click);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &Form6::ShowValue);
    connect(Combo2, &QComboBox::currentIndexChanged, this, &Form6::ShowValue);
    connect(Check1, &QCheckBox::toggled, this, &Form6::AutoSize);

    setTabOrder(m_lists->Drive1, m_lists->Dir1);
    setTabOrder(m_lists->Dir1, m_lists->File1);
    setTabOrder(m_lists->File1, Combo1);
    setTabOrder(Combo1, Combo2);
    setTabOrder(Combo2, Check1);
    m_lists->File1->setFocus(Qt::OtherFocusReason);
}

int Form6::twips(int amount) const
{
    return qRound(amount * logicalDpiX() / 1440.0);
}

QString Form6::sizeValue(qint64 bytes, int unit, int precision, const QLocale& locale)
{
    bytes = std::max<qint64>(bytes, 0);
    // Exact integers; no file system holds 2^61 bytes, so bits cannot wrap.
    if (unit == Bit)
        return QString::number(quint64(bytes) * 8u);
    if (unit < KiloByte || unit > GigaBit)
        return QString::number(bytes);

    static const double divisors[] = {1024.0, 1048576.0, 1073741824.0};
    const bool bits = unit >= KiloBit;
    const double divisor = divisors[bits ? unit - KiloBit : unit - KiloByte];
    const double value = double(bytes) * (bits ? 8.0 : 1.0) / divisor;

    precision = std::clamp(precision, 0, 2);
    const double scaled = value * std::pow(10.0, precision);
    // Halves go to the even neighbour.
    double rounded = std::floor(scaled);
    const double rest = scaled - rounded;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(rounded, 2.0) != 0))
        rounded += 1;
    return shortestDecimal(QString::number(rounded, 'f', 0), precision, locale);
}

int Form6::autoUnit(qint64 bytes)
{
    if (bytes < 1024)
        return Byte;
    if (bytes < 1048576)
        return KiloByte;
    if (bytes < 1073741824)
        return MegaByte;
    return GigaByte;
}

void Form6::AutoSize()
{
    if (Check1->isChecked())
        Combo1->setCurrentIndex(autoUnit(m_host.BaseSize));
}

void Form6::ShowValue()
{
    const int unit = Combo1->currentIndex();
    SizeText = sizeValue(m_host.BaseSize, unit, Combo2->currentIndex());
    QLabel* value = m_label2[0];
    value->setText(SizeText);

    // The width of this text, not sizeHint(): that never drops below the last
    // fixed width, so the row would stay as wide as its widest value.
    const QMargins margins = value->contentsMargins();
    const int width = value->fontMetrics().horizontalAdvance(SizeText) + 2 * value->margin() +
                      margins.left() + margins.right();
    const bool decimals = unit != Byte && unit != Bit;
    // A pass calls this for every file: the row is placed again only when the
    // value's width or the unit's kind changed, since each move repaints the frame.
    if (width == m_shownWidth && decimals == m_shownDecimals)
        return;
    m_shownWidth = width;
    m_shownDecimals = decimals;

    const int top = (m_sizeRow->height() - Combo1->height()) / 2;
    value->setFixedSize(width, m_sizeRow->height());
    value->move(0, 0);
    Combo1->move(value->geometry().right() + 1 + twips(45), top);
    QLabel* precision = m_label1[3];
    if (decimals) {
        precision->setGeometry(Combo1->geometry().right() + 1 + twips(75), 0,
                               precision->sizeHint().width(), m_sizeRow->height());
        Combo2->move(precision->geometry().right() + 1 + twips(45), top);
    }
    precision->setVisible(decimals);
    Combo2->setVisible(decimals);
}

void Form6::Dir1_Change()
{
    m_label1[0]->setText(u"Размер файла:"_s);
    m_host.BaseSize = 0;
    AutoSize();
    ShowValue();
    m_label2[1]->setText(u"0"_s);
    // File1 still lists the folder left.
    m_label2[2]->setText(u"0 из "_s + QString::number(m_lists->File1->count()));
}

void Form6::File1_PathChange()
{
    m_label2[2]->setText(u"0 из "_s + QString::number(m_lists->File1->count()));
}

void Form6::File1_Click()
{
    if (m_counting) {
        m_recount = true; // counted again once this pass stops
        return;
    }
    do {
        m_recount = false;
        countSelection();
    } while (m_recount && !m_closePending);
    if (m_closePending)
        close();
}

void Form6::countSelection()
{
    m_counting = true;
    const BusyWindow busy(this);
    m_host.BaseSize = 0;
    QuestTotal = 0;
    SelCount = 0;

    const QString folder = m_lists->folder();
    const QStringList selected = m_lists->selectedFiles();
    const QString listed = QString::number(m_lists->File1->count());
    QElapsedTimer sinceEvents;
    bool rowBehind = false; // the size row (or every label) shows an earlier file
    for (const QString& name : selected) {
        m_host.BaseName = joinPath(folder, name);
        m_host.BaseNF = name;
        // A file removed since it was listed has no length: it counts 0 (the one
        // stat finds nothing), and the loader says it is missing; so does a name
        // the system cannot be given (asked, it would tell the length of another
        // file).
        if (isFaithfulName(m_host.BaseName))
            m_host.BaseSize += QFileInfo(m_host.BaseName).size();
        m_host.LoadBase();
        QuestTotal += std::max(0, m_host.store().count());
        ++SelCount;

        // Nobody sees more than a frame, while painting the size row (it moves
        // with the width of its value) costs half a small load and a turn of
        // the event loop a tenth of one: the counts of the first files are painted
        // one by one, and all the labels once a frame. Pending events (a close)
        // run after the first file and then once a frame; the disabled window
        // takes no other input.
        const bool frame = !sinceEvents.isValid() || sinceEvents.hasExpired(EventInterval);
        rowBehind = !frame;
        if (frame) {
            showTotals(listed);
            QCoreApplication::processEvents();
            sinceEvents.start();
        } else if (SelCount <= ShownOneByOne) {
            showCounts(listed);
            QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
        }
        if (m_recount || m_closePending)
            break;
    }
    if (rowBehind)
        showTotals(listed);
    m_counting = false;
}

void Form6::showCounts(const QString& listed)
{
    m_label2[1]->setText(QString::number(QuestTotal));
    m_label2[2]->setText(QString::number(SelCount) + u" из "_s + listed);
    // With the count it names: "2 из N" never shows beside "Размер файла:".
    m_label1[0]->setText(SelCount < 2 ? u"Размер файла:"_s : u"Размер файлов:"_s);
}

void Form6::showTotals(const QString& listed)
{
    showCounts(listed);
    AutoSize();
    ShowValue();
}

void Form6::done(int result)
{
    if (m_counting) {
        m_closePending = true; // closes once the file being read is counted
        return;
    }
    restoreBase();
    QDialog::done(result);
}

void Form6::restoreBase()
{
    if (m_restored)
        return;
    m_restored = true;
    m_host.BaseNF = OldBaseNF;
    m_host.BaseName = OldBaseName;
    m_host.store() = *StoreCopy;
    StoreCopy.reset();
    m_host.EditBase = m_oldEditBase;
    m_host.NumSelQuest = m_oldNumSelQuest;
    m_host.ZeroInfo = m_oldZeroInfo;
    m_host.BaseSize = m_oldBaseSize;
    if (!m_host.BaseName.isEmpty())
        m_host.BaseInfo();
    m_host.ReloadCombo();
}

void Form6::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The value labels take the colour the frame shows inside, whatever the style
    // draws there, so that they do not stand out as bands.
    QPixmap inside(Frame1->size());
    inside.fill(palette().color(QPalette::Window));
    Frame1->render(&inside, QPoint(), QRegion(), QWidget::RenderFlags());
    const QRect area = Frame1->contentsRect();
    const QColor colour = inside.toImage().pixelColor(area.center().x(), area.bottom() - 1);
    for (QLabel* label : m_label2) {
        QPalette p = label->palette();
        p.setColor(QPalette::Window, colour);
        label->setPalette(p);
    }
}

void Form6::keyPressEvent(QKeyEvent* e)
{
    // Escape does not close the tool: the close box is its only way out.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace qb::ui
