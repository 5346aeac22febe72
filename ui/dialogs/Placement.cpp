#include "Placement.h"

#include <QEvent>
#include <QGuiApplication>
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

bool framed(const QWidget* window)
{
    return !frameMargins(window).isNull();
}

// Places a window whenever it is shown and once its frame is known; lives as
// the window's child until then.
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
        const QMargins margins = guessedMargins();
        m_frame = m_window->size().grownBy(margins);
        QPoint at = m_place(m_frame);
        // move() places the frame, except on a native window whose frame has not
        // been reported yet: there it places the contents.
        if (m_window->testAttribute(Qt::WA_WState_Created) && !framed(m_window))
            at += QPoint(margins.left(), margins.top());
        m_window->move(at);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            placeNow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The window system reports the frame with a move of the contents.
            if (m_window->isVisible() && framed(m_window)) {
                if (m_window->frameGeometry().size() != m_frame)
                    placeNow();
                m_window->removeEventFilter(this);
                deleteLater();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The frame: the reported one, or else the one the owner has (a window
    // manager gives its windows alike frames).
    QMargins guessedMargins() const
    {
        if (framed(m_window))
            return frameMargins(m_window);
        if (const QWidget* owner = m_window->parentWidget())
            return frameMargins(owner->window());
        return {};
    }

    QWidget* m_window;
    FramePlace m_place;
    QSize m_frame;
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

namespace {

struct OwnerArea
{
    QRect area;  // the owner's screen, without panels
    QRect owner; // the owner's frame, or the area when it shows none
};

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

} // namespace

void centreOverOwner(QWidget* dialog)
{
    placeFrame(dialog, [dialog](const QSize& frame) {
        const OwnerArea where = ownerArea(dialog);
        return keptWithin(centredOver(where.owner, frame), frame, where.area);
    });
}

void placeBesideOwner(QWidget* window)
{
    // Laid out first: a window not yet shown still has its initial small size,
    // and a place chosen for that one would leave the real frame off screen.
    window->adjustSize();
    placeFrame(window, [window](const QSize& frame) {
        const OwnerArea where = ownerArea(window);
        const QRect& owner = where.owner;
        const QRect& area = where.area;
        constexpr int Gap = 4;
        if (owner == area || !area.isValid())
            return keptWithin(centredOver(owner, frame), frame, area);
        if (owner.right() + Gap + frame.width() <= area.right() + 1)
            return keptWithin({owner.right() + 1 + Gap, owner.top()}, frame, area);
        if (owner.left() - Gap - frame.width() >= area.left())
            return keptWithin({owner.left() - Gap - frame.width(), owner.top()}, frame, area);
        // No room on either side: against the screen's edge on the roomier one,
        // over as little of the owner as it can.
        const bool right = area.right() - owner.right() >= owner.left() - area.left();
        return keptWithin({right ? area.right() + 1 - frame.width() : area.left(), owner.top()},
                          frame, area);
    });
}

} // namespace qb::ui
