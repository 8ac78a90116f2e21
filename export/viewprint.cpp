#include "export/viewprint.h"

#include "atlas/atlasview.h"
#include "conditions/conditionview.h"
#include "atlas/figures.h"
#include "meridians/pageview.h"
#include "platform/errorreport.h"
#include "platform/picture.h"
#include "platform/script.h"
#include "records/nameview.h"
#include "search/searchview.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace exporting {

using platform::shown;

namespace {

QString& lastFolder()
{
    static QString folder;
    return folder;
}

// The card of one point as the view names it.
Printout pointPrintout(const QString& name, bool figures)
{
    if (name.isEmpty()) return {};
    Printout out = cards({name}, figures);
    out.title = shown(name);
    return out;
}

bool figuresChosen(const QWidget* view)
{
    const auto* item = view->findChild<QAction*>(QStringLiteral("FiguresItem"));
    return !item || item->isChecked();
}

// Nothing to take away is no error: said, with an information icon.
void sayNothing(QWidget* view, const QString& text)
{
    QMessageBox box(QMessageBox::Information, shown(platform::applicationTitle()), shown(text), QMessageBox::Ok,
                    view);
    box.setObjectName(QStringLiteral("NothingToPrint"));
    box.exec();
}

} // namespace

bool prints(const QWidget* view)
{
    return qobject_cast<const records::TForm2*>(view) || qobject_cast<const meridians::MeridianPageView*>(view) ||
           qobject_cast<const atlas::TForm18*>(view) || qobject_cast<const search::SearchView*>(view) ||
           qobject_cast<const conditions::ConditionView*>(view);
}

bool choosesFigures(const QWidget* view)
{
    return prints(view) && !qobject_cast<const atlas::TForm18*>(view) &&
           !qobject_cast<const conditions::ConditionView*>(view);
}

Printout printoutOf(QWidget* view, bool figures)
{
    Printout out;
    if (auto* query = qobject_cast<records::TForm2*>(view)) {
        out = pointPrintout(query->panel().shownPoint(), figures);
    } else if (auto* page = qobject_cast<meridians::MeridianPageView*>(view)) {
        out = pointPrintout(page->panel().shownPoint(), figures);
    } else if (auto* atlasView = qobject_cast<atlas::TForm18*>(view)) {
        const int figure = atlasView->CurrentFigure;
        if (figure >= 1 && figure <= int(atlas::kAtlasFigureTable.size())) {
            // The figure on show with its marks, from the detailed copy, and
            // the cards of what the panel names.
            const QImage& detail = atlasView->Image1->detail();
            out.images.emplace_back(QStringLiteral("mz:figure"), detail.isNull() ? atlasView->Image1->image() : detail);
            out.html = figureHtml(QStringLiteral("mz:figure"), figure);
            const atlas::TForm18::Showing showing = atlasView->showing();
            const QString number = shown(QStringLiteral("图%1")).arg(figure);
            if (!showing.marked.isEmpty()) {
                out.title = shown(showing.markedAs.isEmpty() ? QStringLiteral("标出的穴位") : showing.markedAs) +
                            u' ' + number;
                out.html += cards(showing.marked, false).html;
            } else if (!showing.point.isEmpty()) {
                out.title = shown(showing.point) + u' ' + number;
                out.html += cardHtml(showing.point);
            } else {
                out.title = figureCaption(figure);
            }
        }
    } else if (auto* treatment = qobject_cast<conditions::ConditionView*>(view)) {
        // The treatment shown, as a one-page handout.
        out.title = treatment->handoutTitle();
        out.html = treatment->handoutHtml();
    } else if (auto* search = qobject_cast<search::SearchView*>(view)) {
        const search::Result& result = search->currentResult();
        if (!result.hits.empty()) {
            QStringList names;
            for (const search::Hit& hit : result.hits)
                names << hit.point->name();
            out = cards(names, figures);
            const QString typed = search->query()->text();
            out.title = shown(QStringLiteral("检索 %1")).arg(shown(typed));
            out.html = QStringLiteral("<h1>%1</h1><p>%2</p>")
                           .arg(shown(QStringLiteral("穴位检索：%1")).arg(shown(typed)).toHtmlEscaped(),
                                shown(QStringLiteral("共%1个穴位")).arg(result.hits.size()).toHtmlEscaped()) +
                       out.html;
        }
    }
    return out;
}

QString saveFolder()
{
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

void rememberSaveFolder(const QString& file)
{
    lastFolder() = QFileInfo(file).absolutePath();
}

QString fileNameFor(const QString& title)
{
    QString safe = title;
    for (QChar& c : safe)
        if (c == u'/' || c == u'\\' || c.isSpace() || c.category() == QChar::Other_Control) c = u'_';
    return safe + QStringLiteral(".pdf");
}

void printView(QWidget* view)
{
    const Printout printout = printoutOf(view, figuresChosen(view));
    if (printout.empty()) {
        sayNothing(view, QStringLiteral("没有可打印的内容：请先显示一个穴位。"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // A4 unless the printer has a paper size of its own.
    if (QPrinterInfo::defaultPrinter().isNull()) printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    printer.setDocName(printout.title);
    QPrintDialog dialog(&printer, view);
    dialog.setWindowTitle(shown(QStringLiteral("打印")));
    if (dialog.exec() != QDialog::Accepted) return;
    render(printout, printer);
}

void exportPdf(QWidget* view)
{
    const Printout printout = printoutOf(view, figuresChosen(view));
    if (printout.empty()) {
        sayNothing(view, QStringLiteral("没有可导出的内容：请先显示一个穴位。"));
        return;
    }
    const QString file = QFileDialog::getSaveFileName(view, shown(QStringLiteral("导出 PDF")),
                                                      QDir(saveFolder()).filePath(fileNameFor(printout.title)),
                                                      shown(QStringLiteral("PDF 文件 (*.pdf)")));
    if (file.isEmpty()) return; // nothing chosen, nothing written
    rememberSaveFolder(file);
    writePdf(printout, file);
}

} // namespace exporting
