#pragma once

#include <QList>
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

// Puts a window that stays open beside its owner (find, check) beside the
// owner's frame, tops level, so that the question it chooses shows beside it,
// and never over another such window of the owner (sideFrames() says where);
// again whenever it is shown, until the user moves it. Where the screen has no
// room beside the owner, it leaves clear the first of the owner's parts
// `keepClear` gives (global coordinates) that it can. Kept within the owner's
// screen.
void placeBesideOwner(QWidget* window, std::function<QList<QRect>()> keepClear = {});

} // namespace qb::ui
