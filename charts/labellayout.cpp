#include "labellayout.h"

#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace charts {

namespace {

// Rectangles and segments sorted into square cells, so that a test looks only
// at what stands near it. Cells beyond the grid's extent fold into its edge
// cells, which keeps every test exact.
class Grid {
public:
    Grid(const QRectF& extent, double cell) : extent_(extent), cell_(cell)
    {
        columns_ = std::max(1, int(std::ceil(extent.width() / cell)));
        rows_ = std::max(1, int(std::ceil(extent.height() / cell)));
        cells_.resize(size_t(columns_ * rows_));
    }

    void addRect(const QRectF& r)
    {
        const int id = int(rects_.size());
        rects_.push_back(r);
        forCells(r, [&](std::vector<int>& items) { items.push_back(id); });
    }
    void addSegment(const QLineF& s)
    {
        const int id = -1 - int(segments_.size());
        segments_.push_back(s);
        forCells(bounds(s), [&](std::vector<int>& items) { items.push_back(id); });
    }

    bool anyRectIntersecting(const QRectF& r) const { return rectIntersecting(r).has_value(); }
    std::optional<QRectF> rectIntersecting(const QRectF& r) const
    {
        std::optional<QRectF> found;
        visit(r, [&](int id) {
            if (id >= 0 && rects_[size_t(id)].intersects(r)) found = rects_[size_t(id)];
            return !found;
        });
        return found;
    }
    // Whether a segment passes through the rectangle.
    bool anySegmentCutting(const QRectF& r) const { return segmentCutting(r).has_value(); }
    // The part of a segment passing through the rectangle, as the band of
    // height it takes across the rectangle's width.
    std::optional<QRectF> segmentCutting(const QRectF& r) const
    {
        std::optional<QRectF> found;
        visit(r, [&](int id) {
            if (id >= 0) return true;
            const QLineF& s = segments_[size_t(-1 - id)];
            if (!cuts(s, r)) return true;
            auto yAt = [&](double x) {
                return s.dx() == 0 ? s.y1() : s.y1() + (std::clamp(x, std::min(s.x1(), s.x2()), std::max(s.x1(), s.x2())) - s.x1()) * s.dy() / s.dx();
            };
            const double a = s.dx() == 0 ? std::min(s.y1(), s.y2()) : yAt(r.left());
            const double b = s.dx() == 0 ? std::max(s.y1(), s.y2()) : yAt(r.right());
            found = QRectF(QPointF(r.left(), std::min(a, b) - 0.5), QPointF(r.right(), std::max(a, b) + 0.5));
            return false;
        });
        return found;
    }
    // How many rectangles the segment passes through, and how many segments it
    // crosses.
    std::pair<int, int> crossings(const QLineF& s, const QRectF& except = {}) const
    {
        int rects = 0, segments = 0;
        visit(bounds(s), [&](int id) {
            if (id >= 0) {
                const QRectF& r = rects_[size_t(id)];
                if (r != except && cuts(s, r)) ++rects;
            } else {
                const QLineF& o = segments_[size_t(-1 - id)];
                QPointF at;
                if (s.intersects(o, &at) == QLineF::BoundedIntersection && at != s.p1() && at != s.p2()) ++segments;
            }
            return true;
        });
        return {rects, segments};
    }

    // Whether the segment passes through the inside of the rectangle.
    static bool cuts(const QLineF& s, const QRectF& r)
    {
        // Liang-Barsky: the part of the segment inside the rectangle.
        double t0 = 0, t1 = 1;
        const double dx = s.dx(), dy = s.dy();
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {s.x1() - r.left(), r.right() - s.x1(), s.y1() - r.top(), r.bottom() - s.y1()};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] <= 0) return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 >= t1) return false;
        }
        return true;
    }

