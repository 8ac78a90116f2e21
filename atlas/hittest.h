#pragma once

#include "atlas/figures.h"

#include <QPoint>
#include <QString>

#include <optional>
#include <span>

namespace atlas {

// What the hit test reads of each row of the acupoint table, in index order.
struct ScanRow {
    QString figure; // 图序 as text
    int x = 0, y = 0;
    QString error; // the conversion error of a centre that is not an integer, else empty
};

// Whether (X, Y) lies strictly inside the 8 x 8 square of the disc centred on
// (cx, cy): 3 pixels either way. In 64 bits, so no centre can overflow.
bool hits(int cx, int cy, int X, int Y);

// What lies under (X, Y) on figure `figure`: a fixed mark (tested first, so it
// wins over a row at the same place), else the first row in index order whose
// 图序 is the figure's number written in decimal and whose square holds the
// point. A row whose centre is not an integer raises its conversion error when
// the scan reaches it.
struct ScanHit {
    const FixedMark* mark = nullptr; // a fixed mark, or
    int row = -1;                    // the index of the row
    QPoint centre;
};
std::optional<ScanHit> scan(std::span<const ScanRow> rows, int figure, int X, int Y);

} // namespace atlas
