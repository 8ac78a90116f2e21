#pragma once

#include "charts/chartcanvas.h"

#include <QMainWindow>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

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
    enum class Filter { All, Meridian, Category, Search, Marked };
    Filter filter = Filter::All;
    int figure = 2;           // the figure shown, unless a meridian is
    int page = 0;             // the meridian (Filter::Meridian)
    int category = 0;         // index into the practice's categories (Filter::Category)
    QStringList results;      // the search window's results (Filter::Search)
    QStringList marked;       // points another window marked (Filter::Marked)
    QString markedAs;         // what they are ("头痛"), or empty
    LabelMode labels = LabelMode::Name;
    QString selected;         // the chosen point, or empty
};

// Where a point leads, and where the search's results come from: the other
// views, through the program's navigator.
struct ChartJumps {
    std::function<void(const QString& name)> atlas, page, nameQuery;
    std::function<QStringList()> searchResults; // empty when the search window has none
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
    // Figure n with these points marked, which are `what` (a condition's
    // treatment): another window's 在图上标出.
    void markPoints(int figure, const QStringList& names, const QString& what);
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
