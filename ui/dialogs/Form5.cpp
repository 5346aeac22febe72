/*
 * Shows a window of nine text labels and a picture, and turns mouse and keyboard input into either
 * opening one of two links or closing. Input on the labels and the picture comes through
 * eventFilter, input on the bare window through the mouse handlers, and key presses through event.
 * They share ActiveLink, the link Enter would open, and LastHover, the index last displayed; hover
 * keeps the two in step, so Tab and the mouse can take over from each other. Label positions serve
 * as link numbers throughout, so the order of the label table matters.
 */
#include "ui/dialogs/Form5.h"

#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/FixedDialog.h"
#include "ui/dialogs/Fonts.h"
#include "ui/dialogs/OpenUrl.h"
#include "ui/dialogs/Placement.h"

#include "base/AppInfo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

constexpr int IconSize = 124;

const QColor linkColour(0, 0, 255);
const QColor plainColour(0, 0, 0);

// One row of the label table in createControls: everything that differs from label to label.
struct LabelLook
{
    const char16_t* text;
    const char16_t* family;
    qreal points;
    bool bold;
    QColor colour;
    Qt::Alignment alignment;
    const char16_t* tip;
};

} // namespace

Form5::Form5(DialogHost& host) : QDialog(host.ownerWindow(), ClosableDialogFlags)
{
    setObjectName(u"Form5"_s);
    setWindowTitle(u"О программе..."_s);
    if (QWidget* owner = host.ownerWindow())
        setWindowIcon(owner->windowIcon());
    // Has to come first, since the lines below write into labels it creates. The version and
    // revision texts in its table are only placeholders.
    createControls();

    ActiveLink = NoLink;
    LastHover = Background;
    m_label[1]->setText(versionText(VersionMajor, VersionMinor));
    m_label[8]->setText(revisionText(VersionRevision));
    // Done last, because the layout's fixed size follows the final label texts.
    centreOverOwner(this);
}

Form5::~Form5()
{
    // The labels and the picture are deleted by the QWidget destructor, after the Form5 part is
    // gone. Until then their events would still be offered to this object as a filter.
    for (QLabel* label : m_label)
        label->removeEventFilter(this);
    Image1->removeEventFilter(this);
}

QString Form5::versionText(int major, int minor)
{
    // The minor number is padded with zeros to two digits: 1 and 5 give "1.05", while 1 and 12
    // give "1.12". A longer number is not cut.
    return u"Версия %1.%2"_s.arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

QString Form5::revisionText(int revision)
{
    return u"Редакция "_s + QString::number(revision);
}

QUrl Form5::webPage()
{
    return QUrl(u"https://qbedit.example.org/Index.html"_s);
}

QUrl Form5::mailAddress()
{
    return QUrl(u"mailto:qbedit@example.org"_s);
}

void Form5::createControls()
{
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(128, 128, 255));
    setPalette(background);
    setAutoFillBackground(true);
    // Without tracking, Qt sends move events only while a button is held, and links would not
    // light up under a resting hand. The labels and the picture need it set on themselves as well.
    setMouseTracking(true);

    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // The row number becomes the label index. Links stand at 2 and 3, matching WebLink and
    // MailLink, and each caption stands two places after its link, which lightLink counts on.
    const LabelLook looks[9] = {
        {u"Тривикон !", u"Times New Roman", 18, true, QColor(0, 255, 128), centre, u"Название"},
        {u"Версия x.xx", u"Times New Roman", 15, true, QColor(255, 0, 0), right, u"Версия"},
        {u"qbedit.example.org", u"Arial", 9.75, false, plainColour, left, u"Интернет сайт"},
        {u"qbedit@example.org", u"Arial", 9.75, false, plainColour, left, u"Электронная почта"},
        {u"Web: ", u"Arial", 9.75, false, plainColour, right, u"Интернет сайт"},
        {u"E-mail: ", u"Arial", 9.75, false, plainColour, right, u"Электронная почта"},
        {u"© Разработчики qbedit", u"System", 9.75, true, QColor(0, 0, 255), centre,
         u"Разработчики"},
        {u"Редактор баз вопросов", u"Times New Roman", 14.25, false, QColor(0, 255, 0), centre,
         u"Название"},
        {u"Редакция x", u"Times New Roman", 9.75, false, QColor(255, 0, 0), left, u"Редакция"},
    };
    for (int i = 0; i < 9; ++i) {
        const LabelLook& look = looks[i];
        auto* label = new QLabel(QString::fromUtf16(look.text), this);
        label->setObjectName(u"Label1_"_s + QString::number(i));
        label->setFont(sizedFont(QString::fromUtf16(look.family), look.points, look.bold));
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, look.colour);
        label->setPalette(p);
        label->setAlignment(look.alignment);
        label->setToolTip(QString::fromUtf16(look.tip));
        label->setTextFormat(Qt::PlainText);
        label->setMouseTracking(true);
        label->installEventFilter(this);
        m_label[i] = label;
    }

    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setFixedSize(IconSize, IconSize);
    Image1->setToolTip(u"Иконка программы"_s);
    Image1->setAlignment(Qt::AlignCenter);
    // Without an owner the picture stays empty but still takes up its fixed square.
    if (QWidget* owner = parentWidget())
        Image1->setPixmap(owner->windowIcon().pixmap(IconSize, IconSize));
    Image1->setMouseTracking(true);
    Image1->installEventFilter(this);

    // Right of the picture: title, name, version with its revision, makers.
    auto* version = new QHBoxLayout;
    version->setSpacing(6);
    version->addStretch(1);
    // Both labels sit on one baseline although their font sizes differ.
    version->addWidget(m_label[1], 0, Qt::AlignBaseline);
    version->addWidget(m_label[8], 0, Qt::AlignBaseline);
    version->addStretch(1);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addStretch(1);
    titles->addWidget(m_label[0], 0, Qt::AlignHCenter);
    titles->addWidget(m_label[7], 0, Qt::AlignHCenter);
    titles->addLayout(version);
    titles->addWidget(m_label[6], 0, Qt::AlignHCenter);
    titles->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(Image1, 0, Qt::AlignTop | Qt::AlignLeft);
    top->addLayout(titles, 1);

    // Below it the two links, each caption right-aligned against its link.
    auto* links = new QGridLayout;
    links->setHorizontalSpacing(0);
    links->setVerticalSpacing(4);
    links->addWidget(m_label[4], 0, 0, Qt::AlignRight);
    links->addWidget(m_label[2], 0, 1, Qt::AlignLeft);
    links->addWidget(m_label[5], 1, 0, Qt::AlignRight);
    links->addWidget(m_label[3], 1, 1, Qt::AlignLeft);
    links->setColumnStretch(1, 1);
    // The caption column is at least as wide as the picture, so short captions end, and the links
    // begin, at the picture's right edge.
    links->setColumnMinimumWidth(0, IconSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 16, 12);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addLayout(links);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Accepts only WebLink or MailLink. The caption is found at link + 2, so 2 lights label 4 and 3
