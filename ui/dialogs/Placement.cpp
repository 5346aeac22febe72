#include "Placement.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace qb::ui {

namespace {

// The frame around the contents, or nothing while the window system has not
// reported one (or draws none).
QMargins frameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

} // namespace

bool framed(const QWidget* window)
{
    return !frameMargins(window).isNull();
}

QMargins guessedMargins(const QWidget* window)
{
    if (framed(window))
        return frameMargins(window);
    if (const QWidget* owner = window->parentWidget())
        return frameMargins(owner->window());
    return {};
}

void moveFrame(QWidget* window, QPoint at, const QMargins& margins)
{
    if (window->testAttribute(Qt::WA_WState_Created) && !framed(window))
        at += QPoint(margins.left(), margins.top());
    window->move(at);
}

namespace {

// How long after showing a window its layout may still be settling on a busy
// machine: a size it takes then is centred again.
constexpr int LayoutMs = 3000;

// Places a window whenever it is shown, and again while its size or frame
// changes, until the user moves it. A window manager adds its title bar and
// borders only after the window is mapped, and a layout may still change the
// size after the first show: a place worked out before then would be off.
class FramePlacer : public QObject
{
public:
    FramePlacer(QWidget* window, FramePlace place)
        : QObject(window), m_window(window), m_place(std::move(place))
    {
        window->installEventFilter(this);
    }

    void placeNow()
    {
        const QMargins margins = guessedMargins(m_window);
        m_frame = m_window->size().grownBy(margins);
        m_at = m_place(m_frame);
        moveFrame(m_window, m_at, margins);
        m_placed.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            m_shown.start();
            placeNow();
            break;
        case QEvent::Move:
        case QEvent::Resize: {
            if (!m_window->isVisible() || !framed(m_window))
                break;
            const bool first = !std::exchange(m_framed, true);
            if (m_window->frameGeometry().size() != m_frame) {
                // The frame came, or the layout changed the size on the way up;
                // later (a label shown while the user types) it grows in place.
                if (first || m_shown.elapsed() < LayoutMs)
                    placeNow();
                else
                    m_frame = m_window->frameGeometry().size();
            } else if (m_window->frameGeometry().topLeft() != m_at &&
                       m_placed.elapsed() >= SettleMs) {
                // The user's place from now on.
                m_window->removeEventFilter(this);
                deleteLater();
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QWidget* m_window;
    FramePlace m_place;
    QSize m_frame;
    QPoint m_at;
    QElapsedTimer m_placed;
    QElapsedTimer m_shown;
    bool m_framed = false;
};

} // namespace

QPoint keepOnScreen(const QPoint& wanted, const QSize& frame, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return wanted;
    const QRect at(wanted, frame);
    // Overlap first; with none anywhere, the least distance from the frame's
    // centre (far off screen is where a stored position goes wrong).
    const auto score = [&at](const QRect& screen) {
        const QRect both = screen.intersected(at);
        const qint64 overlap = both.isEmpty() ? 0 : qint64(both.width()) * both.height();
        const QPoint d = screen.center() - at.center();
        const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        return std::pair(overlap, -distance);
    };
    const QRect area =
        *std::max_element(screens.cbegin(), screens.cend(),
                          [&score](const QRect& a, const QRect& b) { return score(a) < score(b); });
    return {std::max(std::min(wanted.x(), area.right() + 1 - frame.width()), area.left()),
            std::max(std::min(wanted.y(), area.bottom() + 1 - frame.height()), area.top())};
}

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->geometry();
    return areas;
}

void placeFrame(QWidget* window, FramePlace place)
{
    auto* placer = new FramePlacer(window, std::move(place));
    placer->placeNow();
}

OwnerArea ownerArea(const QWidget* window)
{
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    return {area, owner && owner->isVisible() ? owner->frameGeometry() : area};
}

QPoint keptWithin(const QPoint& at, const QSize& frame, const QRect& area)
{
    return area.isValid() ? keepOnScreen(at, frame, {area}) : at;
}

QPoint centredOver(const QRect& over, const QSize& frame)
{
    return {over.x() + (over.width() - frame.width()) / 2,
            over.y() + (over.height() - frame.height()) / 2};
}

void centreOverOwner(QWidget* dialog)
{
    placeFrame(dialog, [dialog](const QSize& frame) {
        const OwnerArea where = ownerArea(dialog);
        return keptWithin(centredOver(where.owner, frame), frame, where.area);
    });
}

} // namespace qb::ui
