#include "locate.h"

#include <cmath>

namespace practice {

Located locate(const std::vector<QPoint>& places, QPoint press, std::optional<double> pixelsPerCun)
{
    Located out;
    for (QPoint c : places) {
        // In doubles: a centre read from the table may lie anywhere an int reaches.
        const double d = std::hypot(double(press.x()) - c.x(), double(press.y()) - c.y());
        if (out.pixels < 0 || d < out.pixels) out.pixels = d;
    }
    if (out.pixels < 0) return out;
    if (pixelsPerCun && *pixelsPerCun > 0) {
        out.cun = out.pixels / *pixelsPerCun;
        out.right = *out.cun <= kToleranceCun;
    } else {
        out.right = out.pixels <= kTolerancePixels;
    }
    return out;
}

} // namespace practice
