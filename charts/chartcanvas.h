#pragma once

#include "charts/chartexport.h"

#include <QTimer>
#include <QTransform>
#include <QWidget>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace charts {

// "足三里 zúsānlǐ ST36", as shown.
QString pointHead(const records::PointIndex::Point& p);

// The figures drawn large: pans, zooms to 800 %, names the dot under the
// pointer and reports clicks. Draws from tiles of the scene kept between
// frames, so a pan draws only what comes into view.
class ChartCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ChartCanvas(ChartSources& sources, QWidget* parent = nullptr);

    // What to draw; the layout is made again (once per size and zoom).
    void setChart(const ChartRequest& request);
    // Rings the dots of this point (empty: none).
    void setSelected(const QString& name);
    void setStyle(const ChartStyle& style);

    static constexpr double kZoomLevels[] = {1, 1.25, 1.5, 2, 2.5, 3, 4, 5, 6, 8};
    double zoom() const { return kZoomLevels[zoomStep_]; }
    // To a zoom level (index into kZoomLevels), keeping `at` (widget pixels)
    // where it is.
    void zoomTo(int step, QPointF at);
    void zoomBy(int steps);
    // Moves the view by (dx, dy) widget pixels.
    void panBy(QPointF by);
    // Tiles in view still to be drawn (after a zoom they come in a block at a
    // time).
    int tilesToDraw() const { return missingTiles(); }
    // Brings the dots of the point into view.
    void reveal(const QString& name);

    // The scene on show, its names placed.
    const Scene& scene();
    QPointF offset() const { return offset_; }
    // Widget pixels of a scene position, and back.
    QPointF toWidget(QPointF scenePos) const { return scenePos - offset_; }
    // The point under a widget position, or empty.
    QString pointAt(QPointF widgetPos);

signals:
    void pointClicked(const QString& name);
    void pointHovered(const QString& name); // empty when leaving a dot
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The scene on show, built for the size and zoom when first asked for;
    // at a zoom other than 100 % its names are placed when first drawn.
    Scene& sceneAt();
    void clampOffset();
    void dropTiles();
    // Tiles (by index: kTile scene pixels each) of the zoom on show.
    QRect tilesInView() const;
    int missingTiles() const;
    // Draws up to `budget` of the tiles in `indices` not drawn yet.
    void drawMissingTiles(const QRect& indices, int budget);
    // Past the budget, the tiles shown longest ago go (never those in view or
    // standing in for them).
    void keepWithinBudget(const QRect& inView);
    void drawTiles(const QRect& indices);
    void fillSome();
    // The old zoom's tiles, scaled to the new, in the tiles of the view not
    // drawn yet (widget pixels).
    void paintStandIn(QPainter& painter, const std::vector<QRect>& missing);

    ChartSources& sources_;
    ChartRequest request_;
    ChartStyle style_;
    std::map<int, Scene> scenes_; // by zoom step, for the size below
    QSize sceneViewport_;
    int zoomStep_ = 0;
    QPointF offset_;
    QString selected_;
    int hovered_ = -1;
    std::optional<QPoint> pressedAt_;
    QPointF lastDrag_;
    bool dragged_ = false;
    // Drawn tiles by zoom step, column and row, each with the frame it was
    // last shown in: the zooms seen lately are kept, so that a zoom back to
    // one of them puts its tiles up at once.
    struct Tile {
        QImage image;
        quint64 shown = 0;
    };
    std::map<std::tuple<int, int, int>, Tile> tiles_;
    quint64 frame_ = 0;
    // After a zoom: the step whose tiles stand in, and how its scene maps
    // onto the new one.
    struct Preview {
        int step;
        QTransform toNow;
    };
    std::optional<Preview> preview_;
    QImage standIn_; // the frame the old tiles are scaled into
    QTimer fill_;
};

} // namespace charts
