#pragma once

// Printing and export live in export/; the shell's callers know them by these
// names too.
#include "export/printout.h"
#include "export/viewprint.h"

namespace app {

using exporting::cardHtml;
using exporting::cards;
using exporting::exportPdf;
using exporting::markedFigure;
using exporting::Printout;
using exporting::printoutOf;
using exporting::prints;
using exporting::printView;
using exporting::render;
using exporting::writePdf;

} // namespace app
