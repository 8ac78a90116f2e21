#pragma once

#include <QPoint>

#include <optional>
#include <vector>

namespace practice {

// On the bare figure a press counts within half a cun of the point, where the
// figure's scale is known; else within a fixed radius in figure pixels.
inline constexpr double kToleranceCun = 0.5;
inline constexpr double kTolerancePixels = 8;

// A press on the bare figure against the point's places on it (a point such as
// 华佗夹脊 has several): the distance to the nearest, in pixels and, where the
// scale is known, in cun; and whether it is near enough.
struct Located {
    bool right = false;
    double pixels = -1; // -1: the point has no place on the figure
    std::optional<double> cun;
};
Located locate(const std::vector<QPoint>& places, QPoint press, std::optional<double> pixelsPerCun);

} // namespace practice
