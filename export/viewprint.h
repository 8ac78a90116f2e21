#pragma once

#include "export/printout.h"

class QWidget;

namespace exporting {

// Whether a window has something of its kind to print: the name query, the
// meridian pages, the atlas and the search.
bool prints(const QWidget* view);
// Whether a window's handouts can go with or without figures (all that print
// but the atlas, whose figure is what it shows).
bool choosesFigures(const QWidget* view);

// What a window prints, or an empty printout for one that prints nothing now.
// A point's card, or the search's results, with each point's figure and mark
// (as `--pdf` writes them) or as texts only; the atlas its figure on show with
// its marks and the card of each point it names.
Printout printoutOf(QWidget* view, bool figures = true);

// Where a save dialog starts: the folder last saved to in this session, else
// ~/Documents when there is one, else the home folder.
QString saveFolder();
// The folder of `file` is where the next save dialog starts.
void rememberSaveFolder(const QString& file);
// "八会穴_图2.pdf" for the title "八会穴 图2": a file name without separators.
QString fileNameFor(const QString& title);

// The menu's "打印…" and "导出 PDF…": the system's print dialog, or a file
// dialog (nothing is written unless a file is chosen). With or without
// figures as the view's menu item "附人体图" says.
void printView(QWidget* view);
void exportPdf(QWidget* view);

} // namespace exporting
