#include "picture.h"

#include "datafile.h"
#include "error.h"
#include "manifest.h"

#include <QBuffer>
#include <QCache>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>
#include <QtEndian>

#include <cmath>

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

// The pictures the build writes (24 bits a pixel, uncompressed, the usual
// 40-byte header), straight into true colour: several times faster than the
// general decoder. A null image for anything else, which that decoder reads.
QImage decodePlainBmp(const QByteArray& data)
{
    if (data.size() < 54 || !data.startsWith("BM")) return {};
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    if (u32(p + 14) != 40 || u16(p + 26) != 1 || u16(p + 28) != 24 || u32(p + 30) != 0) return {};
    const qint64 width = s32(p + 18), height = s32(p + 22), rows = qAbs(height), offset = u32(p + 10);
    if (width <= 0 || width > 32767 || rows == 0 || rows > 32767) return {};
    const qint64 stride = (width * 3 + 3) & ~qint64(3);
    if (offset + stride * rows > data.size()) return {};
    QImage image(int(width), int(rows), QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (qint64 y = 0; y < rows; ++y) {
        const uchar* in = p + offset + stride * (height > 0 ? rows - 1 - y : y); // bottom-up unless negative
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        // Blue, green, red in the file are 0xRRGGBB read as a little-endian word.
        const qint64 whole =
            (in + width * 3 < p + data.size()) ? width : width - 1; // a word past the end: no
        for (qint64 x = 0; x < whole; ++x, in += 3)
            out[x] = 0xff000000u | (qFromLittleEndian<quint32>(in) & 0xffffffu);
        for (qint64 x = whole; x < width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    if (const qint32 x = s32(p + 38), y = s32(p + 42); x > 0 && y > 0) {
        image.setDotsPerMeterX(x);
        image.setDotsPerMeterY(y);
    }
    return image;
}

} // namespace

QImage readPicture(const QString& file, QSize expected)
{
    const QByteArray data = readDataFile(file, kPictureCap, QStringLiteral("图像文件"));
    auto broken = [&](const QString& why) {
        return dataFileError(QStringLiteral("图像文件"), file,
                             QStringLiteral("已损坏或不是位图（%1）").arg(why));
    };
    if (!bmpComplete(data)) throw broken(QStringLiteral("像素数据不完整"));
    QImage image = decodePlainBmp(data);
    if (image.isNull()) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        // Windows bitmaps only: no other decoder sees the file.
        QImageReader reader(&buffer, "bmp");
        reader.setDecideFormatFromContent(false);
        if (!reader.read(&image) || image.isNull()) throw broken(QStringLiteral("无法解码"));
    }
    if (expected.isValid() && image.size() != expected)
        throw broken(QStringLiteral("尺寸为 %1 × %2，应为 %3 × %4")
                         .arg(image.width())
                         .arg(image.height())
                         .arg(expected.width())
                         .arg(expected.height()));
    // A sound bitmap may still be the wrong one (another figure of the same
    // size copied over it): the manifest knows.
    verifyDataFile(file, QStringLiteral("图像文件"), &data);
    // QPainter cannot draw on indexed images; marks and strokes need true colour.
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage readBuiltInPicture(const QString& resource)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    const QImage plain = decodePlainBmp(data);
    return plain.isNull() ? QImage::fromData(data).convertToFormat(QImage::Format_RGB32) : plain;
}

QImage readPictureDetail(const QString& file, QSize size, IfUnsound unsound)
{
    const QFileInfo info(file);
    const QString path =
        info.dir().filePath(info.completeBaseName() + QStringLiteral("@%1x.png").arg(Picture::kDetail));
    const QFileInfo detailInfo(path);
    if (!detailInfo.exists()) return {};
    static QCache<QString, QImage> cache(64 << 10); // kilobytes
    const QString key = detailInfo.absoluteFilePath() + u'|' + QString::number(detailInfo.size()) + u'|' +
                        QString::number(detailInfo.lastModified().toMSecsSinceEpoch());
    if (const QImage* kept = cache.object(key)) return *kept;
    const QString what = QStringLiteral("图片");
    QImage image;
    try {
        QBuffer buffer;
        buffer.setData(readDataFile(path, kPictureCap, what));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.setDecideFormatFromContent(false);
        if (!reader.read(&image)) throw dataFileError(what, path, QStringLiteral("已损坏或不是 PNG 图片"));
        if (image.size() != size * Picture::kDetail)
            throw dataFileError(what, path,
                                QStringLiteral("尺寸为 %1 × %2，应为 %3 × %4")
                                    .arg(image.width())
                                    .arg(image.height())
                                    .arg(size.width() * Picture::kDetail)
                                    .arg(size.height() * Picture::kDetail));
        // Never the detail of another figure.
        verifyDataFile(path, what, &buffer.data());
    } catch (const Error&) {
        if (unsound == IfUnsound::Raise) throw;
        return {}; // the picture is shown enlarged instead
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    cache.insert(key, new QImage(image), int(image.sizeInBytes() >> 10));
    return image;
}

Picture::Picture(QWidget* parent) : QWidget(parent) {}

Picture::~Picture() = default;

void Picture::loadFromFile(const QString& file, QSize expected)
{
    QImage image = readPicture(file, expected);
    const bool other = file != file_;
    setImage(image);
    file_ = file;
    if (!other) return;
    resetZoom();
}

void Picture::setImage(const QImage& image)
{
    image_ = image.convertToFormat(QImage::Format_RGB32);
    file_.clear();
    detail_ = QImage();
    detailTried_ = false;
    strokes_.clear();
    placeBars();
    update();
}

void Picture::setImage(const QImage& image, const QImage& detail)
{
    setImage(image);
    detailTried_ = true;
    if (detail.size() == image_.size() * kDetail) detail_ = detail.convertToFormat(QImage::Format_RGB32);
}

const QImage& Picture::detail()
{
    if (!detailTried_ && !file_.isEmpty() && !image_.isNull()) {
        detailTried_ = true;
        detail_ = readPictureDetail(file_, image_.size());
        if (!detail_.isNull())
            for (const Stroke& s : strokes_)
                drawDetail(s);
    }
    return detail_;
}

void Picture::drawDetail(const Stroke& s)
{
    if (detail_.isNull()) return;
    constexpr double k = kDetail;
    QPainter painter(&detail_);
    painter.setRenderHint(QPainter::Antialiasing);
    if (s.ellipse) {
        // The 1x ellipse covers the pixels from (x1, y1) up to, not including,
        // (x2, y2): the same square, K times as large.
        const QRectF box(s.rect.left() * k, s.rect.top() * k, s.rect.width() * k, s.rect.height() * k);
        painter.setPen(Qt::NoPen);
        painter.setBrush(s.pen);
        painter.drawEllipse(box);
        if (s.brush != s.pen) {
            const double inset = s.penWidth * k;
            painter.setBrush(s.brush);
            painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
        }
    } else {
        // A line through the pixels' centres.
        painter.setPen(QPen(s.pen, s.penWidth * k, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF((s.rect.left() + 0.5) * k, (s.rect.top() + 0.5) * k),
                         QPointF((s.rect.right() + 0.5) * k, (s.rect.bottom() + 0.5) * k));
    }
}

bool Picture::showsDetail() const
{
    return zoom_ != 1.0 || devicePixelRatioF() > 1.0;
}

void Picture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!showsDetail() || image_.isNull()) {
        painter.drawImage(0, 0, image_);
        return;
    }
    const QRectF target(-offset_.x(), -offset_.y(), image_.width() * zoom_, image_.height() * zoom_);
    const QImage& sharp = detail();
    if (sharp.isNull()) {
        painter.drawImage(target, image_); // enlarged, its pixels kept square
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, sharp);
    }
}

