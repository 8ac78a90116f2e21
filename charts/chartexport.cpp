#include "chartexport.h"

#include "atlas/figures.h"
#include "meridians/catalogue.h"
#include "platform/datadir.h"
#include "platform/error.h"
#include "platform/output.h"
#include "platform/script.h"
#include "platform/text.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QTextStream>

#include <cmath>

namespace charts {

namespace {

// Page sizes at 96 units to the inch, portrait.
constexpr QSizeF kA4(794, 1123);
constexpr QSizeF kA3(1123, 1587);
// Pixels of a paper-sized PNG: 150 to the inch.
constexpr double kPngScale = 150.0 / 96.0;
constexpr int kMargin = 30;

QFont pixelFont(int pixels, bool bold = false)
{
    QFont f = labelFont(pixels);
    f.setBold(bold);
    return f;
}

QString figureTitle(int figure)
{
    return QStringLiteral("图%1 %2").arg(figure).arg(
        platform::toQString(atlas::kAtlasFigureTable[size_t(figure - 1)].caption));
}

constexpr const char* kPageLetters[] = {"LU", "LI", "ST", "SP", "HT", "SI", "BL", "KI",
                                        "PC", "TE", "GB", "LR", "GV", "CV", "EX"};
static_assert(std::size(kPageLetters) == meridians::kMeridianCatalogue.size());

// The pages whose channels a scene draws, in catalogue order.
std::vector<int> pagesDrawn(const Scene& scene)
{
    std::vector<bool> drawn(kChannelPages, false);
    for (const Scene::Channel& c : scene.channels)
        if (!c.faded) drawn[size_t(c.page)] = true;
    std::vector<int> out;
    for (int p = 0; p < kChannelPages; ++p)
        if (drawn[size_t(p)]) out.push_back(p);
    return out;
}

} // namespace

ChartRequest figureChart(int figure, LabelMode labels)
{
    ChartRequest r;
    r.figures = {figure};
    r.labels = labels;
    r.title = figureTitle(figure);
    return r;
}

ChartRequest meridianChart(int page, const records::PointIndex& index, LabelMode labels)
{
    ChartRequest r;
    r.figures = figuresOfPage(page, index);
    r.labels = labels;
    r.focus.all = false;
    r.focus.page = page;
    for (std::u16string_view n : meridians::kMeridianCatalogue[size_t(page)].names)
        r.focus.names.insert(platform::toQString(n));
    r.title = platform::toQString(meridians::kMeridianCatalogue[size_t(page)].title);
    return r;
}

std::optional<ChartRequest> chartNamed(const QString& typed, const records::PointIndex& index, LabelMode labels)
{
    // In any script: compared folded (platform::folded).
    const QString what = platform::folded(typed.trimmed());
    bool number = false;
    const int n = what.toInt(&number);
    if (number) {
        if (n >= 1 && n <= int(atlas::kAtlasFigureTable.size())) return figureChart(n, labels);
        return std::nullopt;
    }
    for (const atlas::AtlasFigure& f : atlas::kAtlasFigureTable)
        if (what == platform::folded(platform::toQString(f.caption))) return figureChart(f.number, labels);
    int page = -1, endings = 0;
    for (size_t p = 0; p < meridians::kMeridianCatalogue.size(); ++p) {
        const QString title = platform::folded(platform::toQString(meridians::kMeridianCatalogue[p].title));
        if (what == title || what.compare(QLatin1String(kPageLetters[p]), Qt::CaseInsensitive) == 0) {
            page = int(p);
            endings = 1;
            break;
        }
        // 肺经, 胆经: the one title that ends so.
        if (what.size() >= 2 && title.endsWith(what)) {
            page = int(p);
            ++endings;
        }
    }
    if (page < 0 || endings != 1) return std::nullopt;
    ChartRequest r = meridianChart(page, index, labels);
    if (r.figures.empty()) return std::nullopt;
    return r;
}

std::optional<ChartFormat> formatOf(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == u"pdf") return ChartFormat::Pdf;
    if (suffix == u"svg") return ChartFormat::Svg;
    if (suffix == u"png") return ChartFormat::Png;
    return std::nullopt;
}

std::optional<ChartSize> sizeNamed(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) return ChartSize{ChartSize::Paper::A4, {}};
    if (t.compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0) return ChartSize{ChartSize::Paper::A3, {}};
    static const QRegularExpression pixels(QStringLiteral("^([0-9]{1,5})[xX×]([0-9]{1,5})$"));
    const auto m = pixels.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
    if (w < 100 || h < 100 || w > 20000 || h > 20000) return std::nullopt;
    return ChartSize{ChartSize::Paper::Pixels, QSize(w, h)};
}

