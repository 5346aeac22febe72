#include "ui/side/SidePlacement.h"

#include "ui/dialogs/Placement.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qb::ui {

namespace {

constexpr int Gap = 4;

// Which side of a column its windows hold to.
enum class Hold
{
    Left,
    Right
};

struct Column
{
    QRect rect;
    Hold hold;
};

// A free stretch of a column between the obstacles across it.
struct Stretch
{
    const Column* column;
    int top;
    int bottom; // inclusive
    std::vector<int> windows;
    int used = 0; // minimum heights and gaps of its windows
};

std::vector<Stretch> stretchesOf(const Column& column, const QList<QRect>& obstacles)
{
    std::vector<std::pair<int, int>> bands;
    for (const QRect& o : obstacles) {
        if (o.isValid() && o.left() <= column.rect.right() && o.right() >= column.rect.left())
            bands.emplace_back(o.top() - Gap, o.bottom() + Gap);
    }
    std::sort(bands.begin(), bands.end());
    std::vector<Stretch> out;
    int top = column.rect.top();
    for (const auto& [from, to] : bands) {
        if (from - 1 >= top)
            out.push_back({&column, top, std::min(from - 1, column.rect.bottom()), {}});
        top = std::max(top, to + 1);
    }
    if (top <= column.rect.bottom())
        out.push_back({&column, top, column.rect.bottom(), {}});
    return out;
}

std::optional<QList<QRect>> fit(const QRect& owner, const std::vector<Column>& columns,
                                const QList<QRect>& obstacles, const QList<SideFrame>& windows)
{
    std::vector<Stretch> stretches;
    for (const Column& c : columns) {
        for (Stretch& s : stretchesOf(c, obstacles))
            stretches.push_back(std::move(s));
    }
    // Each window where the most room is left that holds its minimum, so that
    // they shrink as little as they can; the first such stretch on a tie.
    for (int i = 0; i < windows.size(); ++i) {
        const QSize min = windows[i].minimum;
        Stretch* best = nullptr;
        int bestLeft = -1;
        for (Stretch& s : stretches) {
            const int need = min.height() + (s.windows.empty() ? 0 : Gap);
            const int left = s.bottom - s.top + 1 - s.used - need;
            if (s.column->rect.width() >= min.width() && left >= 0 && left > bestLeft) {
                best = &s;
                bestLeft = left;
            }
        }
        if (!best)
            return std::nullopt;
        best->used += min.height() + (best->windows.empty() ? 0 : Gap);
        best->windows.push_back(i);
    }
    QList<QRect> frames(windows.size());
    for (const Stretch& s : stretches) {
        if (s.windows.empty())
            continue;
        // Shrunk alike, from what each would like towards its minimum.
        const int room = s.bottom - s.top + 1 - Gap * int(s.windows.size() - 1);
        int wanted = 0, least = 0;
        for (int i : s.windows) {
            wanted += std::max(windows[i].wanted.height(), windows[i].minimum.height());
            least += windows[i].minimum.height();
        }
        const double share = wanted <= room ? 1.0 : double(room - least) / double(wanted - least);
        std::vector<int> heights;
        int total = Gap * int(s.windows.size() - 1);
        for (int i : s.windows) {
            const int min = windows[i].minimum.height();
            const int want = std::max(windows[i].wanted.height(), min);
            heights.push_back(min + int((want - min) * share));
            total += heights.back();
        }
        // Tops level with the owner where the stretch leaves room.
        int y = std::clamp(owner.top(), s.top, std::max(s.top, s.bottom + 1 - total));
        const QRect& c = s.column->rect;
        for (std::size_t k = 0; k < s.windows.size(); ++k) {
            const SideFrame& w = windows[s.windows[k]];
            const int width = std::clamp(w.wanted.width(), w.minimum.width(), c.width());
            const int x = s.column->hold == Hold::Left ? c.left() : c.right() + 1 - width;
            frames[s.windows[k]] = QRect(x, y, width, heights[k]);
            y += heights[k] + Gap;
        }
    }
    return frames;
}

} // namespace

QList<QRect> sideFrames(const QRect& area, const QRect& owner, const QList<QRect>& keepClear,
                        const QList<SideFrame>& windows, const QList<QRect>& taken)
{
    if (windows.isEmpty())
        return {};
    const Column right{QRect(QPoint(owner.right() + 1 + Gap, area.top()), area.bottomRight()),
                       Hold::Left};
    const Column left{QRect(area.topLeft(), QPoint(owner.left() - 1 - Gap, area.bottom())),
                      Hold::Right};
    for (const auto& columns : {std::vector{right}, std::vector{left}, std::vector{right, left}}) {
        if (const auto frames = fit(owner, columns, taken, windows))
            return *frames;
    }

    // Over the owner: against the screen's edges, the roomier first.
    int width = 0;
    for (const SideFrame& w : windows)
        width = std::max(width, std::max(w.wanted.width(), w.minimum.width()));
    width = std::min(width, area.width());
    const Column leftEdge{QRect(area.left(), area.top(), width, area.height()), Hold::Left};
    const Column rightEdge{QRect(area.right() + 1 - width, area.top(), width, area.height()),
                           Hold::Right};
    const bool rightFirst = area.right() - owner.right() > owner.left() - area.left();
    const Column& first = rightFirst ? rightEdge : leftEdge;
    const Column& second = rightFirst ? leftEdge : rightEdge;
    for (const QRect& clear : keepClear) {
        for (const auto& columns : {std::vector{first}, std::vector{first, second}}) {
            if (const auto frames = fit(owner, columns, taken + QList{clear}, windows))
                return *frames;
        }
    }
    if (const auto frames = fit(owner, {first}, taken, windows))
        return *frames;

    // Not even their minimums fit: down the edge, the last ones kept on screen.
    QList<QRect> frames;
    int y = area.top();
    for (const SideFrame& w : windows) {
        const QSize size(std::min(std::max(w.wanted.width(), w.minimum.width()), area.width()),
                         std::min(w.minimum.height(), area.height()));
        const int x = rightFirst ? area.right() + 1 - size.width() : area.left();
        frames << QRect(QPoint(x, std::min(y, area.bottom() + 1 - size.height())), size);
        y += size.height() + Gap;
    }
    return frames;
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
