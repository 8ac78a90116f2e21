#pragma once

#include <QByteArray>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace charts {

struct Landmark {
    QString name;          // e.g. 脐, 髌骨, 肘横纹 (simplified)
    QPainterPath shape;    // figure pixels (378 x 529 space)
    bool line = false;     // a crease or line (肘横纹) rather than a spot (脐)
    QPointF anchor;        // where its label points to
};

struct FigureGeometry {
    QPainterPath body;              // union of the silhouette paths (class="body"), figure pixels
    std::optional<double> midline;  // x of the vertical midline on figures that show both halves
    std::vector<Landmark> landmarks;
    static FigureGeometry fromSvg(const QByteArray& svg, const QString& fileForMessages);  // raises platform::Error on malformed input
};

}
