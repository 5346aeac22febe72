#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

namespace qb::ui {

// A window that stays open beside the main window, as the placing sees it: the
// frame it would like and the smallest it can take.
struct SideFrame
{
    QSize wanted;
    QSize minimum;
};

// Frames for `windows` on the screen `area` beside the `owner` frame, in order,
// none over another nor over `taken` (windows the user put somewhere):
// - in the free column right (else left) of the owner, stacked, tops level with
//   it where there is room, shrunk down to their minimum to fit;
// - where neither column is wide enough, against the screen's edge on the
//   roomier side (then the other one too), over the owner but clear of the
//   first of `keepClear` they can leave uncovered (the shown question, then
//   its answers);
// - where nothing of that fits, stacked against that edge, shrunk as far as
//   they go, and kept on the screen.
QList<QRect> sideFrames(const QRect& area, const QRect& owner, const QList<QRect>& keepClear,
                        const QList<SideFrame>& windows, const QList<QRect>& taken = {});

// Puts a window that stays open beside its owner (find, check) beside the
// owner's frame, tops level, so that the question it chooses shows beside it,
// and never over another such window of the owner (sideFrames() says where);
// again whenever it is shown, until the user moves it. Where the screen has no
// room beside the owner, it leaves clear the first of the owner's parts
// `keepClear` gives (global coordinates) that it can. Kept within the owner's
// screen.
void placeBesideOwner(QWidget* window, std::function<QList<QRect>()> keepClear = {});

} // namespace qb::ui
