#include "export/printout.h"

#include "atlas/figures.h"
#include "atlas/searchmarks.h"
#include "platform/datadir.h"
#include "platform/error.h"
#include "platform/form.h"
#include "platform/output.h"
#include "platform/picture.h"
#include "platform/script.h"
#include "platform/text.h"
#include "records/columns.h"
#include "records/pointindex.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <cmath>

namespace exporting {

using platform::shown;
using records::Column;

namespace {

const records::PointIndex::Point* pointNamed(const QString& typed)
{
    const auto index = records::PointIndex::required(); // names the file and what is wrong
    if (const auto* p = index->find(typed)) return p;
    if (const auto t = records::resolveTyped(typed))
        if (const auto* p = index->find(t->name)) return p;
    return nullptr;
}

// The figure's detailed source, or its picture as the atlas reads it.
QImage figureImage(int figure, int* scale)
{
    const QString file =
        QDir(platform::dataDirectory())
            .filePath(platform::toQString(atlas::kAtlasFigureTable[size_t(figure - 1)].file));
    const QSize size(atlas::kFigureWidth, atlas::kFigureHeight);
    // A detailed source that is there and unsound is said, not printed around.
    QImage detail = platform::readPictureDetail(file, size, platform::IfUnsound::Raise);
    *scale = detail.isNull() ? 1 : platform::Picture::kDetail;
    return detail.isNull() ? platform::readPicture(file, size) : detail;
}

} // namespace

QString cardHtml(const QString& name)
{
    const auto* p = pointNamed(name);
    if (!p) return {};
    auto as = [](const QString& s) { return shown(s).toHtmlEscaped(); };
    // Paragraphs, not a table: the pages break between fields.
    QString html = QStringLiteral("<h2>%1　<span style='font-weight:normal'>%2　%3</span></h2>")
                       .arg(as(p->name()), records::PointIndex::joinedPinyin(p->pinyin()).toHtmlEscaped(),
                            p->code().toHtmlEscaped());
    for (Column c : {Column::Meridian, Column::Location, Column::Indications, Column::Technique,
                     Column::Category, Column::Notes})
        html += QStringLiteral("<p><b>%1</b>　%2</p>")
                    .arg(as(platform::toQString(records::columnName(c))),
                         as(records::PointIndex::cardText(p->text(c))));
    return html;
}

QString figureCaption(int figure)
{
    return shown(QStringLiteral("图%1 %2").arg(figure).arg(
        platform::toQString(atlas::kAtlasFigureTable[size_t(figure - 1)].caption)));
}

QString figureHtml(const QString& key, int figure)
{
    // At the figure's size on screen, whatever the detail of the picture.
    return QStringLiteral(
               "<p align='center'><img src='%1' width='%2' height='%3'></p><p align='center'>%4</p>")
        .arg(key)
        .arg(atlas::kFigureWidth)
        .arg(atlas::kFigureHeight)
        .arg(figureCaption(figure).toHtmlEscaped());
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
        painter.drawEllipse(QRectF((c.x() - 4.0) * scale, (c.y() - 4.0) * scale, 8 * scale, 8 * scale));
    return image;
}

void checkNames(const QStringList& names)
{
    QStringList unknown;
    for (const QString& typed : names)
        if (!pointNamed(typed))
            unknown << u'“' + typed + u'”' + (typed.isEmpty() ? QStringLiteral("（空的穴名）") : QString());
    if (!unknown.isEmpty())
        throw platform::Error(QStringLiteral("没有这些穴位：%1。请检查穴名，或用 mingzhen --search 查找。")
                                  .arg(unknown.join(u'、')));
}

Printout cards(const QStringList& names, bool figures)
{
    checkNames(names);
    Printout out;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const auto* p = pointNamed(names[i]);
        // With figures a point takes a page of its own.
        const bool newPage = figures && i > 0;
        out.html += QStringLiteral("<div%1>").arg(
            newPage ? QStringLiteral(" style='page-break-before: always'") : QString());
        out.html += cardHtml(p->name()) + QStringLiteral("</div>");
        const int figure = p->figure();
        const std::optional<QPoint> centre = p->centre();
        if (!figures || figure < 1 || figure > int(atlas::kAtlasFigureTable.size()) || !centre) continue;
        std::vector<QPoint> centres{*centre};
        for (std::u16string_view n : atlas::kSearchMarkNames)
            if (platform::toQString(n) == p->name())
                for (const atlas::FixedMark& m : atlas::kFixedMarkTable)
                    if (m.figure == figure && m.name == n) centres.emplace_back(m.x, m.y);
        const QImage image = markedFigure(figure, centres);
        const QString key = QStringLiteral("mz:card%1").arg(i);
        out.html += figureHtml(key, figure);
        out.images.emplace_back(key, image);
    }
    out.title = names.size() == 1 ? shown(pointNamed(names[0])->name()) : shown(QStringLiteral("穴位卡片"));
    return out;
}

