// Renders one atlas figure: the line drawing from its SVG source, then a blue
// disc 8 pixels across at the centre of every point placed on it and of every
// fixed mark of that figure:
//   render-figure NUMBER DRAWING.svg PLACEMENTS.tsv OUTPUT.(bmp|png)|DIRECTORY [xK]
// Given a directory, it writes the figure's own bitmap file name there. BMP
// files are written with 24-bit pixels. With xK it draws the figure K times as
// large, the discs smooth, for high-density screens and zoom: given a
// directory, as "<figure's file stem>@Kx.png".
#include "atlas/figures.h"
#include "placements.h"
#include "platform/picture.h"
#include "platform/text.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5 && args.size() != 6) {
        std::fprintf(stderr, "usage: render-figure NUMBER DRAWING.svg PLACEMENTS.tsv OUTPUT.bmp|png [xK]\n");
        return 2;
    }
    const int scale = args.size() == 6 && args[5].startsWith(u'x') ? args[5].mid(1).toInt() : 1;
    if (args.size() == 6 && (scale < 2 || scale > 8)) {
        std::fprintf(stderr, "render-figure: the scale must be x2 to x8\n");
        return 2;
    }
    const int number = args[1].toInt();
    try {
        QSvgRenderer svg(args[2]);
        if (!svg.isValid()) throw tools::SourceError(args[2] + QStringLiteral(": not a valid SVG drawing"));
        if (svg.defaultSize() != QSize(atlas::kFigureWidth, atlas::kFigureHeight))
            throw tools::SourceError(args[2] + QStringLiteral(": must be %1 x %2 pixels")
                                                   .arg(atlas::kFigureWidth)
                                                   .arg(atlas::kFigureHeight));
        QImage image(atlas::kFigureWidth * scale, atlas::kFigureHeight * scale, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            svg.render(&painter); // the drawing fills the image, at whatever scale
        }
        struct Dot {
            QString name;
            int x, y;
        };
        std::vector<Dot> dots;
        for (const tools::Placement& p : tools::readPlacements(args[3]))
            dots.push_back({p.name, p.x, p.y});
        for (const atlas::FixedMark& m : atlas::kFixedMarkTable)
            if (m.figure == number)
                dots.push_back({platform::toQString(m.name) + QStringLiteral("（固定）"), m.x, m.y});
        // A point is hit within 3 pixels of its centre: two points closer than 7
        // pixels in both directions would share hits.
        for (size_t i = 0; i < dots.size(); ++i)
            for (size_t j = i + 1; j < dots.size(); ++j)
                if (std::abs(dots[i].x - dots[j].x) < 7 && std::abs(dots[i].y - dots[j].y) < 7)
                    throw tools::SourceError(QStringLiteral("%1: %2 (%3, %4) and %5 (%6, %7) overlap")
                                                 .arg(args[3], dots[i].name)
                                                 .arg(dots[i].x)
                                                 .arg(dots[i].y)
                                                 .arg(dots[j].name)
                                                 .arg(dots[j].x)
                                                 .arg(dots[j].y));
        const QColor blue(0, 0, 255);
        if (scale == 1) {
            for (const Dot& d : dots)
                platform::drawEllipse(image, d.x - 4, d.y - 4, d.x + 4, d.y + 4, blue, 1, blue);
        } else {
            // The disc of the 1x figure covers [x - 4, x + 4) both ways: at K
            // times, the same square, drawn smooth.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(blue);
            for (const Dot& d : dots)
                painter.drawEllipse(QRectF((d.x - 4) * scale, (d.y - 4) * scale, 8 * scale, 8 * scale));
        }
        QString output = args[4];
        if (QFileInfo(output).isDir()) {
            if (number < 1 || number > int(atlas::kAtlasFigureTable.size()))
                throw tools::SourceError(QStringLiteral("no figure %1").arg(number));
            QString file = platform::toQString(atlas::kAtlasFigureTable[size_t(number - 1)].file);
            if (scale > 1) file = QFileInfo(file).completeBaseName() + QStringLiteral("@%1x.png").arg(scale);
            output = QDir(output).filePath(file);
        }
        const bool bmp = output.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
        if (!(bmp ? image.convertToFormat(QImage::Format_RGB888) : image).save(output))
            throw tools::SourceError(output + QStringLiteral(": cannot write"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render-figure: %s\n", e.what());
        return 1;
    }
    return 0;
}
