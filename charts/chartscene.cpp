#include "chartscene.h"

#include "atlas/figures.h"
#include "charts/labellayout.h"
#include "platform/script.h"

#include <QFontMetricsF>
#include <QHash>

#include <map>

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

constexpr double kFigureWidth = atlas::kFigureWidth;
constexpr double kFigureHeight = atlas::kFigureHeight;

struct Arrangement {
    int rows = 1, columns = 1;
    double scale = 1; // at 100 %
    double band = 0;  // margin on each side of a figure
    double top = 0;   // above and below each figure
};

// Rows and columns of figures that give them the largest size in the room, with
// margins wide enough for columns of names.
Arrangement arrange(int count, QSizeF room, double band, double top)
{
    Arrangement best;
    best.scale = -1;
    for (int rows = 1; rows <= std::min(count, 5); ++rows) {
        const int columns = (count + rows - 1) / rows;
        const double across = (room.width() - columns * 2 * band) / (columns * kFigureWidth);
        const double down = (room.height() - rows * 2 * top) / (rows * kFigureHeight);
        const double scale = std::min(across, down);
        if (scale > best.scale + 1e-9) best = {rows, columns, scale, band, top};
    }
    best.scale = std::max(best.scale, 0.2);
    // What the room leaves over goes to the margins, where names stand.
    const double spare = room.width() - best.columns * (kFigureWidth * best.scale + 2 * band);
    if (spare > 0) best.band += spare / (2 * best.columns);
    return best;
}

} // namespace

// What a scene's names need to be placed: the problem, and the mirror of each
// dot that has one ((panel, dot of the figure) -> the mirror in the scene).
struct NamesToPlace {
    LayoutProblem problem;
    std::map<std::pair<int, int>, int> mirrorOf;
};

QFont labelFont(int pixels)
{
    QFont f;
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixels);
    return f;
}

QString labelText(const QString& name, const QString& code, LabelMode mode)
{
    switch (mode) {
    case LabelMode::Name:
        return platform::shown(name);
    case LabelMode::NameAndCode:
        return code.isEmpty() ? platform::shown(name) : platform::shown(name) + u' ' + code;
    case LabelMode::Code:
        return code.isEmpty() ? platform::shown(name) : code;
    case LabelMode::None:
        break;
    }
    return {};
}

double Scene::reachOf(const SceneDot& d) const
{
    return std::max(dotRadius + 2, kHitReach * panels[size_t(d.panel)].scale);
}

int Scene::dotAt(QPointF pos) const
{
    int best = -1;
    double distance = 1e18;
    for (size_t i = 0; i < dots.size(); ++i) {
        const SceneDot& d = dots[i];
        const double reach = reachOf(d);
        const QPointF off = pos - d.pos;
        if (std::abs(off.x()) > reach || std::abs(off.y()) > reach) continue;
        const double dd = QPointF::dotProduct(off, off);
        if (dd < distance) {
            distance = dd;
            best = int(i);
        }
    }
    return best;
}

