#include "labellayout.h"

#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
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
                return s.dx() == 0
                           ? s.y1()
                           : s.y1() + (std::clamp(x, std::min(s.x1(), s.x2()), std::max(s.x1(), s.x2())) -
                                       s.x1()) *
                                          s.dy() / s.dx();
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
                if (s.intersects(o, &at) == QLineF::BoundedIntersection && at != s.p1() && at != s.p2())
                    ++segments;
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
    int column(double x) const
    {
        return std::clamp(int(std::floor((x - extent_.left()) / cell_)), 0, columns_ - 1);
    }
    int row(double y) const { return std::clamp(int(std::floor((y - extent_.top()) / cell_)), 0, rows_ - 1); }

    template <typename F> void forCells(const QRectF& r, F f)
    {
        for (int y = row(r.top()); y <= row(r.bottom()); ++y)
            for (int x = column(r.left()); x <= column(r.right()); ++x)
                f(cells_[size_t(y * columns_ + x)]);
    }
    // Calls f(id) once for each item in the cells under r, while f returns true.
    template <typename F> void visit(const QRectF& r, F f) const
    {
        ++stamp_;
        if (seen_.size() < rects_.size() + segments_.size())
            seen_.resize(rects_.size() + segments_.size(), 0);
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
        : p_(p), req_(p.labels), extent_(extentOf(p)), obstacles_(extent_, 32), lines_(extent_, 32),
          labels_(extent_, 32)
    {
        for (const QRectF& o : p.obstacles)
            obstacles_.addRect(o.adjusted(-p.gap, -p.gap, p.gap, p.gap));
        for (const QLineF& l : p.lines)
            lines_.addSegment(l);
        atMirror_.assign(req_.size(), false);
        for (LabelRequest& l : req_)
            if (l.mirror && (l.mirrorBand < 0 || l.mirrorBand >= int(p.bands.size()))) l.mirror.reset();
    }

    std::vector<PlacedLabel> run()
    {
        chooseSides();
        const std::vector<LabelRequest> sides = req_;
        const std::vector<bool> mirrored = atMirror_;
        // Names that find no place near their dots go to the margins; then
        // everything is set again, those first, so that the names set near
        // the dots afterwards keep off their leaders. Each round sends more
        // names to the margins, so it ends.
        std::vector<bool> toMargin(req_.size(), false);
        for (int round = 0;; ++round) {
            req_ = sides;
            atMirror_ = mirrored;
            reset();
            std::vector<size_t> margin;
            for (size_t i = 0; i < req_.size(); ++i)
                if (toMargin[i]) margin.push_back(i);
            inColumns(margin);
            besideTheDots();
            inFreeSpace(pending());
            const std::vector<size_t> left = pending();
            if (left.empty()) break;
            if (round == kRounds) {
                // What is left takes the best place the margins still have.
                inTheMargins(left);
                break;
            }
            for (size_t i : left)
                toMargin[i] = true;
        }
        for (size_t i = 0; i < placed_.size(); ++i)
            placed_[i].atMirror = atMirror_[i];
        return placed_;
    }

private:
    static constexpr int kRounds = 8;

    static QRectF extentOf(const LayoutProblem& p)
    {
        QRectF e = p.area;
        for (const Band& b : p.bands)
            e |= b.rect;
        return e;
    }

    void reset()
    {
        labels_ = Grid(extent_, 32);
        placed_.assign(req_.size(), PlacedLabel{});
        done_.assign(req_.size(), false);
    }

    // Names the request to its mirror, or back.
    void flip(size_t i)
    {
        LabelRequest& l = req_[i];
        std::swap(l.anchor, *l.mirror);
        std::swap(l.band, l.mirrorBand);
        atMirror_[i] = !atMirror_[i];
    }

    // The points that may be named on either half go, a group at a time, to
    // the half that has fewer names so far: the larger groups first, each to
    // its own half when both have as many.
    void chooseSides()
    {
        std::vector<double> load(p_.bands.size(), 0);
        std::map<int, std::vector<size_t>> groups;
        for (size_t i = 0; i < req_.size(); ++i) {
            const LabelRequest& l = req_[i];
            if (!l.mirror)
                load[size_t(bandOf(l))] += 1;
            else
                groups[l.group < 0 ? -1 - int(i) : l.group].push_back(i);
        }
        std::vector<std::vector<size_t>> order;
        for (auto& [g, members] : groups)
            order.push_back(std::move(members));
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.size() > b.size(); });
        for (const std::vector<size_t>& members : order) {
            double own = 0, other = 0;
            for (size_t i : members) {
                own += load[size_t(bandOf(req_[i]))];
                other += load[size_t(req_[i].mirrorBand)];
            }
            for (size_t i : members) {
                if (other < own) flip(i);
                load[size_t(bandOf(req_[i]))] += 1;
            }
        }
    }

    bool free(const QRectF& box) const
    {
        return !obstacles_.anyRectIntersecting(box) && !lines_.anySegmentCutting(box) &&
               !labels_.anyRectIntersecting(box) && !labels_.anySegmentCutting(box);
    }
    // A leader that crosses no leader and runs through no name.
    bool clear(const QLineF& leader) const
    {
        const auto [labels, segments] = labels_.crossings(leader);
        return labels == 0 && segments == 0;
    }
    void place(size_t i, const QRectF& box, std::optional<QLineF> leader)
    {
        placed_[i] = {box, leader, false};
        done_[i] = true;
        labels_.addRect(box.adjusted(-p_.gap / 2, -p_.gap / 2, p_.gap / 2, p_.gap / 2));
        if (leader) labels_.addSegment(*leader);
    }
    // Whether the name and its leader keep off the figures their dot is not on.
    bool offOtherFigures(const LabelRequest& l, const QRectF& box, const std::optional<QLineF>& leader) const
    {
        for (const QRectF& f : p_.figures) {
            if (f.contains(l.anchor)) continue;
            if (f.intersects(box)) return false;
            if (leader && Grid::cuts(*leader, f)) return false;
        }
        return true;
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
    // The places beside the dot that nothing but names could take.
    int roomBeside(const LabelRequest& l) const
    {
        int n = 0;
        for (const QRectF& c : besideCandidates(l))
            n += p_.area.contains(c) && !obstacles_.anyRectIntersecting(c) && !lines_.anySegmentCutting(c);
        return n;
    }
    std::optional<QRectF> besideFree(const LabelRequest& l) const
    {
        for (const QRectF& c : besideCandidates(l))
            if (p_.area.contains(c) && free(c) && offOtherFigures(l, c, std::nullopt)) return c;
        return std::nullopt;
    }

    void besideTheDots()
    {
        // The most hemmed-in dots choose first; a point named on either half
        // may take its other dot when its own has no room left.
        std::vector<size_t> order = pending();
        std::vector<int> room(req_.size(), 0);
        for (size_t i : order)
            room[i] = roomBeside(req_[i]);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (room[a] != room[b]) return room[a] < room[b];
            return req_[a].anchor.y() < req_[b].anchor.y();
        });
        for (size_t i : order) {
            if (auto c = besideFree(req_[i])) {
                place(i, *c, std::nullopt);
                continue;
            }
            if (!req_[i].mirror || *req_[i].mirror == req_[i].anchor) continue;
            flip(i);
            if (auto c = besideFree(req_[i]))
                place(i, *c, std::nullopt);
            else
                flip(i);
        }
    }

    // A little way off with a short leader, where the leader crosses nothing.
    void inFreeSpace(const std::vector<size_t>& which)
    {
        for (size_t i : which) {
            const LabelRequest& l = req_[i];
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
                    if (!clear(leader) || !offOtherFigures(l, box, leader)) continue;
                    const int dots = obstacles_.crossings(leader).first;
                    const bool outward = leftward(l) ? u.x() < 0.1 : u.x() > -0.1;
                    const double cost = d + 40.0 * dots + (outward ? 0 : h);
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

    // Names in columns of their margins, each column filled at once: the
    // names stacked as near their dots' heights as they go, then given to
    // the places so that no two leaders cross (exchanging the places of two
    // that cross makes both shorter, so the exchanges come to an end).
    void inColumns(const std::vector<size_t>& which)
    {
        std::map<int, std::vector<size_t>> byBand;
        for (size_t i : which)
            byBand[bandOf(req_[i])].push_back(i);
        for (auto& [b, names] : byBand)
            column(b, names);
    }

    void column(int b, std::vector<size_t> names)
    {
        const Band& band = p_.bands[size_t(b)];
        // The column's inner edge: the band's, or further out where a dot or a
        // channel reaches into the band.
        double edge = band.left ? band.rect.right() - p_.gap : band.rect.left() + p_.gap;
        for (const QRectF& o : p_.obstacles)
            if (o.intersects(band.rect))
                edge = band.left ? std::min(edge, o.left() - p_.gap) : std::max(edge, o.right() + p_.gap);
        // Only the lines within the band: those of a figure beside it stand
        // in no column of this one.
        for (const QLineF& s : p_.lines) {
            const QRectF bounds = QRectF(s.p1(), s.p2()).normalized();
            if (bounds.right() < band.rect.left() || bounds.left() > band.rect.right() ||
                bounds.bottom() < band.rect.top() || bounds.top() > band.rect.bottom())
                continue;
            const double low = std::max(bounds.left(), band.rect.left());
            const double high = std::min(bounds.right(), band.rect.right());
            if (band.left) edge = std::min(edge, low - p_.gap);
            if (!band.left) edge = std::max(edge, high + p_.gap);
        }
        std::stable_sort(names.begin(), names.end(),
                         [&](size_t x, size_t y) { return req_[x].anchor.y() < req_[y].anchor.y(); });
        std::vector<double> top;   // of each place, in order down the stack
        std::vector<size_t> taker; // the name in each place
        auto boxOf = [&](size_t k) {
            const QSizeF size = req_[taker[k]].size;
            return QRectF(QPointF(band.left ? edge - size.width() : edge, top[k]), size);
        };
        auto leaderOf = [&](size_t k) {
            const QRectF box = boxOf(k);
            return leaderTo(req_[taker[k]], box, QPointF(edge, box.center().y()));
        };
        auto cross = [](const QLineF& a, const QLineF& c) {
            QPointF at;
            return a.intersects(c, &at) == QLineF::BoundedIntersection && at != a.p1() && at != a.p2();
        };
        std::vector<QLineF> leaders;
        std::vector<size_t> bestTaker;
        std::vector<double> bestTop;
        size_t fewest = std::numeric_limits<size_t>::max();
        // Names of one height exchange places; a name of another height (a
        // landmark's) changes its place in the stack, which is stacked again.
        for (size_t round = 0; round < names.size() + 8; ++round) {
            top = stacked(names, band.rect.top(), band.rect.bottom());
            taker = names;
            leaders.clear();
            for (size_t k = 0; k < names.size(); ++k)
                leaders.push_back(leaderOf(k));
            const size_t cap = names.size() * names.size() + 16;
            for (size_t swaps = 0; swaps < cap;) {
                bool swapped = false;
                for (size_t x = 0; x < names.size(); ++x)
                    for (size_t y = x + 1; y < names.size(); ++y) {
                        if (req_[taker[x]].size.height() != req_[taker[y]].size.height()) continue;
                        if (!cross(leaders[x], leaders[y])) continue;
                        std::swap(taker[x], taker[y]);
                        leaders[x] = leaderOf(x);
                        leaders[y] = leaderOf(y);
                        swapped = true;
                        ++swaps;
                    }
                if (!swapped) break;
            }
            std::optional<std::pair<size_t, size_t>> crossing;
            size_t crossings = 0;
            for (size_t x = 0; x < names.size(); ++x)
                for (size_t y = x + 1; y < names.size(); ++y)
                    if (cross(leaders[x], leaders[y])) {
                        ++crossings;
                        if (!crossing) crossing = {x, y};
                    }
            if (crossings < fewest) {
                fewest = crossings;
                bestTaker = taker;
                bestTop = top;
            }
            if (!crossing) break;
            // The stack as it stands, with the two crossing names exchanged.
            names = taker;
            std::swap(names[crossing->first], names[crossing->second]);
        }
        taker = bestTaker;
        top = bestTop;
        for (size_t k = 0; k < taker.size(); ++k)
            place(taker[k], boxOf(k), leaderOf(k));
    }

    // Tops for names in this order, each as near its dot's height as the
    // others let it (the stack that strays least, in the square), within
    // [low, high] where they fit there; a stack too tall for it stands
    // around its dots, beyond the band above and below.
    std::vector<double> stacked(const std::vector<size_t>& names, double low, double high) const
    {
        const size_t n = names.size();
        std::vector<double> offset(n, 0); // of each name from the top of its run
        struct Run {
            size_t first;
            double sum; // of the ideal tops less the offsets
            double height;
            size_t count;
            double top() const { return sum / double(count); }
        };
        std::vector<Run> runs;
        double total = 0;
        for (size_t k = 0; k < n; ++k) {
            const double h = req_[names[k]].size.height();
            total += h + (k > 0 ? p_.gap : 0);
            Run run{k, req_[names[k]].anchor.y() - h / 2, h, 1};
            while (!runs.empty() && runs.back().top() + runs.back().height + p_.gap > run.top()) {
                Run before = runs.back();
                runs.pop_back();
                const double shift = before.height + p_.gap;
                for (size_t j = run.first; j < run.first + run.count; ++j)
                    offset[j] += shift;
                before.sum += run.sum - shift * double(run.count);
                before.height += p_.gap + run.height;
                before.count += run.count;
                run = before;
            }
            runs.push_back(run);
        }
        std::vector<double> tops(n);
        for (const Run& run : runs)
            for (size_t j = run.first; j < run.first + run.count; ++j)
                tops[j] = run.top() + offset[j];
        if (total > high - low) return tops;
        double below = high;
        for (size_t k = n; k-- > 0;) {
            tops[k] = std::min(tops[k], below - req_[names[k]].size.height());
            below = tops[k] - p_.gap;
        }
        double above = low;
        for (size_t k = 0; k < n; ++k) {
            tops[k] = std::max(tops[k], above);
            above = tops[k] + req_[names[k]].size.height() + p_.gap;
        }
        return tops;
    }

    // The last resort: for each name, the best place left in the columns of
    // its margin or the other.
    void inTheMargins(const std::vector<size_t>& which)
    {
        if (p_.bands.empty()) return;
        // A column as wide as the widest name that may come to the band.
        std::vector<double> columnWidth(p_.bands.size(), 0);
        for (size_t i = 0; i < req_.size(); ++i)
            for (const int b : {bandOf(req_[i]), req_[i].otherBand})
                if (b >= 0 && b < int(p_.bands.size()))
                    columnWidth[size_t(b)] =
                        std::max(columnWidth[size_t(b)], req_[i].size.width() + 3 * p_.gap);
        for (size_t i : which) {
            const LabelRequest& l = req_[i];
            Choice best;
            marginChoice(l, bandOf(l), columnWidth, 0, best);
            if (l.otherBand >= 0 && l.otherBand < int(p_.bands.size()))
                marginChoice(l, l.otherBand, columnWidth, 1, best);
            place(i, best.box, best.leader);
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
            const double columnCost =
                column * h * 0.6 + (column >= within ? 400.0 * (column - within + 1) : 0);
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
                const double spill =
                    std::max(0.0, p_.area.top() - box.top()) + std::max(0.0, box.bottom() - p_.area.bottom());
                // Across another figure only when nothing else is left.
                const double base = columnCost + std::abs(box.center().y() - l.anchor.y()) +
                                    0.3 * leader.length() + 20.0 * other +
                                    (spill > 0 ? 1000.0 + spill : 0.0) +
                                    (offOtherFigures(l, box, leader) ? 0.0 : 1e7);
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
        std::stable_sort(out.begin(), out.end(),
                         [&](size_t a, size_t b) { return req_[a].anchor.y() < req_[b].anchor.y(); });
        return out;
    }

    const LayoutProblem& p_;
    std::vector<LabelRequest> req_; // as the requests, named at the mirror where chosen
    std::vector<bool> atMirror_;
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
