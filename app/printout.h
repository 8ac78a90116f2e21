#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;
class QWidget;

namespace app {

// What is printed or written to PDF: an HTML page, broken into pages where it
// asks, with the pictures it names ("mz:figure1" …).
struct Printout {
    QString title; // the job's name, and the file name offered
    QString html;
    std::vector<std::pair<QString, QImage>> images;
    bool empty() const { return html.isEmpty(); }
};

// A point's card: name, pinyin and code, then all six fields in full.
QString cardHtml(const QString& name);
// Figure n with these centres (figure pixels) marked red, from the figure's
// detailed source where there is one; for print.
QImage markedFigure(int figure, const std::vector<QPoint>& centres);
// One card per point, each with its figure and its marks (a page each);
// raises platform::Error naming a point that does not exist.
Printout cards(const QStringList& names);
// Whether a window has something of its kind to print: the name query, the
// meridian pages, the atlas, the search and the treatments of conditions.
bool prints(const QWidget* view);
// What a window prints, or an empty printout for one that prints nothing now.
Printout printoutOf(QWidget* view);

// Lays the printout out on `device` (A4 unless the device says otherwise).
void render(const Printout& printout, QPagedPaintDevice& device);
// Writes the printout as a PDF to `file`, whole or not at all: raises
// platform::Error, leaving no file behind, when it cannot be written.
void writePdf(const Printout& printout, const QString& file);

// The menu's "打印…" and "导出 PDF…": the system's print dialog, or a file
// dialog (nothing is written unless a file is chosen).
void printView(QWidget* view);
void exportPdf(QWidget* view);

} // namespace app
