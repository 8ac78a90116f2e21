#include "chartpainter.h"

#include "atlas/figures.h"
#include "platform/datafile.h"
#include "platform/error.h"

#include <QDir>
#include <QPainter>
#include <QSvgRenderer>

namespace charts {

namespace {

// The figures' own ground, under names that stand on a figure.
const QColor kFigureGround(0xff, 0xfd, 0xf8);
const QColor kFigureText(0x1a, 0x1a, 0x1a);
const QColor kLandmark(0x8d, 0x5a, 0x3c);
const QColor kRuler(0x37, 0x47, 0x4f);

QString fileOf(int figure)
{
    return QStringLiteral("fig%1.svg").arg(figure, 2, 10, QLatin1Char('0'));
}

} // namespace

struct ChartSources::Figure {
    QString path;
    QByteArray svg;
    std::unique_ptr<QSvgRenderer> renderer;
    std::optional<FigureGeometry> geometry; // read when first asked for: a preview needs none
    std::optional<FigureContent> content;
};

ChartSources::ChartSources(std::shared_ptr<const records::PointIndex> index, QString dataDirectory)
    : index_(std::move(index)), dir_(std::move(dataDirectory))
{
}

ChartSources::~ChartSources() = default;

ChartSources::Figure& ChartSources::figure(int n)
{
    if (auto it = figures_.find(n); it != figures_.end()) return *it->second;
    if (n < 1 || n > int(atlas::kAtlasFigureTable.size()))
        throw platform::Error(QStringLiteral("没有第 %1 幅图").arg(n));
    const QString path = QDir(dir_).filePath(fileOf(n));
    const QByteArray svg = platform::readDataFile(path, platform::kPictureCap, QStringLiteral("挂图的图形"));
    auto f = std::make_unique<Figure>();
    f->renderer = std::make_unique<QSvgRenderer>(svg);
    if (!f->renderer->isValid()) throw platform::Error(QStringLiteral("挂图的图形“%1”不是有效的 SVG").arg(path));
    f->path = path;
    f->svg = svg;
    return *figures_.emplace(n, std::move(f)).first->second;
}

QSvgRenderer& ChartSources::renderer(int n)
{
    return *figure(n).renderer;
}

const FigureGeometry& ChartSources::geometry(int n)
{
    Figure& f = figure(n);
    if (!f.geometry) f.geometry = FigureGeometry::fromSvg(f.svg, f.path);
    return *f.geometry;
}

const FigureContent& ChartSources::content(int n)
{
    Figure& f = figure(n);
    if (!f.content) f.content = figureContent(n, *index_, geometry(n));
    return *f.content;
}

void ChartSources::readScales()
{
    if (scales_) return;
    scales_.emplace();
    try {
        *scales_ = atlas::readScales(dir_);
    } catch (const platform::Error& e) {
        // Without a sound table the figures have no rulers, and that is said.
        scalesFault_ = e.message();
    }
}

const QString& ChartSources::scalesFault()
{
    readScales();
    return scalesFault_;
}

std::optional<ScaleLine> ChartSources::scale(int n)
{
    readScales();
    for (const ScaleLine& s : *scales_)
        if (s.figure == n) return s;
    return std::nullopt;
}

std::vector<PanelSource> ChartSources::panels(const std::vector<int>& figures)
{
    std::vector<PanelSource> out;
    for (int n : figures)
        out.push_back({&content(n), &geometry(n), scale(n)});
    return out;
}

void paintScene(QPainter& painter, const Scene& scene, ChartSources& sources, const ChartStyle& style,
                const QRectF& exposed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(exposed, style.ground);

    // The drawings, then what belongs to them.
    for (const Scene::Panel& panel : scene.panels) {
        if (!panel.rect.intersects(exposed)) continue;
        painter.save();
        painter.setClipRect(panel.rect.intersected(exposed));
        sources.renderer(panel.figure).render(&painter, panel.rect);
        painter.restore();
    }
    for (const Scene::SceneLandmark& l : scene.landmarks) {
        if (!l.shape.controlPointRect().adjusted(-2, -2, 2, 2).intersects(exposed)) continue;
        QColor fill = kLandmark;
        fill.setAlphaF(0.18f);
        painter.setPen(QPen(kLandmark, l.line ? 1.6 : 1.0, l.line ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(l.line ? QBrush(Qt::NoBrush) : QBrush(fill));
        painter.drawPath(l.shape);
    }
    const double channelWidth = std::clamp(scene.dotRadius * 0.55, 1.4, 3.0);
    for (const Scene::Channel& c : scene.channels) {
        if (!c.path.controlPointRect().adjusted(-4, -4, 4, 4).intersects(exposed)) continue;
        QColor colour = channelColour(c.page);
        if (c.faded) colour.setAlphaF(0.3f);
        painter.setPen(QPen(colour, channelWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(c.path);
    }
    for (const Scene::Ruler& r : scene.rulers) {
        painter.setPen(QPen(kRuler, 1.2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(r.line);
        for (const QLineF& t : r.ticks)
            painter.drawLine(t);
        painter.setFont(scene.smallFont);
        for (const auto& [box, number] : r.numbers)
            painter.drawText(box, Qt::AlignCenter, number);
    }

    // Leaders under the dots they lead to.
    auto onFigure = [&](const QRectF& r) {
        for (const Scene::Panel& p : scene.panels)
            if (p.rect.intersects(r)) return true;
        return false;
    };
    for (const Scene::Label& l : scene.labels) {
        if (!l.leader) continue;
        const QLineF& line = *l.leader;
        if (!QRectF(line.p1(), line.p2()).normalized().adjusted(-1, -1, 1, 1).intersects(exposed)) continue;
        painter.setPen(QPen(l.kind == Scene::LabelKind::Point      ? style.leader
                            : l.kind == Scene::LabelKind::Landmark ? style.landmark
                                                                   : style.ruler,
                            0.8));
        painter.drawLine(line);
    }

    const double r = scene.dotRadius;
    for (const Scene::SceneDot& d : scene.dots) {
        const QRectF box(d.pos.x() - r, d.pos.y() - r, 2 * r, 2 * r);
        if (!box.adjusted(-4, -4, 4, 4).intersects(exposed)) continue;
        const QColor fill = d.faded ? QColor(0xb0, 0xb0, 0xb0) : d.colour;
        painter.setPen(QPen(Qt::white, std::max(0.8, r * 0.25)));
        painter.setBrush(fill);
        painter.drawEllipse(box);
        if (d.marked) {
            painter.setPen(QPen(QColor(0xd5, 0x00, 0x00), 1.6));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(d.pos, r + 3, r + 3);
        }
    }

    for (const Scene::Label& l : scene.labels) {
        if (!l.rect.intersects(exposed)) continue;
        const bool point = l.kind == Scene::LabelKind::Point;
        painter.setFont(point ? scene.font : scene.smallFont);
        if (onFigure(l.rect)) {
            QColor back = kFigureGround;
            back.setAlphaF(0.82f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(back);
            painter.drawRect(l.rect);
            painter.setPen(point ? kFigureText : l.kind == Scene::LabelKind::Landmark ? kLandmark : kRuler);
        } else {
            painter.setPen(point ? style.text : l.kind == Scene::LabelKind::Landmark ? style.landmark : style.ruler);
        }
        painter.drawText(l.rect, Qt::AlignCenter, l.text);
    }
    painter.restore();
}

void paintRing(QPainter& painter, const Scene& scene, int dot, const QColor& colour, double width)
{
    if (dot < 0 || dot >= int(scene.dots.size())) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    const double r = scene.dotRadius + 2 + width;
    painter.drawEllipse(scene.dots[size_t(dot)].pos, r, r);
    painter.restore();
}

} // namespace charts
