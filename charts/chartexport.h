#pragma once

#include "charts/chartpainter.h"

#include <QSize>
#include <QString>

#include <optional>

class QPagedPaintDevice;
class QPainter;
class QTextStream;

namespace charts {

// A chart to take away: its figures, what it is about, how dots are named and
// the title above it.
struct ChartRequest {
    std::vector<int> figures;
    Focus focus;
    LabelMode labels = LabelMode::Name;
    QString title;
};

// The chart of figure n (1 … 25), or of page p's meridian: its figures in the
// order of the course, only its channel, only its points named.
ChartRequest figureChart(int figure, LabelMode labels);
ChartRequest meridianChart(int page, const records::PointIndex& index, LabelMode labels);
// What a user names on the command line: a figure by number or caption (8,
// 下肢前面部), a meridian by title or the letters of its codes (手太阴肺经, LU).
std::optional<ChartRequest> chartNamed(const QString& what, const records::PointIndex& index, LabelMode labels);

enum class ChartFormat { Pdf, Svg, Png };
// The format a file name asks for by its ending, or nothing.
std::optional<ChartFormat> formatOf(const QString& file);

// A paper size, or a size in pixels (at 96 per inch for PDF and SVG).
struct ChartSize {
    enum class Paper { A4, A3, Pixels };
    Paper paper = Paper::A4;
    QSize pixels;
};
// "A4", "A3" or "WxH" (each from 100 to 20000); nothing for anything else.
std::optional<ChartSize> sizeNamed(const QString& text);

// Draws a page: the title, the chart as large as it fits, and the legend of the
// channels drawn, on white, in `page` (device units, about 96 to the inch at
// the size of A4: a larger page draws everything larger).
void drawChartPage(QPainter& painter, const QRectF& page, ChartSources& sources, const ChartRequest& request);

// Writes the chart to `file` (a path as platform::writeFile takes it) whole or
// not at all, and only into a regular file: PDF and SVG as vector drawings with
// their names as text, PNG as pixels. Raises platform::Error naming the file
// and the reason, leaving no file behind, when it cannot be written.
void writeChart(ChartSources& sources, const ChartRequest& request, const QString& file, ChartFormat format,
                const ChartSize& size);

// Prints the chart on a printer or other paged device, one page.
void printChart(ChartSources& sources, const ChartRequest& request, QPagedPaintDevice& device);

// `mingzhen --chart 8 --out 图8.pdf [--labels name|code|both|none] [--size A4|A3|WxH]`:
// writes the chart to `file` (a relative name is taken from the directory the
// command was started in: platform::userPath). 0 when written; 1 with the
// reason on `err`, and no file, when the chart, labels, size or file are wrong.
int chartCommand(const QString& what, const QString& file, const QString& labels, const QString& size,
                 QTextStream& out, QTextStream& err);

} // namespace charts