namespace {

struct Page {
    QRectF title, chart, legend;
};

Page pageLayout(QSizeF design, int legendRows)
{
    const double titleHeight = 34, legendHeight = legendRows * 18 + 6;
    Page p;
    p.title = QRectF(kMargin, kMargin - 8, design.width() - 2 * kMargin, titleHeight);
    p.legend = QRectF(kMargin, design.height() - kMargin - legendHeight, design.width() - 2 * kMargin, legendHeight);
    p.chart = QRectF(kMargin, p.title.bottom() + 4, design.width() - 2 * kMargin,
                     p.legend.top() - p.title.bottom() - 8);
    return p;
}

Scene sceneFor(ChartSources& sources, const ChartRequest& request, QSizeF room)
{
    SceneOptions o;
    o.viewport = room;
    o.labels = request.labels;
    o.font = pixelFont(11);
    return buildScene(sources.panels(request.figures), request.focus, o);
}

// The legend's entries, each a swatch and a title, laid into rows.
std::vector<std::vector<int>> legendRows(const std::vector<int>& pages, double width)
{
    const QFontMetricsF m(pixelFont(11));
    std::vector<std::vector<int>> rows(1);
    double x = 0;
    for (int p : pages) {
        const double w = 30 + m.horizontalAdvance(platform::shown(
                                  platform::toQString(meridians::kMeridianCatalogue[size_t(p)].title))) + 16;
        if (x + w > width && !rows.back().empty()) {
            rows.emplace_back();
            x = 0;
        }
        rows.back().push_back(p);
        x += w;
    }
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

void drawPage(QPainter& painter, QSizeF design, ChartSources& sources, const ChartRequest& request)
{
    // The legend needs the scene and the scene its room: a first scene tells
    // which channels are drawn.
    const Scene probe = sceneFor(sources, request, pageLayout(design, 1).chart.size());
    const auto rows = legendRows(pagesDrawn(probe), design.width() - 2 * kMargin);
    const Page page = pageLayout(design, int(rows.size()));
    const Scene scene = rows.size() <= 1 ? probe : sceneFor(sources, request, page.chart.size());

    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), design), Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(pixelFont(22, true));
    painter.drawText(page.title, Qt::AlignHCenter | Qt::AlignVCenter, platform::shown(request.title));

    // The chart as large as it fits, names that went beyond the margins
    // included.
    const QRectF b = scene.bounds;
    const double k = std::min({1.0, page.chart.width() / b.width(), page.chart.height() / b.height()});
    painter.save();
    painter.translate(page.chart.center());
    painter.scale(k, k);
    painter.translate(-b.center());
    ChartStyle paper;
    paper.ground = Qt::white;
    paper.text = Qt::black;
    paintScene(painter, scene, sources, paper, b);
    painter.restore();

    painter.setFont(pixelFont(11));
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF m(painter.font());
    double y = page.legend.top() + 4;
    for (const auto& row : rows) {
        double x = page.legend.left();
        for (int p : row) {
            const QString title = platform::shown(platform::toQString(meridians::kMeridianCatalogue[size_t(p)].title));
            painter.setPen(QPen(channelColour(p), 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(x, y + 8), QPointF(x + 24, y + 8));
            painter.setPen(Qt::black);
            painter.drawText(QRectF(x + 30, y, m.horizontalAdvance(title) + 2, 16), Qt::AlignLeft | Qt::AlignVCenter,
                             title);
            x += 30 + m.horizontalAdvance(title) + 16;
        }
        y += 18;
    }
    painter.restore();
}

// Portrait or landscape, whichever shows the figures larger.
QSizeF orientedFor(ChartSources& sources, const ChartRequest& request, QSizeF portrait)
{
    const QSizeF landscape = portrait.transposed();
    const Scene a = sceneFor(sources, request, pageLayout(portrait, 1).chart.size());
    const Scene b = sceneFor(sources, request, pageLayout(landscape, 1).chart.size());
    auto fit = [](const Scene& s, QSizeF page) {
        const QSizeF room = pageLayout(page, 1).chart.size();
        const double k = std::min({1.0, room.width() / s.bounds.width(), room.height() / s.bounds.height()});
        return s.panels.empty() ? 0.0 : s.panels.front().scale * k;
    };
    return fit(b, landscape) > fit(a, portrait) * 1.05 ? landscape : portrait;
}

} // namespace

void drawChartPage(QPainter& painter, const QRectF& target, ChartSources& sources, const ChartRequest& request)
{
    // Everything is laid out on a page of A4 proportions' short side.
    const double k = std::min(target.width(), target.height()) / kA4.width();
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(k, k);
    drawPage(painter, target.size() / k, sources, request);
    painter.restore();
}