void Picture::setZoomable(bool on)
{
    zoomable_ = on;
    if (!on) {
        resetZoom();
        return;
    }
    if (horizontal_) return;
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    vertical_ = new QScrollBar(Qt::Vertical, this);
    horizontal_->setObjectName(QStringLiteral("ZoomHorizontal"));
    vertical_->setObjectName(QStringLiteral("ZoomVertical"));
    connect(horizontal_, &QScrollBar::valueChanged, this,
            [this](int v) { scrollTo(QPoint(v, offset_.y())); });
    connect(vertical_, &QScrollBar::valueChanged, this, [this](int v) { scrollTo(QPoint(offset_.x(), v)); });
    auto key = [this](const QKeySequence& keys, void (Picture::*what)()) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, what);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), &Picture::zoomIn);
    key(QKeySequence(Qt::CTRL | Qt::Key_Plus), &Picture::zoomIn);
    key(QKeySequence(Qt::CTRL | Qt::Key_Minus), &Picture::zoomOut);
    key(QKeySequence(Qt::CTRL | Qt::Key_0), &Picture::resetZoom);
    placeBars();
}

void Picture::setZoom(double zoom, std::optional<QPointF> anchor)
{
    zoom = std::clamp(zoom, kMinZoom, zoomable_ ? kMaxZoom : kMinZoom);
    if (std::abs(zoom - zoom_) < 1e-9) return;
    const QPointF a = anchor.value_or(QPointF(width() / 2.0, height() / 2.0));
    const QPointF under = (a + offset_) / zoom_;
    zoom_ = zoom;
    const QPointF moved = under * zoom_ - a;
    offset_ = QPoint(int(std::lround(moved.x())), int(std::lround(moved.y())));
    placeBars();
    update();
    emit zoomChanged(zoom_);
}

