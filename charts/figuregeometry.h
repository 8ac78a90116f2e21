#pragma once

#include <QByteArray>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace charts {

// A named landmark drawn on a figure: a spot (脐) or a crease or line (肘横纹)
// that the location texts measure from.
struct Landmark {
    QString name;       // e.g. 脐, 髌底, 肘横纹 (simplified)
    QPainterPath shape; // figure pixels (378 x 529 space)
    bool line = false;  // a crease or line (肘横纹) rather than a spot (脐)
    QPointF anchor;     // where its label points to (a spot's centre; a line's midpoint)
};

// What a wall chart needs to know of a figure besides its picture: the body's
// outline, the midline of a figure that shows both halves, and the landmarks.
// Read from the figure's SVG source (data/atlas/README.md describes the markup).
struct FigureGeometry {
    QPainterPath body;             // union of the silhouette paths (class="body"), figure pixels
    std::optional<double> midline; // x of the vertical midline on figures that show both halves
    std::vector<Landmark> landmarks;

    // Raises platform::Error naming the file and the fault on malformed input:
    // XML that does not parse, path data or numbers that do not read, a transform
    // it does not know, a landmark without a name, a midline that is not vertical
    // or stated twice, a drawing with no body.
    static FigureGeometry fromSvg(const QByteArray& svg, const QString& fileForMessages);
};

} // namespace charts
