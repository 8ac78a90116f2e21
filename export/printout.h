#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QPagedPaintDevice;
class QTextDocument;

namespace exporting {

// What is printed or written to PDF: an HTML page with the pictures it names
// ("mz:figure1" …), laid out on A4 so that no card, field or picture is split
// and no heading stands alone at a page foot (see keepTogether).
struct Printout {
    QString title; // the job's name, and the file name offered
    QString html;
    std::vector<std::pair<QString, QImage>> images;
    bool empty() const { return html.isEmpty(); }
};

// A point's card: its name, pinyin and code as a heading, then all six fields
// in full, one paragraph each (a name, the code or full pinyin of one point,
// or a name in traditional characters). Empty for no point.
QString cardHtml(const QString& name);
// Figure n with these centres (figure pixels) marked red, from the figure's
// detailed source where there is one; for print.
QImage markedFigure(int figure, const std::vector<QPoint>& centres);
// "图6 上肢外侧部", as shown.
QString figureCaption(int figure);
// Figure n as HTML: the picture named `key` at the figure's size on screen,
// whatever its detail, and its caption below.
QString figureHtml(const QString& key, int figure);

// Raises platform::Error naming the points that do not exist, and what to do.
void checkNames(const QStringList& names);

// One card per point; with figures, each point on a page of its own with its
// figure and its marks. Raises platform::Error naming the points that do not
// exist.
Printout cards(const QStringList& names, bool figures = true);

// The page's margins, in millimetres, on every device.
inline constexpr double kMarginMm = 15;

// Lays the printout out on `device` (A4 unless the device says otherwise),
// inside the device's margins.
void render(const Printout& printout, QPagedPaintDevice& device);
// Writes the printout as a PDF to `file`, whole or not at all, and only as a
// regular file (platform::writeFile): raises platform::Error, leaving no file
// behind, when it cannot be written.
void writePdf(const Printout& printout, const QString& file);
// `--pdf`: the cards of `names` (as cards() makes them, with figures) written
// as writePdf does, each point made and drawn in turn, so that memory does
// not grow with their number. Raises platform::Error naming unknown points
// before anything is written.
void writeCardsPdf(const QStringList& names, const QString& file);

// Moves page breaks of a paginated document (one with a page size) to lie
// between its blocks: a heading and what follows it up to the next heading
// (a card) stay on one page where they fit on one; else the page breaks
// between fields, never inside one, and a heading or a picture goes with the
// block after it. What is taller than a page is broken where it must.
void keepTogether(QTextDocument& doc);

} // namespace exporting
