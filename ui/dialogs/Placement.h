#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

namespace qb::ui {

// Where a window's frame goes, for a frame of the given size.
using FramePlace = std::function<QPoint(const QSize& frame)>;

// Puts the frame of the top-level `window` where `place` says: at once, when the
// window is shown, and once more when the window system has reported the frame.
// A window manager adds its title bar and borders only after the window is
// mapped, so a size measured before is that of the contents alone and the
// window would sit low and to the right. Once the frame is known, the window
// is left where the user puts it.
void placeFrame(QWidget* window, FramePlace place);

// Where a frame of size `frame` that should stand at `wanted` goes so that all of
// it, and always its whole title bar, is on one of `screens`: the screen it
// overlaps most, or else the nearest one. A frame larger than the screen keeps
// its top left corner on it. With no screens, `wanted`.
QPoint keepOnScreen(const QPoint& wanted, const QSize& frame, const QList<QRect>& screens);
// The geometries of every screen of the desktop.
QList<QRect> screenAreas();

// Centres the frame of `dialog` over the frame of its owner window (over the
// screen when it has none), kept within the owner's screen so that its buttons
// can always be reached. Every dialog shown over the main window calls it from
// its constructor.
void centreOverOwner(QWidget* dialog);

// The pieces a placer of its own (the side windows') builds on.

// Whether the window system has reported the window's frame.
bool framed(const QWidget* window);
// The frame margins to place by: the reported ones, or else the owner's (a
// window manager gives its windows alike frames).
QMargins guessedMargins(const QWidget* window);
// Moves the frame of `window` to `at`. move() places the frame, except on a
// native window whose frame has not been reported yet: there it places the
// contents.
void moveFrame(QWidget* window, QPoint at, const QMargins& margins);
// How long after a placement the window system may still report the moves it
// made on the way (a busy machine reports late); a move that is not ours after
// that is the user's.
constexpr int SettleMs = 500;

struct OwnerArea
{
    QRect area;  // the owner's screen, without panels
    QRect owner; // the owner's frame, or the area when it shows none
};
// Where the window's owner stands, on which screen.
OwnerArea ownerArea(const QWidget* window);
// `at` kept within `area` for a frame of size `frame` (where the area is known).
QPoint keptWithin(const QPoint& at, const QSize& frame, const QRect& area);
// The top left corner of a frame of size `frame` centred over `over`.
QPoint centredOver(const QRect& over, const QSize& frame);

} // namespace qb::ui