private:
    static QRectF bounds(const QLineF& s)
    {
        return QRectF(s.p1(), s.p2()).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
    }
    int column(double x) const { return std::clamp(int(std::floor((x - extent_.left()) / cell_)), 0, columns_ - 1); }
    int row(double y) const { return std::clamp(int(std::floor((y - extent_.top()) / cell_)), 0, rows_ - 1); }

    template <typename F>
    void forCells(const QRectF& r, F f)
    {
        for (int y = row(r.top()); y <= row(r.bottom()); ++y)
            for (int x = column(r.left()); x <= column(r.right()); ++x)
                f(cells_[size_t(y * columns_ + x)]);
    }
    // Calls f(id) once for each item in the cells under r, while f returns true.
    template <typename F>
    void visit(const QRectF& r, F f) const
    {
        ++stamp_;
        if (seen_.size() < rects_.size() + segments_.size()) seen_.resize(rects_.size() + segments_.size(), 0);
        for (int y = row(r.top()); y <= row(r.bottom()); ++y)
            for (int x = column(r.left()); x <= column(r.right()); ++x)
                for (int id : cells_[size_t(y * columns_ + x)]) {
                    const size_t k = id >= 0 ? size_t(id) : rects_.size() + size_t(-1 - id);
                    if (k >= seen_.size()) seen_.resize(k + 1, 0);
                    if (seen_[k] == stamp_) continue;
                    seen_[k] = stamp_;
                    if (!f(id)) return;
                }
    }

    QRectF extent_;
    double cell_;
    int columns_ = 1, rows_ = 1;
    std::vector<std::vector<int>> cells_;
    std::vector<QRectF> rects_;
    std::vector<QLineF> segments_;
    mutable std::vector<unsigned> seen_;
    mutable unsigned stamp_ = 0;
};

// The point of `r` nearest to `p`.
QPointF nearestOn(const QRectF& r, QPointF p)
{
    return {std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom())};
}

// A leader from the edge of the dot towards the box to the box's nearest point.
QLineF leaderTo(const LabelRequest& l, const QRectF& box, std::optional<QPointF> end = {})
{
    const QPointF to = end ? *end : nearestOn(box, l.anchor);
    const QLineF whole(l.anchor, to);
    const double length = whole.length();
    if (length <= l.reach) return QLineF(to, to);
    return QLineF(l.anchor + (to - l.anchor) * (l.reach + 0.5) / length, to);
}

class Layout {
public:
    explicit Layout(const LayoutProblem& p)
        : p_(p), extent_(extentOf(p)), obstacles_(extent_, 32), lines_(extent_, 32), labels_(extent_, 32)
    {
        for (const QRectF& o : p.obstacles)
            obstacles_.addRect(o.adjusted(-p.gap, -p.gap, p.gap, p.gap));
        for (const QLineF& l : p.lines)
            lines_.addSegment(l);
        placed_.resize(p.labels.size());
        done_.assign(p.labels.size(), false);
    }

    std::vector<PlacedLabel> run()
    {
        // Names with no room at all beside their dots take their leaders
        // first, so that the names set beside dots afterwards keep off them.
        room_.resize(p_.labels.size());
        for (size_t i = 0; i < p_.labels.size(); ++i) {
            int n = 0;
            for (const QRectF& c : besideCandidates(p_.labels[i]))
                n += p_.area.contains(c) && !obstacles_.anyRectIntersecting(c) && !lines_.anySegmentCutting(c);
            room_[i] = n;
        }
        std::vector<size_t> hemmedIn;
        for (size_t i : pending())
            if (room_[i] == 0) hemmedIn.push_back(i);
        inFreeSpace(hemmedIn);
        inTheMargins(pending(hemmedIn));
        besideTheDots();
        inFreeSpace(pending());
        inTheMargins(pending());
        return placed_;
    }

private:
    static QRectF extentOf(const LayoutProblem& p)
    {
        QRectF e = p.area;
        for (const Band& b : p.bands)
            e |= b.rect;
        return e;
    }

    bool free(const QRectF& box) const
    {
        return !obstacles_.anyRectIntersecting(box) && !lines_.anySegmentCutting(box) &&
               !labels_.anyRectIntersecting(box) && !labels_.anySegmentCutting(box);
    }
    void place(size_t i, const QRectF& box, std::optional<QLineF> leader)
    {
        placed_[i] = {box, leader};
        done_[i] = true;
        labels_.addRect(box.adjusted(-p_.gap / 2, -p_.gap / 2, p_.gap / 2, p_.gap / 2));
        if (leader) labels_.addSegment(*leader);
    }
    // Names of dots left of their margin go left: the side a name prefers.
    bool leftward(const LabelRequest& l) const
    {
        if (l.band >= 0 && l.band < int(p_.bands.size())) return p_.bands[size_t(l.band)].left;
        return l.anchor.x() < p_.area.center().x();
    }