void writeChart(ChartSources& sources, const ChartRequest& request, const QString& file, ChartFormat format,
                const ChartSize& size)
{
    if (request.figures.empty()) throw platform::Error(QStringLiteral("这幅挂图上没有图"));
    // The page in design units (96 to the inch), and the device's size in its
    // own units.
    QSizeF design;
    if (size.paper == ChartSize::Paper::Pixels) {
        design = QSizeF(size.pixels) * (kA4.width() / std::min(size.pixels.width(), size.pixels.height()));
    } else {
        design = orientedFor(sources, request, size.paper == ChartSize::Paper::A3 ? kA3 : kA4);
    }
    const QSizeF device = size.paper == ChartSize::Paper::Pixels ? QSizeF(size.pixels)
                          : format == ChartFormat::Png              ? design * kPngScale
                                                                    : design;
    const QSize devicePixels(int(std::lround(device.width())), int(std::lround(device.height())));

    auto paint = [&](QPainter& painter) {
        const double k = device.width() / design.width();
        painter.scale(k, k);
        drawPage(painter, design, sources, request);
    };
    // Whole or not at all, and only into a regular file: a failed write, a
    // full disk or a device at the target leaves nothing behind and says why.
    platform::writeFile(file, [&](QIODevice& out) {
        bool ok = true;
        switch (format) {
        case ChartFormat::Pdf: {
            QPdfWriter pdf(&out);
            pdf.setResolution(96);
            pdf.setTitle(platform::shown(request.title));
            pdf.setCreator(QStringLiteral("明针图录"));
            pdf.setPageSize(QPageSize(device * 0.75, QPageSize::Point, QString(), QPageSize::ExactMatch));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter;
            ok = painter.begin(&pdf);
            if (ok) {
                paint(painter);
                ok = painter.end();
            }
            break;
        }
        case ChartFormat::Svg: {
            QSvgGenerator svg;
            svg.setOutputDevice(&out);
            svg.setSize(devicePixels);
            svg.setViewBox(QRect(QPoint(0, 0), devicePixels));
            svg.setResolution(96);
            svg.setTitle(platform::shown(request.title));
            QPainter painter;
            ok = painter.begin(&svg);
            if (ok) {
                paint(painter);
                ok = painter.end();
            }
            break;
        }
        case ChartFormat::Png: {
            QImage image(devicePixels, QImage::Format_RGB32);
            if (image.isNull())
                throw platform::Error(
                    QStringLiteral("挂图太大，内存不够：%1").arg(QDir::toNativeSeparators(file)));
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                paint(painter);
            }
            ok = image.save(&out, "PNG");
            break;
        }
        }
        // A write that failed is named when the file is committed; anything
        // else that stops the drawing is named here.
        if (!ok)
            throw platform::Error(
                QStringLiteral("无法写入“%1”：画不出这幅挂图").arg(QDir::toNativeSeparators(file)));
    });
}

void printChart(ChartSources& sources, const ChartRequest& request, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device)) throw platform::Error(QStringLiteral("无法打印"));
    const QRectF page(QPointF(0, 0), QSizeF(device.width(), device.height()));
    drawChartPage(painter, page, sources, request);
    painter.end();
}

int chartCommand(const QString& what, const QString& file, const QString& labels, const QString& size,
                 QTextStream& out, QTextStream& err)
{
    const std::pair<const char*, LabelMode> modes[] = {
        {"name", LabelMode::Name}, {"code", LabelMode::Code}, {"both", LabelMode::NameAndCode}, {"none", LabelMode::None}};
    std::optional<LabelMode> mode;
    for (const auto& [word, m] : modes)
        if (labels.isEmpty() ? m == LabelMode::Name : labels == QLatin1String(word)) mode = m;
    if (!mode) {
        err << platform::shown(QStringLiteral("--labels 只能是 name、code、both 或 none，不是“%1”。\n"))
                   .arg(labels);
        return 1;
    }
    const std::optional<ChartSize> chartSize = size.isEmpty() ? ChartSize{} : sizeNamed(size);
    if (!chartSize) {
        err << platform::shown(
                   QStringLiteral(
                       "--size 应是 A4、A3 或“宽x高”像素（100～20000），如 2480x3508，不是“%1”。\n"))
                   .arg(size);
        return 1;
    }
    const std::optional<ChartFormat> format = formatOf(file);
    if (!format) {
        err << platform::shown(QStringLiteral("--out 的文件名应以 .pdf、.svg 或 .png 结尾：%1\n")).arg(file);
        return 1;
    }
    const auto index = records::PointIndex::shared();
    if (!index) {
        err << platform::shown(QStringLiteral("无法读取穴位资料（%1）。\n")).arg(platform::dataDirectory());
        return 1;
    }
    const std::optional<ChartRequest> request = chartNamed(what, *index, *mode);
    if (!request) {
        err << platform::shown(
                   QStringLiteral("没有这幅图或这条经脉：“%1”。图用序号 1～25 或图名（如 8、下肢前面部），"
                                  "经脉用经名或代码字母（如 手太阴肺经、LU）。\n"))
                   .arg(what);
        return 1;
    }
    // Where the user's path says, from the directory the command started in.
    const QString target = platform::userPath(file);
    try {
        ChartSources sources(index, platform::dataDirectory());
        writeChart(sources, *request, target, *format, *chartSize);
        // Written all the same, without the rulers.
        if (const QString& fault = sources.scalesFault(); !fault.isEmpty())
            err << platform::shown(QStringLiteral("挂图上没有画骨度尺。")) << platform::shown(fault) << u'\n';
    } catch (const platform::Error& e) {
        err << platform::shown(e.message()) << u'\n';
        return 1;
    }
    out << platform::shown(QStringLiteral("已写入 %1（%2）。\n"))
               .arg(QDir::toNativeSeparators(target), platform::shown(request->title));
    return 0;
}

} // namespace charts
