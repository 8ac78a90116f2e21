#include "app/printout.h"

#include "atlas/atlasview.h"
#include "atlas/figures.h"
#include "atlas/searchmarks.h"
#include "conditions/conditionview.h"
#include "meridians/pageview.h"
#include "platform/datadir.h"
#include "platform/error.h"
#include "platform/errorreport.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "platform/script.h"
#include "platform/text.h"
#include "records/columns.h"
#include "records/nameview.h"
#include "records/pointindex.h"
#include "search/searchview.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextDocument>

namespace app {

using platform::shown;
using records::Column;

namespace {

QString escaped(const QString& s)
{
    return s.toHtmlEscaped();
}

const records::PointIndex::Point* pointNamed(const QString& typed)
{
    const auto index = records::PointIndex::shared();
    if (!index) throw platform::Error(QStringLiteral("穴位资料中没有拼音和代码，无法打印。"));
    if (const auto* p = index->find(typed)) return p;
    if (const auto t = records::resolveTyped(typed))
        if (const auto* p = index->find(t->name)) return p;
    return nullptr;
}

// "图6 上肢外侧部", as shown.
QString figureCaption(int figure)
{
    return shown(QStringLiteral("图%1 %2").arg(figure).arg(
        platform::toQString(atlas::kAtlasFigureTable[size_t(figure - 1)].caption)));
}

// The figure's detailed source, or its picture as the atlas reads it.
QImage figureImage(int figure, int* scale)
{
    const QString file = QDir(platform::dataDirectory())
                             .filePath(platform::toQString(atlas::kAtlasFigureTable[size_t(figure - 1)].file));
    const QSize size(atlas::kFigureWidth, atlas::kFigureHeight);
    QImage detail = platform::readPictureDetail(file, size);
    *scale = detail.isNull() ? 1 : platform::Picture::kDetail;
    return detail.isNull() ? platform::readPicture(file, size) : detail;
}

// The page's own picture, shown at the figure's size on paper.
QString imageHtml(const QString& name, const QImage& image, int scale, bool pageBreak)
{
    return QStringLiteral("<p align='center'%4><img src='%1' width='%2' height='%3'></p>")
        .arg(name)
        .arg(image.width() / scale)
        .arg(image.height() / scale)
        .arg(pageBreak ? QStringLiteral(" style='page-break-before: always'") : QString());
}

QString fileNameFor(const QString& title)
{
    QString safe = title;
    for (QChar& c : safe)
        if (c == u'/' || c == u'\\' || c.isSpace() || c.category() == QChar::Other_Control) c = u'_';
    return safe + QStringLiteral(".pdf");
}

} // namespace

QString cardHtml(const QString& name)
{
    const auto* p = pointNamed(name);
    return p ? records::PointIndex::cardHtml(*p, shown) : QString();
}

QImage markedFigure(int figure, const std::vector<QPoint>& centres)
{
    int scale = 1;
    QImage image = figureImage(figure, &scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    // The atlas's red disc: the square from (x - 4, y - 4) to (x + 4, y + 4).
    for (QPoint c : centres)
        painter.drawEllipse(QRectF((c.x() - 4) * scale, (c.y() - 4) * scale, 8 * scale, 8 * scale));
    return image;
}

Printout cards(const QStringList& names)
{
    Printout out;
    QStringList unknown;
    for (const QString& typed : names)
        if (!pointNamed(typed)) unknown << typed;
    if (!unknown.isEmpty()) throw platform::Error(QStringLiteral("没有这些穴位：%1").arg(unknown.join(u'、')));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto* p = pointNamed(names[i]);
        out.html += QStringLiteral("<div%1>").arg(i > 0 ? QStringLiteral(" style='page-break-before: always'")
                                                         : QString());
        out.html += cardHtml(p->name()) + QStringLiteral("</div>");
        const int figure = p->figure();
        const std::optional<QPoint> centre = p->centre();
        if (figure < 1 || figure > int(atlas::kAtlasFigureTable.size()) || !centre) continue;
        std::vector<QPoint> centres{*centre};
        for (std::u16string_view n : atlas::kSearchMarkNames)
            if (platform::toQString(n) == p->name())
                for (const atlas::FixedMark& m : atlas::kFixedMarkTable)
                    if (m.figure == figure && m.name == n) centres.emplace_back(m.x, m.y);
        const QImage image = markedFigure(figure, centres);
        const int scale = image.width() / atlas::kFigureWidth;
        const QString key = QStringLiteral("mz:card%1").arg(i);
        out.html += imageHtml(key, image, scale, false);
        out.html += QStringLiteral("<p align='center'>%1</p>")
                        .arg(escaped(figureCaption(figure)));
        out.images.emplace_back(key, image);
    }
    out.title = names.size() == 1 ? shown(pointNamed(names[0])->name()) : shown(QStringLiteral("穴位卡片"));
    return out;
}

bool prints(const QWidget* view)
{
    return qobject_cast<const records::TForm2*>(view) ||
           qobject_cast<const meridians::MeridianPageView*>(view) ||
           qobject_cast<const atlas::TForm18*>(view) || qobject_cast<const search::SearchView*>(view) ||
           qobject_cast<const conditions::ConditionView*>(view);
}

Printout printoutOf(QWidget* view)
{
    Printout out;
    if (auto* query = qobject_cast<records::TForm2*>(view)) {
        const QString name = query->panel().shownPoint();
        if (!name.isEmpty()) {
            out.title = shown(name);
            out.html = cardHtml(name);
        }
    } else if (auto* page = qobject_cast<meridians::MeridianPageView*>(view)) {
        const QString name = page->panel().shownPoint();
        if (!name.isEmpty()) {
            out.title = shown(name);
            out.html = cardHtml(name);
        }
    } else if (auto* atlasView = qobject_cast<atlas::TForm18*>(view)) {
        const int figure = atlasView->CurrentFigure;
        if (figure >= 1 && figure <= int(atlas::kAtlasFigureTable.size())) {
            // The figure on show with its marks, from the detailed copy.
            const QImage& detail = atlasView->Image1->detail();
            const QImage image = detail.isNull() ? atlasView->Image1->image() : detail;
            const int scale = detail.isNull() ? 1 : platform::Picture::kDetail;
            const QString caption = figureCaption(figure);
            out.title = caption;
            out.html = QStringLiteral("<h2 align='center'>%1</h2>").arg(escaped(caption)) +
                       imageHtml(QStringLiteral("mz:figure"), image, scale, false);
            out.images.emplace_back(QStringLiteral("mz:figure"), image);
            const QString name = atlasView->panel().shownPoint();
            if (!name.isEmpty()) {
                out.title = shown(name) + u' ' + caption;
                out.html += cardHtml(name);
            }
        }
    } else if (auto* treatment = qobject_cast<conditions::ConditionView*>(view)) {
        // The treatment shown, as a one-page handout.
        out.title = treatment->handoutTitle();
        out.html = treatment->handoutHtml();
    } else if (auto* search = qobject_cast<search::SearchView*>(view)) {
        const search::Result& result = search->currentResult();
        if (!result.hits.empty()) {
            out.title = shown(QStringLiteral("检索 %1").arg(search->query()->text()));
            out.html = QStringLiteral("<h1>%1</h1><p>%2</p>")
                           .arg(escaped(shown(QStringLiteral("穴位检索：%1").arg(search->query()->text()))),
                                escaped(shown(QStringLiteral("共%1个穴位").arg(result.hits.size()))));
            for (const search::Hit& hit : result.hits)
                out.html += cardHtml(hit.point->name());
        }
    }
    return out;
}

void render(const Printout& printout, QPagedPaintDevice& device)
{
    QTextDocument doc;
    QFont font = platform::mixedFont(QApplication::font());
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    for (const auto& [name, image] : printout.images)
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    doc.setHtml(printout.html);
    doc.print(&device);
}

void writePdf(const Printout& printout, const QString& file)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw platform::Error(QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(file), out.errorString()));
    {
        QPdfWriter writer(&out);
        writer.setTitle(printout.title);
        writer.setCreator(QStringLiteral("明针图录"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        render(printout, writer);
    }
    // Written whole, or the file is left as it was (a failed write leaves none).
    if (out.error() != QFileDevice::NoError || !out.commit())
        throw platform::Error(QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(file), out.errorString()));
}

void printView(QWidget* view)
{
    const Printout printout = printoutOf(view);
    if (printout.empty()) {
        platform::reportError(shown(QStringLiteral("没有可打印的内容：请先显示一个穴位。")));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // A4 unless the printer has a paper size of its own.
    if (QPrinterInfo::defaultPrinter().isNull()) printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(printout.title);
    QPrintDialog dialog(&printer, view);
    dialog.setWindowTitle(shown(QStringLiteral("打印")));
    if (dialog.exec() != QDialog::Accepted) return;
    render(printout, printer);
}

void exportPdf(QWidget* view)
{
    const Printout printout = printoutOf(view);
    if (printout.empty()) {
        platform::reportError(shown(QStringLiteral("没有可导出的内容：请先显示一个穴位。")));
        return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString file = QFileDialog::getSaveFileName(view, shown(QStringLiteral("导出 PDF")),
                                                      QDir(folder).filePath(fileNameFor(printout.title)),
                                                      shown(QStringLiteral("PDF 文件 (*.pdf)")));
    if (file.isEmpty()) return; // nothing chosen, nothing written
    writePdf(printout, file);
}

} // namespace app