namespace {

// Zooming by key keeps the point under the pointer where it is, when the
// pointer is on the picture; else the picture's centre.
std::optional<QPointF> pointerOn(const QWidget* w)
{
    const QPoint at = w->mapFromGlobal(QCursor::pos());
    if (w->rect().contains(at)) return QPointF(at);
    return std::nullopt;
}

} // namespace

void Picture::zoomIn()
{
    setZoom(zoom_ * 1.25, pointerOn(this));
}

void Picture::zoomOut()
{
    setZoom(zoom_ / 1.25, pointerOn(this));
}

void Picture::resetZoom()
{
    if (zoom_ == 1.0 && offset_.isNull()) return;
    zoom_ = 1.0;
    offset_ = QPoint();
    placeBars();
    update();
    emit zoomChanged(zoom_);
}

QPoint Picture::maxOffset() const
{
    // Zoomed, the image may scroll until its far edges meet the scroll bars.
    if (zoom_ <= 1.0 || !vertical_) return {};
    const int bar = vertical_->sizeHint().width();
    return QPoint(std::max(0, int(std::ceil(image_.width() * zoom_)) - width() + bar),
                  std::max(0, int(std::ceil(image_.height() * zoom_)) - height() + bar));
}

void Picture::scrollTo(QPoint offset)
{
    const QPoint most = maxOffset();
    const QPoint clamped(std::clamp(offset.x(), 0, most.x()), std::clamp(offset.y(), 0, most.y()));
    if (clamped == offset_) return;
    offset_ = clamped;
    placeBars();
    update();
}

QRect Picture::shownRect() const
{
    // A picture placed partly off its parent (the atlas's starts above the
    // client area) shows only the part inside it.
    QRect r = rect();
    if (const QWidget* parent = parentWidget()) r &= parent->rect().translated(-pos());
    return r.isEmpty() ? rect() : r;
}

