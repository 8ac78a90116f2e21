#pragma once

#include <QLineF>
#include <QRectF>

#include <optional>
#include <vector>

namespace charts {

// Where names stand beside their dots, as a printed plate sets them: next to
// the dot where there is room; else a little way off in free space with a thin
// leader line; else in a column of the margin on the dot's side of the figure,
// its leader running to the dot. No name covers another name or any dot, no
// leader crosses another or runs through a name, and the leaders to a margin
// fan out in the order of their dots.

// A margin beside a figure: names stack in columns from its inner edge outward
// (further out than the band when it is full).
struct Band {
    QRectF rect;
    bool left = true; // left of the figure: columns grow leftwards
};

struct LabelRequest {
    QPointF anchor;     // the dot's centre
    QSizeF size;        // the name's box
    double reach = 0;   // the dot's radius: the box keeps clear of it
    int band = -1;      // the margin it goes to when it must (index into bands)
    int otherBand = -1; // the margin on the figure's other side, if the leader runs better there
    // A point drawn on both halves of the body may be named at its other dot
    // instead, which goes to the margin mirrorBand; a point on the midline
    // has itself as its mirror and may go to either margin.
    std::optional<QPointF> mirror;
    int mirrorBand = -1;
    // Names of one group (the points of one stretch of a channel) are set on
    // the same side of the body where they may choose.
    int group = -1;
};

struct LayoutProblem {
    std::vector<LabelRequest> labels;
    std::vector<QRectF> obstacles; // dots and other marks no name may cover
    std::vector<QLineF> lines;     // channel lines, which no name may lie across
    QRectF area;                   // where names may stand before the margins fill
    std::vector<Band> bands;
    // Where the figures stand, when several share the chart: a name and its
    // leader keep off every figure but the one their dot is on.
    std::vector<QRectF> figures;
    double gap = 2; // between a name and what it keeps clear of
};

struct PlacedLabel {
    QRectF rect;
    std::optional<QLineF> leader; // from the dot's edge to the name's box
    bool atMirror = false;        // named at the request's mirror
};

// One box for each request, in the requests' order.
std::vector<PlacedLabel> layOutLabels(const LayoutProblem& problem);

} // namespace charts