Scene buildScene(const std::vector<PanelSource>& sources, const Focus& focus, const SceneOptions& options)
{
    Scene scene;
    scene.font = options.font;
    scene.smallFont = options.font;
    scene.smallFont.setPixelSize(std::max(8, int(std::lround(options.font.pixelSize() * 0.8))));
    const QFontMetricsF metrics(scene.font), smallMetrics(scene.smallFont);
    // The boxes of names, measured once for the session: a zoom lays the same
    // names out again.
    static QHash<std::pair<QString, QString>, QSizeF> measured;
    const QString fontKey = scene.font.key(), smallFontKey = scene.smallFont.key();
    auto boxOf = [&](const QFontMetricsF& m, const QString& text) {
        const auto key = std::make_pair(&m == &metrics ? fontKey : smallFontKey, text);
        if (const auto it = measured.constFind(key); it != measured.cend()) return *it;
        const QSizeF box(std::ceil(m.horizontalAdvance(text)) + 4, std::ceil(m.height()) + 1);
        if (measured.size() < 20000) measured.insert(key, box);
        return box;
    };

    // Margins for two columns of the widest name of the chart; one where
    // several figures share the room.
    double widest = 0;
    if (options.labels != LabelMode::None)
        for (const PanelSource& s : sources)
            for (const Dot& d : s.content->dots)
                if (focus.all || focus.names.contains(d.name))
                    widest =
                        std::max(widest, boxOf(metrics, labelText(d.name, d.code, options.labels)).width());
    const double band = sources.size() > 1 ? std::max(32.0, widest + 16) : std::max(48.0, 2 * widest + 24);
    const Arrangement at = arrange(int(sources.size()), options.viewport, band, std::ceil(metrics.height()));
    const double scale = at.scale * options.zoom;
    scene.dotRadius = std::clamp(2.0 * scale, 2.5, 7.0);
    const double panelWidth = kFigureWidth * scale + 2 * at.band;
    const double panelHeight = kFigureHeight * scale + 2 * at.top;

    LayoutProblem problem;
    problem.gap = 2;
    std::vector<double> splits; // per panel: names left of it go to the left margin
    for (size_t i = 0; i < sources.size(); ++i) {
        const int row = int(i) / at.columns, column = int(i) % at.columns;
        Scene::Panel panel;
        panel.figure = sources[i].content->figure;
        panel.scale = scale;
        panel.rect = QRectF(column * panelWidth + at.band, row * panelHeight + at.top, kFigureWidth * scale,
                            kFigureHeight * scale);
        scene.panels.push_back(panel);
        const double bandTop = panel.rect.top() - at.top, bandHeight = panelHeight;
        problem.bands.push_back({QRectF(panel.rect.left() - at.band, bandTop, at.band, bandHeight), true});
        problem.bands.push_back({QRectF(panel.rect.right(), bandTop, at.band, bandHeight), false});
        if (sources.size() > 1) problem.figures.push_back(panel.rect);
        const auto* geometry = sources[i].geometry;
        splits.push_back(geometry && geometry->midline ? panel.toScene({*geometry->midline, 0}).x()
                                                       : panel.rect.center().x());
    }
    problem.area = QRectF(0, 0, at.columns * panelWidth, at.rows * panelHeight);

    for (size_t i = 0; i < sources.size(); ++i) {
        const Scene::Panel& panel = scene.panels[i];
        const FigureContent& content = *sources[i].content;
        for (size_t k = 0; k < content.dots.size(); ++k) {
            const Dot& d = content.dots[k];
            Scene::SceneDot sd;
            sd.panel = int(i);
            sd.dot = int(k);
            sd.name = d.name;
            sd.pos = panel.toScene(d.centre);
            sd.colour = channelColour(d.place.page);
            sd.faded = !focus.all && !focus.names.contains(d.name);
            sd.marked = focus.marked.contains(d.name);
            scene.dots.push_back(sd);
            const double r = scene.dotRadius + 1;
            problem.obstacles.push_back(QRectF(sd.pos.x() - r, sd.pos.y() - r, 2 * r, 2 * r));
        }
        for (const ChannelRun& run : content.channels) {
            if (focus.page >= 0 && run.page != focus.page) continue;
            std::vector<QPointF> points;
            for (int k : run.dots)
                points.push_back(panel.toScene(content.dots[size_t(k)].centre));
            // No name lies across a channel.
            for (size_t k = 1; k < points.size(); ++k)
                problem.lines.emplace_back(points[k - 1], points[k]);
            scene.channels.push_back({int(i), run.page, smoothLine(points), !focus.all && focus.page < 0});
        }
    }

    // Rulers: beside the line between their two points, on the side with fewer
    // dots, a tick for every whole cun.
    for (size_t i = 0; i < sources.size(); ++i) {
        const auto& s = sources[i];
        if (!s.scale) continue;
        const Dot* from = nullptr;
        const Dot* to = nullptr;
        for (const Dot& d : s.content->dots)
            if (!d.mirrored()) {
                if (!from && d.name == s.scale->from) from = &d;
                if (!to && d.name == s.scale->to) to = &d;
            }
        if (!from || !to) continue;
        const Scene::Panel& panel = scene.panels[i];
        const QLineF between(panel.toScene(from->centre), panel.toScene(to->centre));
        if (between.length() < 1) continue;
        QPointF normal(-between.dy() / between.length(), between.dx() / between.length());
        auto crowd = [&](QPointF n) {
            int count = 0;
            for (const Scene::SceneDot& d : scene.dots) {
                if (d.panel != int(i)) continue;
                const double side = QPointF::dotProduct(d.pos - between.p1(), n);
                const double along = QPointF::dotProduct(d.pos - between.p1(), between.p2() - between.p1()) /
                                     (between.length() * between.length());
                count += side > 1 && side < 60 && along > -0.05 && along < 1.05;
            }
            return count;
        };
        if (crowd(-normal) < crowd(normal)) normal = -normal;
        const int whole = int(std::floor(s.scale->cun + 1e-9));
        const double perCun = between.length() / s.scale->cun;
        // Numbers no closer than their height allows.
        const double numberHeight = smallMetrics.height();
        const int every = perCun >= numberHeight * 1.2 ? 1 : perCun * 2 >= numberHeight * 1.2 ? 2 : 5;
        // The ruler at `offset` on side `n`, and how many dots its numbers
        // would cover.
        auto rulerAt = [&](QPointF n, double offset) {
            Scene::Ruler ruler;
            ruler.panel = int(i);
            ruler.outward = n;
            ruler.line = between.translated(n * offset);
            for (int k = 0; k <= whole; ++k) {
                const QPointF p = ruler.line.pointAt(k / s.scale->cun);
                ruler.ticks.push_back(QLineF(p, p + n * (k % 5 == 0 ? 7 : 4)));
                if (k % every != 0 && k != whole) continue;
                const QString number = QString::number(k);
                const QSizeF size = boxOf(smallMetrics, number);
                const QPointF c = p + n * (9 + size.width() / 2);
                ruler.numbers.emplace_back(
                    QRectF(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height()),
                    number);
            }
            int covered = 0;
            for (const auto& number : ruler.numbers)
                for (size_t d = 0; d < scene.dots.size(); ++d)
                    covered += problem.obstacles[d].intersects(number.first.adjusted(-1, -1, 1, 1));
            return std::make_pair(ruler, covered);
        };
        // Beside the points, on their quieter side, or further out, or on the
        // other side: the first place where no number covers a dot.
        std::optional<Scene::Ruler> placed;
        for (const QPointF n : {normal, -normal})
            for (double offset = scene.dotRadius + 10; offset <= scene.dotRadius + 70 && !placed;
                 offset += 8) {
                auto [ruler, covered] = rulerAt(n, offset);
                if (covered == 0) placed = std::move(ruler);
            }
        if (!placed) {
            // Nowhere clear: the numbers that would cover a dot are left out.
            placed = rulerAt(normal, scene.dotRadius + 10).first;
            auto& numbers = placed->numbers;
            numbers.erase(std::remove_if(numbers.begin(), numbers.end(),
                                         [&](const auto& number) {
                                             for (size_t d = 0; d < scene.dots.size(); ++d)
                                                 if (problem.obstacles[d].intersects(number.first))
                                                     return true;
                                             return false;
                                         }),
                          numbers.end());
        }
        Scene::Ruler ruler = std::move(*placed);
        for (const auto& number : ruler.numbers)
            problem.obstacles.push_back(number.first);
        ruler.caption = platform::shown(QStringLiteral("%1—%2 %3寸"))
                            .arg(platform::shown(s.scale->from), platform::shown(s.scale->to))
                            .arg(QString::number(s.scale->cun));
        scene.rulers.push_back(std::move(ruler));
    }

    // The names: of the points in focus, the landmarks, the rulers. Each name
    // goes to the margin on its own side of the figure, or the other; names of
    // the midline go to the quieter side, where only mirrored dots stand.
    std::vector<int> quiet(sources.size(), 1);
    for (size_t i = 0; i < sources.size(); ++i) {
        int left = 0, right = 0;
        for (const Scene::SceneDot& d : scene.dots)
            if (d.panel == int(i) && !sources[i].content->dots[size_t(d.dot)].mirrored() &&
                std::abs(d.pos.x() - splits[i]) >= scene.dotRadius)
                (d.pos.x() < splits[i] ? left : right) += 1;
        quiet[i] = left > right ? 1 : 0;
    }
    // Each name goes to the margin on its own side of the midline; a name on
    // the midline to the quieter side, or the other.
    auto sideOf = [&](QPointF anchor, size_t panel) {
        const double split = splits[panel];
        return std::abs(anchor.x() - split) < scene.dotRadius ? -1 : anchor.x() < split ? 0 : 1;
    };
    auto request = [&](Scene::LabelKind kind, int owner, const QString& text, QPointF anchor, double reach,
                       size_t panel, const QFontMetricsF& m) {
        const int side = sideOf(anchor, panel);
        LabelRequest r;
        r.anchor = anchor;
        r.size = boxOf(m, text);
        r.reach = reach;
        r.band = int(2 * panel) + (side < 0 ? quiet[panel] : side);
        if (side < 0) r.otherBand = int(2 * panel) + 1 - quiet[panel];
        problem.labels.push_back(r);
        scene.labels.push_back({kind, owner, text, anchor, {}, {}});
    };
    // A point is named once on a figure: at one of its dots, not at the
    // figure's further marks of the same name. Where the figure shows both
    // halves, at its own dot or its mirror, whichever half has more room; the
    // points of one stretch of a channel on the same half where they may.
    std::map<std::pair<int, int>, int> mirrorOf; // (panel, dot of the figure) -> its mirror in the scene
    std::map<std::pair<int, int>, int> runOf;    // (panel, dot of the figure) -> its stretch of channel
    for (size_t i = 0; i < scene.dots.size(); ++i) {
        const Scene::SceneDot& d = scene.dots[i];
        const Dot& dot = sources[size_t(d.panel)].content->dots[size_t(d.dot)];
        if (dot.mirrored()) mirrorOf[{d.panel, dot.original}] = int(i);
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        const auto& runs = sources[i].content->channels;
        for (size_t r = 0; r < runs.size(); ++r)
            for (int k : runs[r].dots)
                runOf.emplace(std::pair(int(i), k), int(i * 1000 + r));
    }
    if (options.labels != LabelMode::None)
        for (size_t i = 0; i < scene.dots.size(); ++i) {
            Scene::SceneDot& d = scene.dots[i];
            const Dot& dot = sources[size_t(d.panel)].content->dots[size_t(d.dot)];
            if (d.faded || dot.mirrored()) continue;
            const bool named =
                std::any_of(scene.dots.begin(), scene.dots.begin() + qsizetype(i), [&](const auto& o) {
                    return o.panel == d.panel && o.name == d.name && o.label >= 0;
                });
            if (named) continue;
            d.label = int(scene.labels.size());
            request(Scene::LabelKind::Point, int(i), labelText(dot.name, dot.code, options.labels), d.pos,
                    scene.dotRadius, size_t(d.panel), metrics);
            LabelRequest& r = problem.labels.back();
            const auto run = runOf.find({d.panel, d.dot});
            r.group = run == runOf.end() ? -1 : run->second;
            if (r.otherBand >= 0 && sources[size_t(d.panel)].geometry &&
                sources[size_t(d.panel)].geometry->midline) {
                r.mirror = r.anchor;
                r.mirrorBand = r.otherBand;
            } else if (const auto m = mirrorOf.find({d.panel, d.dot}); m != mirrorOf.end()) {
                const QPointF other = scene.dots[size_t(m->second)].pos;
                const int side = sideOf(other, size_t(d.panel));
                if (side >= 0) {
                    r.mirror = other;
                    r.mirrorBand = 2 * d.panel + side;
                }
            }
        }
    if (options.landmarks)
        for (size_t i = 0; i < sources.size(); ++i) {
            if (!sources[i].geometry) continue;
            const Scene::Panel& panel = scene.panels[i];
            QTransform toScene;
            toScene.translate(panel.rect.left(), panel.rect.top());
            toScene.scale(panel.scale, panel.scale);
            for (const Landmark& l : sources[i].geometry->landmarks) {
                const int owner = int(scene.landmarks.size());
                scene.landmarks.push_back({int(i), toScene.map(l.shape), l.line});
                request(Scene::LabelKind::Landmark, owner, platform::shown(l.name), panel.toScene(l.anchor),
                        1.5, i, smallMetrics);
            }
        }
    // A ruler's caption beside its numbers.
    for (size_t i = 0; i < scene.rulers.size(); ++i) {
        const Scene::Ruler& r = scene.rulers[i];
        double numbers = 0;
        for (const auto& n : r.numbers)
            numbers = std::max(numbers, n.first.width());
        request(Scene::LabelKind::Ruler, int(i), r.caption, r.line.center() + r.outward * (9 + numbers / 2),
                numbers / 2 + 2, size_t(r.panel), smallMetrics);
    }

    scene.room = options.viewport;
    scene.bounds = problem.area;
    auto names = std::make_shared<NamesToPlace>();
    names->problem = std::move(problem);
    names->mirrorOf = std::move(mirrorOf);
    scene.unplaced = std::move(names);
    if (!options.namesLater) nameScene(scene);
    return scene;
}

