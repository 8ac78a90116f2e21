#include "picture.h"

#include "datafile.h"
#include "error.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

namespace platform {

namespace {

quint32 u32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}
qint32 s32(const uchar* p)
{
    return qFromLittleEndian<qint32>(p);
}
quint16 u16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}

// Whether an RLE8 or RLE4 pixel stream that starts at `offset` ends in its
// end-of-bitmap mark within the data: a stream cut short would leave the rest
// of the picture undefined.
bool rleComplete(const QByteArray& data, qint64 offset, bool rle4)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qint64 n = data.size();
    qint64 i = offset;
    while (i + 1 < n) {
        const uchar count = p[i], code = p[i + 1];
        i += 2;
        if (count > 0) continue;    // a run: one value repeated
        if (code == 1) return true; // end of bitmap
        if (code == 0) continue;    // end of line
        if (code == 2) {            // a jump: two more bytes
            i += 2;
            continue;
        }
        // Absolute mode: `code` pixels follow, padded to a 16-bit boundary.
        const qint64 bytes = rle4 ? (code + 1) / 2 : code;
        i += bytes + (bytes & 1);
    }
    return false;
}

// Whether a BMP file holds all the pixel data its headers promise. Uncompressed
// and bit-field layouts need height rows of their stride; RLE streams must end
// in their mark. Anything else is left to the decoder, which refuses it.
bool bmpComplete(const QByteArray& data)
{
    if (data.size() < 26 || !data.startsWith("BM")) return true; // the decoder says what is wrong
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const quint32 pixelOffset = u32(p + 10);
    const quint32 headerSize = u32(p + 14);
    qint64 width = 0, height = 0, bits = 0, compression = 0;
    if (headerSize == 12) { // the old core header
        width = u16(p + 18);
        height = u16(p + 20);
        bits = u16(p + 24);
    } else {
        if (data.size() < 34) return false;
        width = s32(p + 18);
        height = s32(p + 22);
        bits = u16(p + 28);
        compression = u32(p + 30);
    }
    if (width <= 0 || height == 0 || bits == 0 || pixelOffset > quint32(data.size())) return false;
    switch (compression) {
    case 0: // BI_RGB
    case 3: // BI_BITFIELDS
    case 6: // BI_ALPHABITFIELDS
    {
        const qint64 stride = ((width * bits + 31) / 32) * 4;
        return qint64(pixelOffset) + stride * qAbs(height) <= data.size();
    }
    case 1: // BI_RLE8
    case 2: // BI_RLE4
        return rleComplete(data, pixelOffset, compression == 2);
    default:
        return true;
    }
}

} // namespace

QImage readPicture(const QString& file, QSize expected)
{
    const QByteArray data = readDataFile(file, kPictureCap, QStringLiteral("图像文件"));
    auto broken = [&](const QString& why) {
        return Error(QStringLiteral("图像文件“%1”已损坏或不是位图：%2").arg(file, why));
    };
    if (!bmpComplete(data)) throw broken(QStringLiteral("像素数据不完整"));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // Windows bitmaps only: no other decoder sees the file.
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    QImage image;
    if (!reader.read(&image) || image.isNull()) throw broken(QStringLiteral("无法解码"));
    if (expected.isValid() && image.size() != expected)
        throw broken(QStringLiteral("尺寸为 %1 × %2，应为 %3 × %4")
                         .arg(image.width())
                         .arg(image.height())
                         .arg(expected.width())
                         .arg(expected.height()));
    // QPainter cannot draw on indexed images; marks and strokes need true colour.
    return image.convertToFormat(QImage::Format_RGB32);
}

Picture::Picture(QWidget* parent) : QWidget(parent) {}

void Picture::loadFromFile(const QString& file, QSize expected)
{
    setImage(readPicture(file, expected));
}

void Picture::setImage(const QImage& image)
{
    image_ = image.convertToFormat(QImage::Format_RGB32);
    update();
}

void Picture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void Canvas::setPen(const QColor& colour, int width)
{
    pen_ = colour;
    penWidth_ = width;
}

void Canvas::setBrush(const QColor& colour)
{
    brush_ = colour;
}

void Canvas::moveTo(int x, int y)
{
    position_ = QPoint(x, y);
}

void Canvas::lineTo(int x, int y)
{
    if (!picture_.image_.isNull()) {
        QPainter painter(&picture_.image_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(pen_, penWidth_));
        painter.drawLine(position_, QPoint(x, y));
        picture_.update();
    }
    position_ = QPoint(x, y);
}

void drawEllipse(QImage& image, int x1, int y1, int x2, int y2, const QColor& pen, int penWidth,
                 const QColor& brush)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(pen, penWidth));
    painter.setBrush(brush);
    // With a 1-pixel pen QPainter's outline covers one pixel more to the right and
    // bottom than its rectangle, so the rectangle is one smaller.
    painter.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void Canvas::ellipse(int x1, int y1, int x2, int y2)
{
    if (picture_.image_.isNull()) return;
    drawEllipse(picture_.image_, x1, y1, x2, y2, pen_, penWidth_, brush_);
    picture_.update();
}

} // namespace platform
