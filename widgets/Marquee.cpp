#include "widgets/Marquee.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QResizeEvent>
#include <QTimer>

#include <cmath>
#include <limits>

namespace qb {

namespace {

int toPixels(float twips)
{
    return static_cast<int>(std::lround(twips / Marquee::TwipsPerPixel));
}

// The control has one line; a line break in the caption would otherwise make
// the label two lines high.
QString oneLine(const QString& text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

} // namespace

Marquee::Marquee(QWidget* parent) : QWidget(parent)
{
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(rect());

    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    // Base texts are shown as they are: no rich text, no mnemonics, one line.
    m_label2->setTextFormat(Qt::PlainText);
    m_label2->setWordWrap(false);
    m_label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label2->setMargin(0);
    m_label2->setIndent(0);
    m_label2->setAutoFillBackground(false);
    m_label2->raise();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(m_interval);
    connect(m_timer1, &QTimer::timeout, this, &Marquee::tick);

    m_backColor = palette().color(QPalette::Button);
    updateBackground();
    applyForeColor(palette().color(QPalette::ButtonText));
    fitText();
}

Marquee::~Marquee() = default;

void Marquee::setCaption(const QString& New_Caption)
{
    if (New_Caption == m_caption)
        return;
    m_caption = New_Caption;
    m_label2->setText(oneLine(m_caption));
    fitText();
}

void Marquee::setMarqueeEnabled(bool New_Enabled)
{
    m_enabled = New_Enabled;
    updateTimer();
}

void Marquee::setInterval(int New_Interval)
{
    m_interval = qMax(0, New_Interval);
    updateTimer();
}

void Marquee::setStep(qint16 New_Step)
{
    if (New_Step == std::numeric_limits<qint16>::min())
        m_step = std::numeric_limits<qint16>::max();
    else
        m_step = New_Step < 0 ? static_cast<qint16>(-New_Step) : New_Step;
}

void Marquee::setBackColor(const QColor& New_BackColor)
{
    m_backColor = New_BackColor;
    m_backColorSet = true;
    updateBackground();
}

void Marquee::setBackStyle(qint16 New_BackStyle)
{
    if (New_BackStyle != 0 && New_BackStyle != 1)
        return;
    m_backStyle = New_BackStyle;
    updateBackground();
}

void Marquee::setBorderStyle(qint16 New_BorderStyle)
{
    if (New_BorderStyle != 0 && New_BorderStyle != 1)
        return;
    m_borderStyle = New_BorderStyle;
    updateBackground();
}

QFont Marquee::textFont() const
{
    return m_label2->font();
}

void Marquee::setTextFont(const QFont& New_Font)
{
    m_label2->setFont(New_Font);
    fitText();
}

void Marquee::setForeColor(const QColor& New_ForeColor)
{
    m_foreColorSet = true;
    applyForeColor(New_ForeColor);
}

void Marquee::applyForeColor(const QColor& color)
{
    m_foreColor = color;
    QPalette pal = m_label2->palette();
    pal.setColor(QPalette::WindowText, m_foreColor);
    pal.setColor(QPalette::Text, m_foreColor);
    m_label2->setPalette(pal);
}

QString Marquee::toolTipText() const
{
    return m_label2->toolTip();
}

void Marquee::setToolTipText(const QString& New_ToolTipText)
{
    m_label2->setToolTip(New_ToolTipText);
}

void Marquee::tick()
{
    // A font or style change may have resized the text since the last tick.
    if (m_label2->size() != m_label2->sizeHint())
        fitText();

    const float W = static_cast<float>(width()) * TwipsPerPixel; // Label1 is the control's size
    const float w = static_cast<float>(m_label2->width()) * TwipsPerPixel;
    if (!(w > W)) {
        if (m_left != 0.0f) {
            m_left = 0.0f;
            placeText();
        }
        return;
    }
    if (m_left >= 0.0f)
        m_scrollDelta = static_cast<qint16>(-m_step);
    const float rightmost = W - w;
    if (m_left <= rightmost)
        m_scrollDelta = m_step;
    m_left += static_cast<float>(m_scrollDelta);
    placeText();
}

QSize Marquee::sizeHint() const
{
    const QFontMetrics fm(m_label2->font());
    const int frame = m_borderStyle == 1 ? 2 : 0;
    return QSize(fm.averageCharWidth() * 20 + frame, qMax(m_label2->height(), fm.height()) + frame);
}

QSize Marquee::minimumSizeHint() const
{
    const QFontMetrics fm(m_label2->font());
    return QSize(fm.averageCharWidth() * 3, fm.height());
}

bool Marquee::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ToolTipChange:
        // A tooltip set on the control belongs to the text, like setToolTipText().
        m_label2->setToolTip(toolTip());
        break;
    case QEvent::ToolTip:
        // The control's own tooltip shows over the text only (it is Label2's);
        // without one the event goes on to the host as usual.
        if (!toolTip().isEmpty()) {
            e->accept();
            return true;
        }
        break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
        fitText();
        break;
    case QEvent::PaletteChange:
        // Colours never set by the host follow the window's palette.
        if (!m_backColorSet) {
            m_backColor = palette().color(QPalette::Button);
            updateBackground();
        }
        if (!m_foreColorSet)
            applyForeColor(palette().color(QPalette::ButtonText));
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void Marquee::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_label1->setGeometry(0, 0, width(), height());
    placeText();
}

void Marquee::updateTimer()
{
    if (m_enabled && m_interval > 0) {
        m_timer1->setInterval(m_interval);
        if (!m_timer1->isActive())
            m_timer1->start();
    } else {
        m_timer1->stop();
    }
}

void Marquee::updateBackground()
{
    QPalette pal = m_label1->palette();
    pal.setColor(QPalette::Window, m_backColor);
    m_label1->setPalette(pal);
    m_label1->setAutoFillBackground(m_backStyle == 1);
    if (m_borderStyle == 1) {
        m_label1->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_label1->setLineWidth(1);
    } else {
        m_label1->setFrameStyle(QFrame::NoFrame);
    }
    updateGeometry();
}

// Label2 takes the size of its drawn text; the text stays vertically centred.
void Marquee::fitText()
{
    m_label2->resize(m_label2->sizeHint());
    placeText();
}

void Marquee::placeText()
{
    // Label1 always has the control's size; height() is valid before the first show.
    const int top = (height() - m_label2->height()) / 2;
    m_label2->move(toPixels(m_left), top);
}

} // namespace qb