void nameScene(Scene& scene)
{
    if (!scene.unplaced) return;
    const std::shared_ptr<const NamesToPlace> names = std::move(scene.unplaced);
    scene.unplaced.reset();
    const LayoutProblem& problem = names->problem;
    const auto& mirrorOf = names->mirrorOf;
    const std::vector<PlacedLabel> placed = layOutLabels(problem);
    for (size_t i = 0; i < placed.size(); ++i) {
        Scene::Label& l = scene.labels[i];
        l.rect = placed[i].rect;
        l.leader = placed[i].leader;
        scene.bounds |= placed[i].rect;
        if (placed[i].atMirror && l.kind == Scene::LabelKind::Point &&
            problem.labels[i].mirror != problem.labels[i].anchor) {
            // Named at its other dot.
            Scene::SceneDot& own = scene.dots[size_t(l.owner)];
            const auto m = mirrorOf.find({own.panel, own.dot});
            if (m == mirrorOf.end()) continue;
            own.label = -1;
            l.owner = m->second;
            l.anchor = scene.dots[size_t(m->second)].pos;
            scene.dots[size_t(m->second)].label = int(i);
        }
    }
}

Scene buildFittingScene(const std::vector<PanelSource>& panels, const Focus& focus, SceneOptions options)
{
    options.zoom = 1;
    const QSizeF viewport = options.viewport;
    Scene scene = buildScene(panels, focus, options);
    auto overOf = [&](const Scene& s) {
        return QSizeF(std::max(0.0, s.bounds.width() - viewport.width()),
                      std::max(0.0, s.bounds.height() - viewport.height()));
    };
    for (int tries = 0; tries < 3; ++tries) {
        const QSizeF over = overOf(scene);
        if (over.width() <= 0.5 && over.height() <= 0.5) break;
        options.viewport -= over;
        if (options.viewport.width() < 100 || options.viewport.height() < 100) break;
        Scene smaller = buildScene(panels, focus, options);
        // Only while it helps.
        const QSizeF left = overOf(smaller);
        if (left.width() + left.height() >= over.width() + over.height()) break;
        scene = std::move(smaller);
    }
    return scene;
}

} // namespace charts
