#pragma once

#include "charts/chartmodel.h"
#include "charts/figuregeometry.h"

#include <QFont>
#include <QLineF>
#include <QPainterPath>
#include <QRectF>
#include <QSet>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

namespace charts {

// What stands beside a dot: its name, its name and code, its code, or nothing.
enum class LabelMode { Name, NameAndCode, Code, None };

// One figure of a chart with what is drawn on it.
struct PanelSource {
    const FigureContent* content = nullptr;
    const FigureGeometry* geometry = nullptr; // landmarks; none when null
    std::optional<ScaleLine> scale;           // the figure's ruler
};

// Which points the chart is about. All of them, or some (a meridian, a
// category, the search's results): those are named, the others faded.
struct Focus {
    bool all = true;
    int page = -1;        // a meridian: only its channel is drawn
    QSet<QString> names;  // the points in focus when not all
    QSet<QString> marked; // points ringed as results of the search
};

struct SceneOptions {
    QSizeF viewport;   // the room at 100 %
    double zoom = 1;   // 1 … 8
    LabelMode labels = LabelMode::Name;
    QFont font;        // of the names, sized in pixels
    bool landmarks = true;
    bool namesLater = false; // the names placed by nameScene, when first drawn
};

struct NamesToPlace;

// A chart laid out for one size and zoom: where each figure, dot, channel,
// landmark, ruler and name stands, in scene pixels. Built once per figure,
// focus and size; panning only moves the view over it.
struct Scene {
    struct Panel {
        int figure = 0;
        QRectF rect;       // where the figure is drawn
        double scale = 1;  // scene pixels per figure pixel
        QPointF toScene(QPointF figurePixel) const { return rect.topLeft() + figurePixel * scale; }
        QPointF toFigure(QPointF scenePixel) const { return (scenePixel - rect.topLeft()) / scale; }
    };
    struct SceneDot {
        int panel = 0;
        int dot = 0;      // in the panel's FigureContent
        QString name;
        QPointF pos;
        QColor colour;
        bool faded = false;
        bool marked = false;
        int label = -1;
    };
    enum class LabelKind { Point, Landmark, Ruler };
    struct Label {
        LabelKind kind = LabelKind::Point;
        int owner = -1;   // the dot (Point), or the landmark or ruler
        QString text;
        QPointF anchor;
        QRectF rect;
        std::optional<QLineF> leader;
    };
    struct Channel {
        int panel = 0;
        int page = 0;
        QPainterPath path;
        bool faded = false;
    };
    struct SceneLandmark {
        int panel = 0;
        QPainterPath shape; // scene pixels
        bool line = false;
    };
    struct Ruler {
        int panel = 0;
        QLineF line;              // from the first point's level to the second's, beside them
        std::vector<QLineF> ticks; // one per whole cun, from the line outward
        std::vector<std::pair<QRectF, QString>> numbers;
        QPointF outward;          // the side of the ticks and numbers, a unit vector
        QString caption;          // "犊鼻—解溪 16寸"
    };

    QRectF bounds;
    QSizeF room;       // the room the figures were fitted to
    double dotRadius = 4;
    QFont font;
    QFont smallFont;
    std::vector<Panel> panels;
    std::vector<SceneDot> dots;
    std::vector<Channel> channels;
    std::vector<SceneLandmark> landmarks;
    std::vector<Ruler> rulers;
    std::vector<Label> labels;
    // Names not placed yet (SceneOptions::namesLater): the labels have no
    // places and the bounds hold only the figures and their margins.
    std::shared_ptr<const NamesToPlace> unplaced;

    // The dot under a scene position (the nearest within reach), or -1.
    int dotAt(QPointF pos) const;
    // The reach of a dot for the pointer: its radius and a little more, at
    // least the atlas's hit square.
    double reachOf(const SceneDot& d) const;
};

// The typeface of the names on the charts, `pixels` high.
QFont labelFont(int pixels);

// The text beside a dot of `name` with `code`, as shown.
QString labelText(const QString& name, const QString& code, LabelMode mode);

Scene buildScene(const std::vector<PanelSource>& panels, const Focus& focus, const SceneOptions& options);
// Places the names of a scene built with namesLater (nothing when they are).
void nameScene(Scene& scene);
// The same at 100 %, the figures made smaller where names would stand beyond
// the viewport, so that everything is in view. Its room is what the other
// zooms of the chart are built for.
Scene buildFittingScene(const std::vector<PanelSource>& panels, const Focus& focus, SceneOptions options);

} // namespace charts
