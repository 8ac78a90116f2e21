#pragma once

#include "charts/chartscene.h"

#include <QColor>
#include <QString>

#include <map>
#include <memory>

class QPainter;
class QSvgRenderer;

namespace charts {

// The figures of the charts as the data directory holds them (figNN.svg, the
// drawings the atlas bitmaps are made from), each read on first use: its
// drawing, its geometry (outline, midline, landmarks), its dots and its scale.
class ChartSources {
public:
    ChartSources(std::shared_ptr<const records::PointIndex> index, QString dataDirectory);
    ~ChartSources();

    const records::PointIndex& index() const { return *index_; }
    // Raise platform::Error when the figure's drawing cannot be read.
    QSvgRenderer& renderer(int figure);
    const FigureGeometry& geometry(int figure);
    const FigureContent& content(int figure);
    std::optional<ScaleLine> scale(int figure);
    // Why no figure has its ruler (scales.tsv missing or damaged), or empty.
    const QString& scalesFault();
    // What a chart of these figures draws on each.
    std::vector<PanelSource> panels(const std::vector<int>& figures);

private:
    struct Figure;
    Figure& figure(int n);
    void readScales();
    std::shared_ptr<const records::PointIndex> index_;
    QString dir_;
    std::map<int, std::unique_ptr<Figure>> figures_;
    std::optional<std::vector<ScaleLine>> scales_;
    QString scalesFault_;
};

// The colours around and over the figures: the desktop's on screen, paper's in
// print. The figures keep their own light ground either way.
struct ChartStyle {
    QColor ground = Qt::white;  // the margins
    QColor text = Qt::black;    // names in the margins
    QColor leader = QColor(0x80, 0x80, 0x80);
    QColor landmark = QColor(0x8d, 0x5a, 0x3c); // landmarks and their names
    QColor ruler = QColor(0x37, 0x47, 0x4f);    // rulers and their captions
};

// Draws what of `scene` lies in `exposed` (scene pixels; the painter maps scene
// pixels to its device): the ground, the figures, landmarks, channels, rulers,
// leaders, dots and names, in that order.
void paintScene(QPainter& painter, const Scene& scene, ChartSources& sources, const ChartStyle& style,
                const QRectF& exposed);

// A ring around a dot: the selected point, or the one under the pointer.
void paintRing(QPainter& painter, const Scene& scene, int dot, const QColor& colour, double width);

} // namespace charts