void Picture::placeBars()
{
    if (!horizontal_) return;
    const bool zoomed = zoom_ > 1.0;
    const int bar = vertical_->sizeHint().width();
    const QPoint most = maxOffset();
    offset_ = QPoint(std::clamp(offset_.x(), 0, most.x()), std::clamp(offset_.y(), 0, most.y()));
    // The bars stand where they can be seen, whole.
    const QRect shown = shownRect();
    horizontal_->setGeometry(shown.left(), shown.bottom() + 1 - bar, shown.width() - bar, bar);
    vertical_->setGeometry(shown.right() + 1 - bar, shown.top(), bar, shown.height() - bar);
    const QSignalBlocker h(horizontal_), v(vertical_);
    horizontal_->setRange(0, most.x());
    horizontal_->setPageStep(width() - bar);
    horizontal_->setValue(offset_.x());
    vertical_->setRange(0, most.y());
    vertical_->setPageStep(height() - bar);
    vertical_->setValue(offset_.y());
    horizontal_->setVisible(zoomed);
    vertical_->setVisible(zoomed);
}

void Picture::ensureVisible(const QRect& pixels)
{
    if (zoom_ == 1.0) return;
    // A mark drawn out of view (a name search on a zoomed figure) is brought
    // to the middle; one in view (a press) leaves the view where it is.
    const QRectF onScreen(toControl(pixels.topLeft()),
                          QSizeF(pixels.width() * zoom_, pixels.height() * zoom_));
    const int bar = vertical_ ? vertical_->sizeHint().width() : 0;
    if (QRectF(0, 0, width() - bar, height() - bar).contains(onScreen)) return;
    const QPointF middle =
        QPointF(pixels.center()) * zoom_ - QPointF((width() - bar) / 2.0, (height() - bar) / 2.0);
    scrollTo(middle.toPoint());
}

void Picture::resizeEvent(QResizeEvent*)
{
    placeBars();
}

QPoint Picture::toImage(QPointF at) const
{
    if (zoom_ == 1.0 && offset_.isNull()) return at.toPoint();
    return QPoint(int(std::floor((at.x() + offset_.x()) / zoom_)),
                  int(std::floor((at.y() + offset_.y()) / zoom_)));
}

QPointF Picture::toControl(QPoint pixel) const
{
    return QPointF(pixel.x() * zoom_ - offset_.x(), pixel.y() * zoom_ - offset_.y());
}

void Picture::wheelEvent(QWheelEvent* event)
{
    if (!zoomable_) {
        QWidget::wheelEvent(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        if (delta.y() != 0) setZoom(zoom_ * std::pow(1.25, delta.y() / 120.0), event->position());
    } else if (zoom_ > 1.0) {
        const bool sideways = (event->modifiers() & Qt::ShiftModifier) || delta.x() != 0;
        const int step = (sideways && delta.x() == 0 ? delta.y() : (sideways ? delta.x() : delta.y())) / 3;
        scrollTo(sideways ? offset_ - QPoint(step, 0) : offset_ - QPoint(0, step));
    }
    event->accept();
}

void Picture::mousePressEvent(QMouseEvent* event)
{
    if (zoomable_ && zoom_ > 1.0 && event->button() == Qt::MiddleButton) {
        dragFrom_ = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Picture::mouseMoveEvent(QMouseEvent* event)
{
    if (dragFrom_) {
        const QPoint now = event->position().toPoint();
        scrollTo(offset_ - (now - *dragFrom_));
        dragFrom_ = now;
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void Picture::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragFrom_ && event->button() == Qt::MiddleButton) {
        dragFrom_.reset();
        unsetCursor();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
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
        const Picture::Stroke s{false, QRect(position_, QPoint(x, y)), pen_, brush_, penWidth_};
        picture_.strokes_.push_back(s);
        picture_.drawDetail(s);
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
    const Picture::Stroke s{true, QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), pen_, brush_, penWidth_};
    picture_.strokes_.push_back(s);
    picture_.drawDetail(s);
    picture_.ensureVisible(s.rect);
    picture_.update();
}

} // namespace platform