namespace {

// A paragraph or a frame (a table) of the document's top level.
struct Item {
    QTextBlock block;
    QTextFrame* frame = nullptr;
    bool heading = false;      // a card's head: a group runs from it to the next
    bool keepWithNext = false; // a heading, a picture or an empty line
    bool forced = false;       // the document itself breaks the page before it
};

bool breaksBefore(const QTextFormat& f)
{
    return f.toFrameFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
}

bool onlyPictures(const QTextBlock& block)
{
    bool any = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.charFormat().isImageFormat()) return false;
        any = true;
    }
    return any;
}

std::vector<Item> itemsOf(QTextDocument& doc)
{
    std::vector<Item> out;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        Item item;
        if (QTextFrame* f = it.currentFrame()) {
            item.frame = f;
            item.forced = breaksBefore(f->frameFormat());
        } else {
            item.block = it.currentBlock();
            const QTextBlockFormat format = item.block.blockFormat();
            item.heading = format.headingLevel() > 0;
            item.keepWithNext = item.heading || item.block.text().isEmpty() || onlyPictures(item.block);
            item.forced = format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        }
        out.push_back(item);
    }
    return out;
}

class Pages {
public:
    explicit Pages(QTextDocument& doc) : doc_(doc), items_(itemsOf(doc)), height_(doc.pageSize().height()) {}

    size_t size() const { return items_.size(); }
    const Item& operator[](size_t i) const { return items_[i]; }

    // Whether items [from, to) lie on one page, a page break put before `from`
    // if that makes them; if it does not, the break is taken out again.
    bool keep(size_t from, size_t to)
    {
        if (!crosses(from, to)) return true;
        if (atPageTop(from)) return false;
        setBreak(from, true);
        if (!crosses(from, to)) return true;
        setBreak(from, false);
        return false;
    }

private:
    // Where an item's ink begins and ends: a paragraph's first and last line.
    std::pair<qreal, qreal> extent(size_t i) const
    {
        doc_.pageCount(); // laid out to the end
        const Item& item = items_[i];
        QAbstractTextDocumentLayout* layout = doc_.documentLayout();
        if (item.frame) {
            const QRectF r = layout->frameBoundingRect(item.frame);
            return {r.top(), r.bottom()};
        }
        const QTextLayout* lines = item.block.layout();
        const QRectF r = layout->blockBoundingRect(item.block);
        if (!lines || lines->lineCount() == 0) return {r.top(), r.bottom()};
        const qreal y = lines->position().y();
        const QTextLine last = lines->lineAt(lines->lineCount() - 1);
        return {y + lines->lineAt(0).y(), y + last.y() + last.height()};
    }
    int pageOf(qreal y) const { return int(std::floor(y / height_)); }
    bool crosses(size_t from, size_t to) const
    {
        return pageOf(extent(from).first + 0.5) != pageOf(extent(to - 1).second - 0.5);
    }
    bool atPageTop(size_t i) const
    {
        return i == 0 || pageOf(extent(i - 1).second - 0.5) < pageOf(extent(i).first + 0.5);
    }
    void setBreak(size_t i, bool on)
    {
        const auto policy = on ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto;
        Item& item = items_[i];
        if (item.frame) {
            QTextFrameFormat f = item.frame->frameFormat();
            f.setPageBreakPolicy(policy);
            item.frame->setFrameFormat(f);
        } else {
            QTextBlockFormat f = item.block.blockFormat();
            f.setPageBreakPolicy(policy);
            QTextCursor(item.block).setBlockFormat(f);
        }
    }

