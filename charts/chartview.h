#pragma once

#include "charts/chartexport.h"

#include <QMainWindow>
#include <QTimer>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QTextBrowser;
class QToolButton;

namespace charts {

// Everything the chart window shows comes from one state: which figures, what
// is in focus, how dots are named and which point is chosen. The canvas, the
// panel, the legend, the caption and print and export all read it.
struct ChartState {
    enum class Filter { All, Meridian, Category, Search };
    Filter filter = Filter::All;
    int figure = 2;           // the figure shown, unless a meridian is
    int page = 0;             // the meridian (Filter::Meridian)
    int category = 0;         // index into the practice's categories (Filter::Category)
    QStringList results;      // the search window's results (Filter::Search)
    LabelMode labels = LabelMode::Name;
    QString selected;         // the chosen point, or empty
};

// Where a point leads, and where the search's results come from: the other
// views, through the program's navigator.
struct ChartJumps {
    std::function<void(const QString& name)> atlas, page, nameQuery;
    std::function<QStringList()> searchResults; // empty when the search window has none
};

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
    void clampOffset();
    void dropTiles();
    // Tiles (by index: kTile scene pixels each) of the zoom on show.
    QRect tilesInView() const;
    int missingTiles() const;
    // Draws up to `budget` of the tiles in `indices` not drawn yet.
    void drawMissingTiles(const QRect& indices, int budget);
    void drawTiles(const QRect& indices);
    void fillSome();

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
    std::map<std::tuple<int, int, int>, QImage> tiles_; // zoom step, column, row
    // After a zoom: the step whose tiles stand in, and how its scene maps
    // onto the new one.
    struct Preview {
        int step;
        QTransform toNow;
    };
    std::optional<Preview> preview_;
    QTimer fill_;
};

// "经穴挂图": the figures large, every point named, channels, both sides of
// the body, landmarks and cun rulers; one meridian across its figures; the
// points of a category or of the search; a chosen point's card; print and
// export. Created on first use.
class ChartView : public QMainWindow {
    Q_OBJECT
public:
    explicit ChartView(ChartJumps jumps);
    ~ChartView() override;

    const ChartState& state() const { return state_; }
    // Changes what is shown, and with it everything that shows it.
    void setState(const ChartState& state);
    // The chosen point's neighbour on its meridian (-1 before, +1 after), on
    // whichever figure holds it.
    void step(int direction);
    // The chart as print and export take it.
    ChartRequest request() const;
    // "打印…" and "导出…".
    void printChart();
    void exportChart();

    ChartCanvas* canvas() const { return canvas_; }
    QListView* figureList() const { return figures_; }
    QComboBox* filterBox() const { return filterBox_; }
    QComboBox* filterValueBox() const { return valueBox_; }
    QComboBox* labelBox() const { return labelBox_; }
    QTextBrowser* card() const { return card_; }
    QLabel* legend() const { return legend_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void present(const ChartState& state);
    void fillValues();
    void takeControls();
    void followTheme();

    ChartJumps jumps_;
    std::shared_ptr<const records::PointIndex> index_;
    std::unique_ptr<ChartSources> sources_;
    ChartState state_;
    bool updating_ = false;
    ChartCanvas* canvas_ = nullptr;
    QListView* figures_ = nullptr;
    QComboBox* filterBox_ = nullptr;
    QComboBox* valueBox_ = nullptr;
    QComboBox* labelBox_ = nullptr;
    QLabel* legend_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QTextBrowser* card_ = nullptr;
    QPushButton* atlasButton_ = nullptr;
    QPushButton* pageButton_ = nullptr;
    QPushButton* nameQueryButton_ = nullptr;
};

} // namespace charts
