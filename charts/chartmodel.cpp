#include "chartmodel.h"

#include "atlas/figures.h"
#include "meridians/catalogue.h"
#include "platform/text.h"

#include <QHash>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

// Pages 12 and 13: the governor and conception vessels run on the midline.
constexpr int kGovernorPage = 12;
constexpr int kConceptionPage = 13;

const QHash<QString, CoursePlace>& coursePlaces()
{
    static const QHash<QString, CoursePlace> places = [] {
        QHash<QString, CoursePlace> h;
        for (size_t p = 0; p < meridians::kMeridianCatalogue.size(); ++p) {
            const auto& names = meridians::kMeridianCatalogue[p].names;
            for (size_t i = 0; i < names.size(); ++i)
                h.insert(platform::toQString(names[i]), CoursePlace{int(p), int(i)});
        }
        return h;
    }();
    return places;
}

// Whether two centres share hits (closer than the hit square both ways).
bool together(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) <= 2 * kHitReach && std::abs(a.y() - b.y()) <= 2 * kHitReach;
}

} // namespace

CoursePlace coursePlaceOf(const QString& name)
{
    return coursePlaces().value(name);
}

QColor channelColour(int page)
{
    // clang-format off
    static constexpr QRgb kColours[kChannelPages] = {
        0x1565c0, // 手太阴肺经
        0xe65100, // 手阳明大肠经
        0xc62828, // 足阳明胃经
        0x9a7300, // 足太阴脾经
        0xd81b60, // 手少阴心经
        0x6d4c41, // 手太阳小肠经
        0x2e7d32, // 足太阳膀胱经
        0x5e35b1, // 足少阴肾经
        0x00838f, // 手厥阴心包经
        0x827717, // 手少阳三焦经
        0x283593, // 足少阳胆经
        0x5f8700, // 足厥阴肝经
        0x455a64, // 督脉
        0xad1457, // 任脉
    };
    // clang-format on
    if (page < 0 || page >= kChannelPages) return QColor(0x55, 0x55, 0x55);
    return QColor(kColours[page]);
}

FigureContent figureContent(int figure, const records::PointIndex& index, const FigureGeometry& geometry)
{
    const std::optional<double> midline = geometry.midline;
    FigureContent c;
    c.figure = figure;
    auto add = [&](const QString& name, QPointF centre) {
        Dot d;
        d.name = name;
        if (const auto* p = index.find(name)) d.code = p->code();
        d.place = coursePlaceOf(name);
        d.centre = centre;
        c.dots.push_back(std::move(d));
    };
    for (const records::PointIndex::Point& p : index.points())
        if (p.figure() == figure)
            if (const auto centre = p.centre()) add(p.name(), QPointF(*centre));
    for (const atlas::FixedMark& m : atlas::kFixedMarkTable)
        if (m.figure == figure) add(platform::toQString(m.name), QPointF(m.x, m.y));

    if (midline) {
        const size_t originals = c.dots.size();
        for (size_t i = 0; i < originals; ++i) {
            const Dot& d = c.dots[i];
            if (d.place.page == kGovernorPage || d.place.page == kConceptionPage) continue;
            if (std::abs(d.centre.x() - *midline) <= kHitReach) continue; // on the midline: once
            const QPointF mirror(2 * *midline - d.centre.x(), d.centre.y());
            // The figure may place the other side itself (the built-in marks of
            // 四神聪 stand on both sides of 百会), or another point there (金津
            // and 玉液 are one vein each, left and right).
            const bool placed = std::any_of(c.dots.begin(), c.dots.end(),
                                            [&](const Dot& o) { return together(o.centre, mirror); });
            if (placed) continue;
            Dot m = d;
            m.centre = mirror;
            m.original = int(i);
            c.dots.push_back(std::move(m));
        }
    }
    c.channels = channelRuns(c.dots, geometry.body);
    return c;
}

std::vector<ChannelRun> channelRuns(const std::vector<Dot>& dots, const QPainterPath& body)
{
    // Whether the straight way from a to b leaves the body anywhere: a thin
    // strip along it, not wholly inside the outline.
    auto across = [&](const Dot& a, const Dot& b) {
        if (body.isEmpty()) return false;
        const QLineF way(a.centre, b.centre);
        if (way.length() < 1) return false;
        const QPointF side = QPointF(-way.dy(), way.dx()) / way.length() * 0.25;
        QPainterPath strip;
        strip.addPolygon(QPolygonF({a.centre + side, b.centre + side, b.centre - side, a.centre - side}));
        strip.closeSubpath();
        return !body.contains(strip);
    };
    std::vector<ChannelRun> runs;
    for (int page = 0; page < kChannelPages; ++page)
        for (const bool mirrored : {false, true}) {
            // One dot per place of the course: the first the figure gives.
            std::vector<int> order;
            for (size_t i = 0; i < dots.size(); ++i) {
                const Dot& d = dots[i];
                if (d.place.page != page || d.mirrored() != mirrored) continue;
                const bool seen = std::any_of(order.begin(), order.end(), [&](int j) {
                    return dots[size_t(j)].place.order == d.place.order;
                });
                if (!seen) order.push_back(int(i));
            }
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return dots[size_t(a)].place.order < dots[size_t(b)].place.order;
            });
            // A point of the course drawn on another figure may lie between two
            // of this one; where more than one does, the course has gone
            // elsewhere and the line stops.
            ChannelRun run{page, {}};
            for (int i : order) {
                if (!run.dots.empty() &&
                    (dots[size_t(i)].place.order - dots[size_t(run.dots.back())].place.order > 2 ||
                     across(dots[size_t(run.dots.back())], dots[size_t(i)]))) {
                    if (run.dots.size() > 1) runs.push_back(run);
                    run.dots.clear();
                }
                run.dots.push_back(i);
            }
            if (run.dots.size() > 1) runs.push_back(std::move(run));
        }
    return runs;
}

QPainterPath smoothLine(const std::vector<QPointF>& p)
{
    QPainterPath path;
    if (p.empty()) return path;
    path.moveTo(p.front());
    const size_t n = p.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        // Tangents from the neighbours; the ends repeat themselves.
        const QPointF before = p[i == 0 ? 0 : i - 1];
        const QPointF after = p[std::min(i + 2, n - 1)];
        const QPointF c1 = p[i] + (p[i + 1] - before) / 6.0;
        const QPointF c2 = p[i + 1] - (after - p[i]) / 6.0;
        path.cubicTo(c1, c2, p[i + 1]);
    }
    return path;
}

std::vector<int> figuresOfPage(int page, const records::PointIndex& index)
{
    if (page < 0 || page >= int(meridians::kMeridianCatalogue.size())) return {};
    // figure -> the first place of the course it holds
    std::vector<std::pair<int, int>> first;
    auto note = [&](int figure, const QString& name) {
        const CoursePlace place = coursePlaceOf(name);
        if (place.page != page || figure < 1 || figure > int(atlas::kAtlasFigureTable.size())) return;
        const auto it = std::find_if(first.begin(), first.end(), [&](const auto& f) { return f.first == figure; });
        if (it == first.end())
            first.emplace_back(figure, place.order);
        else
            it->second = std::min(it->second, place.order);
    };
    for (const records::PointIndex::Point& p : index.points())
        if (p.centre()) note(p.figure(), p.name());
    for (const atlas::FixedMark& m : atlas::kFixedMarkTable)
        note(m.figure, platform::toQString(m.name));
    std::stable_sort(first.begin(), first.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    std::vector<int> out;
    for (const auto& f : first)
        out.push_back(f.first);
    return out;
}

} // namespace charts
