#pragma once

#include <QString>

#include <vector>

namespace atlas {

// One line of scales.tsv: two points of figure n that lie `cun` apart by the
// body's proportional measure; the practice turns a miss into cun by it, the
// wall charts draw their rulers between the two.
struct ScaleLine {
    int figure = 0;
    QString from, to;
    double cun = 0;
};

// Reads scales.tsv in `directory`: a regular file within its size, as the
// manifest lists it; every line other than comments, blank lines and the head
// of the columns with its figure number (an integer), its two points and a
// number of cun that is a finite positive number. Raises platform::Error
// naming the file, the line and column, and what to do, at the first fault:
// a damaged table gives no scale at all, never some of it.
std::vector<ScaleLine> readScales(const QString& directory);

} // namespace atlas
