// Stand-in until the reader of the figures' geometry arrives: no outline, no
// midline, no landmarks.
#include "figuregeometry.h"

namespace charts {

FigureGeometry FigureGeometry::fromSvg(const QByteArray&, const QString&)
{
    return {};
}

}