    QTextDocument& doc_;
    std::vector<Item> items_;
    qreal height_;
};

} // namespace

void keepTogether(QTextDocument& doc)
{
    const qreal height = doc.pageSize().height();
    if (!(height > 0) || height >= QWIDGETSIZE_MAX) return;
    Pages pages(doc);
    const size_t n = pages.size();
    // What goes with item i: its group when it is a heading, else the blocks
    // it keeps with.
    auto chain = [&](size_t i) {
        size_t end = i + 1;
        while (end < n && pages[end - 1].keepWithNext && !pages[end].forced)
            ++end;
        return end;
    };
    for (size_t i = 0; i < n;) {
        if (pages[i].heading) {
            size_t end = i + 1;
            while (end < n && !pages[end].heading && !pages[end].forced)
                ++end;
            if (pages.keep(i, end)) {
                i = end;
                continue;
            }
        }
        // Taller than a page, or no group: piece by piece.
        const size_t end = chain(i);
        pages.keep(i, end);
        i = end;
    }
}

namespace {

// Lays the printout out on the device's pages and draws it with `painter`
// (active on the device), beginning on a new page unless it is the first thing drawn.
void drawPages(const Printout& printout, QPagedPaintDevice& device, QPainter& painter, bool first)
{
    QTextDocument doc;
    QFont font = platform::mixedFont(QApplication::font());
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    for (const auto& [name, image] : printout.images)
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    doc.setHtml(printout.html);
    // Laid out in the device's own pixels, on its pages within its margins.
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDocumentMargin(0);
    const QSizeF page(device.width(), device.height());
    doc.setPageSize(page);
    keepTogether(doc);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    for (int i = 0, pages = doc.pageCount(); i < pages; ++i) {
        if (i > 0 || !first) device.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        context.clip = QRectF(QPointF(0, i * page.height()), page);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

// A PDF on `device`, A4 with the page's margins, at 300 dots per inch.
void preparePdf(QPdfWriter& writer, const QString& title)
{
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("明针图录"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    writer.setResolution(300);
}

} // namespace

void render(const Printout& printout, QPagedPaintDevice& device)
{
    QPainter painter(&device);
    drawPages(printout, device, painter, true);
}

void writePdf(const Printout& printout, const QString& file)
{
    // Written whole, or the file is left as it was (a failed write leaves none).
    platform::writeFile(file, [&](QIODevice& out) {
        QPdfWriter writer(&out);
        preparePdf(writer, printout.title);
        render(printout, writer);
    });
}

void writeCardsPdf(const QStringList& names, const QString& file)
{
    checkNames(names);
    platform::writeFile(file, [&](QIODevice& out) {
        QPdfWriter writer(&out);
        preparePdf(writer, names.size() == 1 ? shown(pointNamed(names[0])->name())
                                             : shown(QStringLiteral("穴位卡片")));
        QPainter painter(&writer);
        // One point at a time, its figure made, drawn and let go: what is kept
        // does not grow with the number of points.
        for (qsizetype i = 0; i < names.size(); ++i)
            drawPages(cards({names[i]}), writer, painter, i == 0);
    });
}

} // namespace exporting
