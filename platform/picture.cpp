#include "picture.h"

#include "error.h"

#include <QFile>
#include <QPainter>
#include <QtEndian>

namespace platform {

namespace {

// The size a BMP file must at least have, from its headers; 0 when the headers
// are unreadable or describe a compressed or unusual layout we leave to Qt.
qint64 expectedBmpSize(const QByteArray& data)
{
    if (data.size() < 54 || !data.startsWith("BM")) return 0;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const quint32 pixelOffset = qFromLittleEndian<quint32>(p + 10);
    const qint32 width = qFromLittleEndian<qint32>(p + 18);
    const qint32 height = qFromLittleEndian<qint32>(p + 22);
    const quint16 bits = qFromLittleEndian<quint16>(p + 28);
    const quint32 compression = qFromLittleEndian<quint32>(p + 30);
    if (compression != 0 || width <= 0 || height == 0 || bits == 0) return 0;
    const qint64 stride = ((qint64(width) * bits + 31) / 32) * 4;
    return qint64(pixelOffset) + stride * qAbs(qint64(height));
}

} // namespace

QImage readPicture(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("无法打开图像文件“%1”").arg(file));
    const QByteArray data = f.readAll();
    const qint64 needed = expectedBmpSize(data);
    QImage image;
    if (needed == 0 || data.size() >= needed) image.loadFromData(data);
    if (image.isNull()) throw Error(QStringLiteral("图像文件“%1”已损坏或不是位图").arg(file));
    // QPainter cannot draw on indexed images; marks and strokes need true colour.
    return image.convertToFormat(QImage::Format_RGB32);
}

Picture::Picture(QWidget* parent) : QWidget(parent) {}

void Picture::loadFromFile(const QString& file)
{
    setImage(readPicture(file));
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
