#pragma once

#include "atlas/scales.h"
#include "charts/figuregeometry.h"
#include "records/pointindex.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace charts {

// The place of a point name on the meridian pages: the page (0 … 14, in the
// catalogue's order) and its place there, which is the order of the course.
struct CoursePlace {
    int page = -1;
    int order = -1;
};
// Nothing (page -1) for a name that no page lists.
CoursePlace coursePlaceOf(const QString& name);

// The pages whose points are joined by a channel line: the fourteen channels,
// not the extra points.
inline constexpr int kChannelPages = 14;
// The colour a channel is drawn in, for pages 0 … 13; dark enough to read on
// the figures' light ground.
QColor channelColour(int page);

// One dot of a figure: a point at its table centre, at one of the figure's
// built-in marks, or the mirror of one of these on the other half of the body.
struct Dot {
    QString name;
    QString code;
    CoursePlace place;
    QPointF centre;    // figure pixels
    int original = -1; // a mirrored dot: the index of the dot it mirrors
    bool mirrored() const { return original >= 0; }
};

// A stretch of a channel on a figure: dots in the order of the course.
struct ChannelRun {
    int page = 0;
    std::vector<int> dots;
};

// What a figure shows of the points: every dot, then the channels through them.
struct FigureContent {
    int figure = 0;
    std::vector<Dot> dots;
    std::vector<ChannelRun> channels;
};

// Two points a dot stands for alike are within this many pixels both ways: the
// atlas's hit square.
inline constexpr double kHitReach = 3;

// The dots and channels of figure n. With a midline (the figure shows both
// halves of the body), every point off the midline that is not of the governor
// or conception vessel is drawn on the other side too, mirrored, unless the
// figure already places a point there.
FigureContent figureContent(int figure, const records::PointIndex& index, const FigureGeometry& geometry);

// The runs of a figure's channels: for each page 0 … 13 its dots (mirrored or
// not, each side on its own) in course order, cut where more than one point of
// the course lies elsewhere, and where the way to the next point leaves the
// body's outline (a figure of several views: the face and the side of the
// head).
std::vector<ChannelRun> channelRuns(const std::vector<Dot>& dots, const QPainterPath& body = {});

// A smooth line through the points in their order (a Catmull-Rom spline as
// cubic Bézier pieces); a straight line for two points.
QPainterPath smoothLine(const std::vector<QPointF>& points);

// The figures that hold points of a page, in the order of its course: by the
// first point of the page that each holds.
std::vector<int> figuresOfPage(int page, const records::PointIndex& index);

// The two points of a figure whose distance is known in cun (scales.tsv),
// between which the figure's ruler is drawn.
using ScaleLine = atlas::ScaleLine;

} // namespace charts
