#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace qb {

// One-line label whose text slides back and forth while it is wider than the
// control, and stands still at the left edge when it fits.
//
// Label1 fills the control and draws background and frame; Label2 lies over it,
// sized to its text, and is the part that moves. Timer1 drives the movement; it
// runs only while marqueeEnabled() is set and Interval() is above 0.
// Positions are kept in twips (15 twips = 1 logical pixel), as the step is.
// Children carry the object names "Label1", "Label2" and "Timer1".
class Marquee : public QWidget
{
    Q_OBJECT
public:
    static constexpr float TwipsPerPixel = 15.0f;

    explicit Marquee(QWidget* parent = nullptr);
    ~Marquee() override;

    // The text shown. Setting it keeps the text's position and direction; the next
    // tick moves it (a text that now fits snaps to the left edge). Line breaks are
    // shown as spaces: the control has one line.
    QString Caption() const { return m_caption; }
    void setCaption(const QString& New_Caption);

    // Whether the text moves; false for a new control. Independent of
    // QWidget::isEnabled().
    bool marqueeEnabled() const { return m_enabled; }
    void setMarqueeEnabled(bool New_Enabled);

    // Milliseconds between ticks, 40 by default; 0 stops the ticks. Negative
    // values are taken as 0.
    int Interval() const { return m_interval; }
    void setInterval(int New_Interval);

    // Distance of one move in twips, 15 by default. A negative value is stored as
    // its absolute value (-32768 as 32767).
    qint16 Step() const { return m_step; }
    void setStep(qint16 New_Step);

    // Background of Label1; default the palette's button colour. Shown only when
    // BackStyle() is 1.
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& New_BackColor);

    // 0 transparent (default), 1 opaque. Other values are ignored.
    qint16 BackStyle() const { return m_backStyle; }
    void setBackStyle(qint16 New_BackStyle);

    // 0 none, 1 single line (default). Other values are ignored.
    qint16 BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(qint16 New_BorderStyle);

    // Font of the text; by default the font the control inherits from its window.
    QFont textFont() const;
    void setTextFont(const QFont& New_Font);

    // Colour of the text; default the palette's button-text colour.
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& New_ForeColor);

    // Tooltip shown over the text. QWidget::setToolTip() on the control does the same.
    QString toolTipText() const;
    void setToolTipText(const QString& New_ToolTipText);

    // One step of the movement; the timer calls it.
    void tick();

    // Left edge of the text in twips, and the move applied per tick while the text
    // is too wide (-Step, +Step, or 0 before the first move).
    double textLeft() const { return m_left; }
    int scrollDelta() const { return m_scrollDelta; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateTimer();
    void updateBackground();
    void applyForeColor(const QColor& color);
    void fitText();
    void placeText();

    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QTimer* m_timer1 = nullptr;

    QString m_caption;
    bool m_enabled = false;
    int m_interval = 40;
    qint16 m_step = 15;
    qint16 m_scrollDelta = 0;
    float m_left = 0.0f; // Label2's left edge, twips
    QColor m_backColor;
    QColor m_foreColor;
    bool m_backColorSet = false; // false: follow the palette's button colours
    bool m_foreColorSet = false;
    qint16 m_backStyle = 0;
    qint16 m_borderStyle = 1;
};

} // namespace qb