    // Eight places touching the dot, the side away from the body's middle first.
    std::array<QRectF, 8> besideCandidates(const LabelRequest& l) const
    {
        const double w = l.size.width(), h = l.size.height();
        const double d = l.reach + p_.gap + 1;
        const QPointF a = l.anchor;
        const QRectF e(a.x() + d, a.y() - h / 2, w, h);
        const QRectF west(a.x() - d - w, a.y() - h / 2, w, h);
        const QRectF ne(a.x() + l.reach / 2, a.y() - d - h, w, h);
        const QRectF nw(a.x() - l.reach / 2 - w, a.y() - d - h, w, h);
        const QRectF se(a.x() + l.reach / 2, a.y() + d, w, h);
        const QRectF sw(a.x() - l.reach / 2 - w, a.y() + d, w, h);
        const QRectF n(a.x() - w / 2, a.y() - d - h, w, h);
        const QRectF s(a.x() - w / 2, a.y() + d, w, h);
        if (leftward(l)) return {west, nw, sw, e, ne, se, n, s};
        return {e, ne, se, west, nw, sw, n, s};
    }

    void besideTheDots()
    {
        // The most hemmed-in dots choose first.
        const std::vector<int>& room = room_;
        std::vector<size_t> order = pending();
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (room[a] != room[b]) return room[a] < room[b];
            return p_.labels[a].anchor.y() < p_.labels[b].anchor.y();
        });
        for (size_t i : order) {
            if (room[i] == 0 || done_[i]) continue;
            for (const QRectF& c : besideCandidates(p_.labels[i]))
                if (p_.area.contains(c) && free(c)) {
                    place(i, c, std::nullopt);
                    break;
                }
        }
    }

    void inFreeSpace(const std::vector<size_t>& which)
    {
        for (size_t i : which) {
            const LabelRequest& l = p_.labels[i];
            const double w = l.size.width(), h = l.size.height();
            double best = 1e18;
            QRectF bestBox;
            QLineF bestLeader;
            for (int ring = 1; ring <= 5; ++ring) {
                const double d = l.reach + p_.gap + 1 + ring * h;
                for (int k = 0; k < 16; ++k) {
                    const double angle = k * M_PI / 8;
                    const QPointF u(std::cos(angle), std::sin(angle));
                    const QPointF at = l.anchor + u * d;
                    const QRectF box(at.x() + (u.x() - 1) * w / 2, at.y() + (u.y() - 1) * h / 2, w, h);
                    if (!p_.area.contains(box) || !free(box)) continue;
                    const QLineF leader = leaderTo(l, box);
                    const auto [labels, segments] = labels_.crossings(leader);
                    if (labels > 0) continue;
                    const int dots = obstacles_.crossings(leader).first;
                    const bool outward = leftward(l) ? u.x() < 0.1 : u.x() > -0.1;
                    const double cost = d + 40.0 * dots + 40.0 * segments + (outward ? 0 : h);
                    if (cost < best) {
                        best = cost;
                        bestBox = box;
                        bestLeader = leader;
                    }
                }
            }
            // A leader that has to cross dots is no better than the margin.
            if (best < 75) place(i, bestBox, bestLeader);
        }
    }

    void inTheMargins(const std::vector<size_t>& which)
    {
        if (p_.bands.empty()) return;
        // A column as wide as the widest name that may come to the band, the
        // same for every pass.
        if (columnWidth_.empty()) {
            columnWidth_.assign(p_.bands.size(), 0);
            for (size_t i = 0; i < p_.labels.size(); ++i)
                for (const int b : {bandOf(p_.labels[i]), p_.labels[i].otherBand})
                    if (b >= 0 && b < int(p_.bands.size()))
                        columnWidth_[size_t(b)] =
                            std::max(columnWidth_[size_t(b)], p_.labels[i].size.width() + 3 * p_.gap);
        }
        const size_t first = margin_.size();
        for (size_t i : which) {
            const LabelRequest& l = p_.labels[i];
            Choice best;
            marginChoice(l, bandOf(l), columnWidth_, 0, best);
            if (l.otherBand >= 0 && l.otherBand < int(p_.bands.size()))
                marginChoice(l, l.otherBand, columnWidth_, 1, best);
            place(i, best.box, best.leader);
            margin_.push_back({i, best.box.left(), best.box.right()});
        }
        untangle(first);
    }

    // Names of one margin column set in one pass (from margin_[first] on) in
    // the order of their dots' heights, so that their leaders do not cross:
    // each takes the slot of the same rank. What is placed later keeps off
    // the leaders where they end up.
    void untangle(size_t first)
    {
        for (size_t a = first; a < margin_.size(); ++a) {
            std::vector<size_t> column;
            // Slots of one height only: a slot fits the names of its height.
            for (size_t b = first; b < margin_.size(); ++b)
                if (std::abs(innerEdge(margin_[a]) - innerEdge(margin_[b])) < 0.01 &&
                    p_.labels[margin_[a].label].size.height() == p_.labels[margin_[b].label].size.height())
                    column.push_back(b);
            if (column.front() != a || column.size() < 2) continue;
            std::vector<double> tops;
            std::vector<size_t> names;
            for (size_t b : column) {
                tops.push_back(placed_[margin_[b].label].rect.top());
                names.push_back(margin_[b].label);
            }
            std::sort(tops.begin(), tops.end());
            std::stable_sort(names.begin(), names.end(), [&](size_t x, size_t y) {
                return p_.labels[x].anchor.y() < p_.labels[y].anchor.y();
            });
            std::vector<PlacedLabel> moved;
            for (size_t k = 0; k < names.size(); ++k) {
                const size_t i = names[k];
                const LabelRequest& l = p_.labels[i];
                const bool leftSide = margin_[column[0]].right < l.anchor.x();
                QRectF box = placed_[i].rect;
                box.moveTop(tops[k]);
                if (leftSide)
                    box.moveRight(innerEdge(margin_[column[0]]));
                else
                    box.moveLeft(innerEdge(margin_[column[0]]));
                moved.push_back({box, leaderTo(l, box, QPointF(leftSide ? box.right() : box.left(), box.center().y()))});
            }
            // Only where no leader comes to run through a name that it missed
            // before.
            auto through = [&](const std::vector<size_t>& labels, auto leaderOf) {
                int n = 0;
                for (size_t k = 0; k < labels.size(); ++k)
                    for (size_t o = 0; o < placed_.size(); ++o)
                        if (done_[o] && std::find(names.begin(), names.end(), o) == names.end())
                            n += Grid::cuts(*leaderOf(k), placed_[o].rect);
                return n;
            };
            const int before = through(names, [&](size_t k) { return placed_[names[k]].leader; });
            const int after = through(names, [&](size_t k) { return moved[k].leader; });
            if (after > before) continue;
            for (size_t k = 0; k < names.size(); ++k)
                placed_[names[k]] = moved[k];
        }
        // The grid of names and leaders as they now stand.
        labels_ = Grid(extent_, 32);
        for (size_t i = 0; i < placed_.size(); ++i)
            if (done_[i]) {
                labels_.addRect(placed_[i].rect.adjusted(-p_.gap / 2, -p_.gap / 2, p_.gap / 2, p_.gap / 2));
                if (placed_[i].leader) labels_.addSegment(*placed_[i].leader);
            }
    }

    struct Choice {
        double cost = 1e18;
        QRectF box;
        QLineF leader;
    };

    // The best place for the name in the columns of band b, if better than
    // `best`.
    void marginChoice(const LabelRequest& l, int b, const std::vector<double>& columnWidth, int other,
                      Choice& best) const
    {
        const Band& band = p_.bands[size_t(b)];
        const double w = l.size.width(), h = l.size.height();
        const double cw = columnWidth[size_t(b)];
        const double within = std::max(1.0, std::floor(band.rect.width() / cw));
        for (int column = 0; column < 400; ++column) {
            // Further columns cost more; past the band, more still.
            const double columnCost = column * h * 0.6 + (column >= within ? 400.0 * (column - within + 1) : 0);
            if (columnCost >= best.cost) break;
            const double x = band.left ? band.rect.right() - p_.gap - column * cw - w
                                       : band.rect.left() + p_.gap + column * cw;
            // Also a little above and below, where a leader may pass between the
            // names of the columns nearer in.
            std::vector<double> tops;
            for (const double shift : {0.0, -0.6, 0.6, -1.1, 1.1, -1.6, 1.6})
                for (const double top : nearestFreeTops(l.anchor.y() - h / 2 + shift * h, x, w, h))
                    if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
            for (const double top : tops) {
                const QRectF box(x, top, w, h);
                const QPointF end(band.left ? box.right() : box.left(), box.center().y());
                const QLineF leader = leaderTo(l, box, end);
                // What it costs before its crossings are counted: no better,
                // no need to count.
                // Above or below the figures the chart would grow taller, which
                // no smaller figure can make up for: a column further out is better.
                const double spill = std::max(0.0, p_.area.top() - box.top()) + std::max(0.0, box.bottom() - p_.area.bottom());
                const double base = columnCost + std::abs(box.center().y() - l.anchor.y()) + 0.3 * leader.length() +
                                    20.0 * other + (spill > 0 ? 1000.0 + spill : 0.0);
                if (base >= best.cost) continue;
                const auto [labels, segments] = labels_.crossings(leader);
                const int dots = obstacles_.crossings(leader).first;
                const double cost = base + 2000.0 * labels + 20.0 * dots + 60.0 * segments;
                if (cost < best.cost) best = {cost, box, leader};
            }
        }
    }

    int bandOf(const LabelRequest& l) const
    {
        if (l.band >= 0 && l.band < int(p_.bands.size())) return l.band;
        int best = 0;
        double distance = 1e18;
        for (size_t b = 0; b < p_.bands.size(); ++b) {
            const QRectF& r = p_.bands[b].rect;
            const double d = std::abs(l.anchor.x() - std::clamp(l.anchor.x(), r.left(), r.right()));
            if (d < distance) {
                distance = d;
                best = int(b);
            }
        }
        return best;
    }

    // The free places in a column nearest the dot's height, above and below:
    // from the ideal height, past whatever stands in the way.
    std::vector<double> nearestFreeTops(double ideal, double x, double w, double h) const
    {
        std::vector<double> found;
        for (const bool down : {false, true}) {
            double top = ideal;
            for (int tries = 0; tries < 1000; ++tries) {
                const QRectF box(x, top, w, h);
                const std::optional<QRectF> in = blocker(box);
                if (!in) {
                    found.push_back(top);
                    break;
                }
                top = down ? in->bottom() + 0.01 : in->top() - h - 0.01;
            }
        }
        return found;
    }

    std::optional<QRectF> blocker(const QRectF& box) const
    {
        if (auto r = obstacles_.rectIntersecting(box)) return r;
        if (auto r = lines_.segmentCutting(box)) return r;
        if (auto r = labels_.rectIntersecting(box)) return r;
        return labels_.segmentCutting(box);
    }

    // Of `among`, those not placed yet.
    std::vector<size_t> pending(const std::vector<size_t>& among) const
    {
        std::vector<size_t> out;
        for (size_t i : among)
            if (!done_[i]) out.push_back(i);
        return out;
    }
    std::vector<size_t> pending() const
    {
        std::vector<size_t> out;
        for (size_t i = 0; i < done_.size(); ++i)
            if (!done_[i]) out.push_back(i);
        std::stable_sort(out.begin(), out.end(), [&](size_t a, size_t b) {
            return p_.labels[a].anchor.y() < p_.labels[b].anchor.y();
        });
        return out;
    }

    // A name set in a margin column, and the column's edges.
    struct MarginName {
        size_t label;
        double left, right;
    };
    double innerEdge(const MarginName& m) const
    {
        return p_.labels[m.label].anchor.x() > m.right ? m.right : m.left;
    }

    const LayoutProblem& p_;
    std::vector<MarginName> margin_;
    std::vector<int> room_;            // free places beside each dot, before any name
    std::vector<double> columnWidth_;  // of each band's columns
    QRectF extent_;
    Grid obstacles_, lines_, labels_; // dots and marks; channels; names and leaders
    std::vector<PlacedLabel> placed_;
    std::vector<bool> done_;
};

} // namespace

std::vector<PlacedLabel> layOutLabels(const LayoutProblem& problem)
{
    return Layout(problem).run();
}

} // namespace charts
