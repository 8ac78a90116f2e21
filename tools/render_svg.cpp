// Renders an SVG drawing to a picture file at the drawing's own size, K times
// that size (xK: the sources for high-density screens, "name@Kx.png"), or
// square at SIZE pixels with a transparent ground (icons):
//   render-svg INPUT.svg OUTPUT.(png|bmp) [SIZE|xK]
// BMP files are written with 24-bit pixels.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 && args.size() != 4) {
        std::fprintf(stderr, "usage: render-svg INPUT.svg OUTPUT.png|bmp [SIZE|xK]\n");
        return 2;
    }
    const bool scaled = args.size() == 4 && args[3].startsWith(u'x');
    const int scale = scaled ? args[3].mid(1).toInt() : 1;
    const int size = args.size() == 4 && !scaled ? args[3].toInt() : 0;
    if (scale < 1 || scale > 8) {
        std::fprintf(stderr, "render-svg: the scale must be x1 to x8\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "render-svg: %s is not a valid SVG drawing\n", qPrintable(args[1]));
        return 1;
    }
    QImage image(size > 0 ? QSize(size, size) : svg.defaultSize() * scale,
                 size > 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(size > 0 ? Qt::transparent : Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter); // the drawing fills the image, at whatever scale
    }
    const bool bmp = args[2].endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
    if (!(bmp ? image.convertToFormat(QImage::Format_RGB888) : image).save(args[2])) {
        std::fprintf(stderr, "render-svg: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