// lights label 5; it turns bold but keeps its colour and gets no underline.
void Form5::lightLink(int link, bool lit)
{
    QLabel* label = m_label[std::size_t(link)];
    QFont f = label->font();
    f.setUnderline(lit);
    f.setBold(lit);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, lit ? linkColour : plainColour);
    label->setPalette(p);

    QLabel* caption = m_label[std::size_t(link + 2)];
    QFont c = caption->font();
    c.setBold(lit);
    caption->setFont(c);
}

// Takes a label index, Background or NoLink. Anything but a link or its caption leaves both links
// plain. For example, 5 becomes 3, so ActiveLink is 3 and only the e-mail link is lit.
void Form5::hover(int index)
{
    // The captions count as their links.
    if (index == 4)
        index = WebLink;
    else if (index == 5)
        index = MailLink;
    // Set before the early return below, so Enter follows the latest input even when nothing has
    // to be redrawn.
    ActiveLink = index == WebLink || index == MailLink ? qint16(index) : qint16(NoLink);
    if (index == LastHover)
        return; // the display is already right
    LastHover = qint16(index);
    lightLink(WebLink, index == WebLink);
    lightLink(MailLink, index == MailLink);
}

// Every value other than WebLink means the mail address, so callers must rule out NoLink first, as
// event and Label1_Click do.
void Form5::openLink(int link)
{
    openUrl(link == WebLink ? webPage() : mailAddress());
}

void Form5::Label1_Click(int index)
{
    if (index == WebLink || index == MailLink)
        openLink(index);
    else
        close();
}

// Handles four mouse event types for the nine labels and the picture; everything else goes on to
// QDialog.
bool Form5::eventFilter(QObject* watched, QEvent* e)
{
    const auto type = e->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QDialog::eventFilter(watched, e);

    auto* widget = qobject_cast<QLabel*>(watched);
    const auto found = std::find(m_label.begin(), m_label.end(), widget);
    // The picture is not in m_label, so it gets Background and behaves like the bare window.
    const int index = found == m_label.end() ? int(Background) : int(found - m_label.begin());
    if (watched != Image1 && found == m_label.end())
        return QDialog::eventFilter(watched, e);

    auto* mouse = static_cast<QMouseEvent*>(e);
    // Moves update the highlight, while clicks act on release. A label keeps receiving the mouse
    // while the button is down, so the rectangle test lets the user cancel by dragging off before
    // letting go.
    if (type == QEvent::MouseMove) {
        hover(index);
        if (index == Background)
            ActiveLink = NoLink;
    } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
               widget->rect().contains(mouse->position().toPoint())) {
        if (index == Background)
            close();
        else
            Label1_Click(index);
    }
    // Handled here: the window behind must not take it for a move or click of its own.
    return true;
}

void Form5::mouseMoveEvent(QMouseEvent* e)
{
    hover(Background);
    ActiveLink = NoLink;
    e->accept();
}

void Form5::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        close();
    e->accept();
}

bool Form5::event(QEvent* e)
{
    // The window sees every key first, Tab too, before any focus handling.
    if (e->type() != QEvent::KeyPress)
        return QDialog::event(e);
    auto* key = static_cast<QKeyEvent*>(e);
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Steps through 1, 2, 3 and back to 1: no link, web, mail, no link. It starts from
        // whatever the mouse last activated, so Tab over the web link moves on to mail. Backtab
        // steps the same way.
        ActiveLink = ActiveLink + 1 == 4 ? qint16(NoLink) : qint16(ActiveLink + 1);
        hover(ActiveLink);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ActiveLink == NoLink)
            close();
        else
            openLink(ActiveLink);
        break;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        // Only held down on the way to another key.
        break;
    default:
        // Esc ends up here too, as key presses are not passed on to QDialog.
        close();
        break;
    }
    e->accept();
    return true;
}

} // namespace qb::ui
