#pragma once

#include "course/catalogue.h"

#include <QColor>

#include <array>

namespace course {

// A window of sequence numbers: takes a row when lower < xh < upper. Empty
// (both bounds 0) it takes none.
struct ColourWindow {
    int lower = 0, upper = 0;
    constexpr bool takes(int xh) const { return lower < xh && xh < upper; }
};

// Sixteen windows; slot n (1 … 16) draws in its fixed colour, slot 16 also the
// row's second segment.
using WindowBank = std::array<ColourWindow, 16>;

inline const std::array<QColor, 16> kSlotColours{
    QColor(0, 0, 255), QColor(0, 128, 0), QColor(255, 0, 0), QColor(0, 0, 255), // 1-4
    QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 0, 255), // 5-8
    QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 0, 0), QColor(255, 0, 0), // 9-12
    QColor(0, 128, 0), QColor(0, 128, 0), QColor(0, 0, 255), QColor(255, 0, 0), // 13-16
};
inline constexpr int kSecondSegmentSlot = 16;

// The row of the course table read last, converted.
struct CourseRow {
    int xh = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

} // namespace course
