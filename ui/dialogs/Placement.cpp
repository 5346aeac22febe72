#include "Placement.h"

#include "ui/dialogs/SidePlacement.h"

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

bool framed(const QWidget* window)
{
    return !frameMargins(window).isNull();
}

// The frame margins to place by: the reported ones, or else the owner's (a
// window manager gives its windows alike frames).
QMargins guessedMargins(const QWidget* window)
{
    if (framed(window))
        return frameMargins(window);
    if (const QWidget* owner = window->parentWidget())
        return frameMargins(owner->window());
    return {};
}

// Moves the frame of `window` to `at`. move() places the frame, except on a
// native window whose frame has not been reported yet: there it places the
// contents.
void moveFrame(QWidget* window, QPoint at, const QMargins& margins)
{
    if (window->testAttribute(Qt::WA_WState_Created) && !framed(window))
        at += QPoint(margins.left(), margins.top());
    window->move(at);
}

// How long after a placement the window system may still report the moves it
// made on the way (a busy machine reports late); a move that is not ours after
// that is the user's.
constexpr int SettleMs = 500;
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

namespace {

// The windows beside one owner, placed together whenever one of them shows so
// that none covers another; one the user moved keeps its place for the run
// and the others keep clear of it.
class SideWindows : public QObject
{
public:
    static SideWindows& of(QWidget* owner)
    {
        for (QObject* child : owner->children()) {
            if (auto* found = dynamic_cast<SideWindows*>(child))
                return *found;
        }
        return *new SideWindows(owner);
    }

    void add(QWidget* window, std::function<QList<QRect>()> keepClear)
    {
        if (keepClear)
            m_keepClear = std::move(keepClear);
        // Laid out first: a window not yet shown still has its initial small
        // size, and a place chosen for that one would leave the real frame off
        // screen.
        window->adjustSize();
        Entry entry;
        entry.window = window;
        entry.wanted = window->size();
        m_windows.push_back(std::move(entry));
        window->installEventFilter(this);
        arrange(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Entry* entry = find(watched);
        if (!entry)
            return false;
        QWidget* window = entry->window;
        switch (event->type()) {
        case QEvent::Show:
            arrange(window);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (!window->isVisible() || !framed(window) || entry->moved)
                break;
            if (!entry->framed) {
                // The frame came: placed again by the real one where it differs.
                entry->framed = true;
                if (window->frameGeometry() != entry->frame)
                    arrange(nullptr);
                break;
            }
            if (window->frameGeometry().topLeft() == entry->frame.topLeft() ||
                entry->placed.elapsed() < SettleMs)
                break;
            entry->moved = true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Entry
    {
        QPointer<QWidget> window;
        QSize wanted; // its laid-out size, without the frame
        QRect frame;  // where it was put
        bool moved = false;
        bool framed = false; // placed by the frame the window system reported
        QElapsedTimer placed;
    };

    explicit SideWindows(QWidget* owner) : QObject(owner) {}

    Entry* find(QObject* watched)
    {
        for (Entry& e : m_windows) {
            if (e.window == watched)
                return &e;
        }
        return nullptr;
    }

    // Places every shown window (and `showing`) the user has not moved.
    void arrange(QWidget* showing)
    {
        std::vector<Entry*> placed;
        QList<SideFrame> frames;
        QList<QRect> taken;
        for (Entry& e : m_windows) {
            if (!e.window || (e.window != showing && !e.window->isVisible()))
                continue;
            if (e.moved) {
                taken << e.window->frameGeometry();
                continue;
            }
            const QMargins margins = guessedMargins(e.window);
            const QSize least = e.window->minimumSizeHint().expandedTo(e.window->minimumSize());
            frames.push_back({e.wanted.grownBy(margins), least.grownBy(margins)});
            placed.push_back(&e);
        }
        if (placed.empty())
            return;
        const OwnerArea where = ownerArea(placed.front()->window);
        QList<QRect> result;
        if (where.owner == where.area || !where.area.isValid()) {
            // No owner to stand beside: over the middle of the screen.
            for (const SideFrame& f : frames)
                result << QRect(
                    keptWithin(centredOver(where.owner, f.wanted), f.wanted, where.area), f.wanted);
        } else {
            result = sideFrames(where.area, where.owner,
                                m_keepClear ? m_keepClear() : QList<QRect>(), frames, taken);
        }
        for (std::size_t i = 0; i < placed.size(); ++i) {
            Entry& e = *placed[i];
            const QMargins m = guessedMargins(e.window);
            e.frame = result[qsizetype(i)];
            e.framed = framed(e.window);
            e.window->resize(e.frame.size().shrunkBy(m));
            moveFrame(e.window, e.frame.topLeft(), m);
            e.placed.start();
        }
    }

    std::vector<Entry> m_windows;
    std::function<QList<QRect>()> m_keepClear;
};

} // namespace

void placeBesideOwner(QWidget* window, std::function<QList<QRect>()> keepClear)
{
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!owner) {
        window->adjustSize();
        centreOverOwner(window);
        return;
    }
    SideWindows::of(owner).add(window, std::move(keepClear));
}

} // namespace qb::ui
