#pragma once

#include "acupointsources.h"

#include <vector>

namespace tools {

// One point placed on an atlas figure: its centre in figure pixels.
struct Placement {
    QString name;
    int x = 0, y = 0;
    int line = 0;
};

// Reads a figure's placement file: `#` comments, the header "穴名<TAB>横座标<TAB>纵座标",
// then one point per line with its centre inside the figure. Raises SourceError
// on anything malformed or a name placed twice.
std::vector<Placement> readPlacements(const QString& file);

} // namespace tools
