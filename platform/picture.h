#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <optional>
#include <vector>

class QScrollBar;

namespace platform {

class Picture;

// Draws straight into the image a Picture shows, pixel-exact: antialiasing off,
// ellipses with their right and bottom edges excluded.
class Canvas {
public:
    explicit Canvas(Picture& picture) : picture_(picture) {}
    void setPen(const QColor& colour, int width = 1);
    void setBrush(const QColor& colour);
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    // The ellipse inscribed in the rectangle from (x1, y1) to (x2, y2), the right
    // and bottom edges excluded.
    void ellipse(int x1, int y1, int x2, int y2);

private:
    Picture& picture_;
    QColor pen_ = Qt::black;
    int penWidth_ = 1;
    QColor brush_ = Qt::white;
    QPoint position_;
};

// A picture control: shows its image unscaled from the top-left pixel, clipped to
// the control.
//
// Beside the image, whose pixels are what callers read and draw on, it may hold
// a detailed copy kDetail times as large: read from "<file>@3x.png" next to the
// bitmap, with every mark and stroke drawn on the image repeated on it, smooth.
// It is shown instead on screens of more than one device pixel per pixel and
// when zoomed. At a scale of 1 and no zoom the image is shown as it is.
class Picture : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent = nullptr);
    ~Picture() override;

    // Replaces the image with the bitmap in `file` (relative names open in the
    // working directory). Raises Error, leaving the image as it was, when the file
    // is missing or special, is not a bitmap, is cut short, or is not of the
    // `expected` size (when one is given). Another file than the one shown
    // returns the zoom to 100 %.
    void loadFromFile(const QString& file, QSize expected = {});
    void setImage(const QImage& image);
    // The image with its detailed copy, made by the caller (kDetail times the
    // image's size; any other is not used).
    void setImage(const QImage& image, const QImage& detail);
    const QImage& image() const { return image_; }
    Canvas& canvas() { return canvas_; }

    static constexpr int kDetail = 3;
    // The detailed copy with the marks drawn so far, made on first need; null
    // when the image came from no file or its detailed source is missing or
    // unsound (the image is then shown enlarged).
    const QImage& detail();

    // Zoom, for pictures that allow it: Ctrl + wheel, Ctrl + "=" / "-" / "0",
    // from 100 % to 400 %; the wheel, the scroll bars and a drag with the middle
    // button move the view. What lies under the pointer stays there.
    void setZoomable(bool on);
    static constexpr double kMinZoom = 1.0, kMaxZoom = 4.0;
    double zoom() const { return zoom_; }
    // Sets the zoom, keeping the image point under `anchor` (control pixels)
    // where it is; without one, the control's centre.
    void setZoom(double zoom, std::optional<QPointF> anchor = std::nullopt);
    void zoomIn();
    void zoomOut();
    void resetZoom();
    QPoint scrollOffset() const { return offset_; }
    void scrollTo(QPoint offset);
    // The image pixel under a control position, and back (the pixel's top left).
    QPoint toImage(QPointF at) const;
    QPointF toControl(QPoint pixel) const;

signals:
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class Canvas;
    // A mark or stroke, kept to be drawn on the detailed copy too.
    struct Stroke {
        bool ellipse;
        QRect rect; // the ellipse's box, or a line from topLeft to bottomRight
        QColor pen, brush;
        int penWidth;
    };
    void drawDetail(const Stroke& s);
    void ensureVisible(const QRect& pixels);
    QPoint maxOffset() const;
    void placeBars();
    QRect shownRect() const;
    bool showsDetail() const;

    QImage image_;
    Canvas canvas_{*this};
    QString file_; // where the image came from, for its detailed copy
    bool detailTried_ = false;
    QImage detail_;
    std::vector<Stroke> strokes_;
    bool zoomable_ = false;
    double zoom_ = 1.0;
    QPoint offset_;
    std::optional<QPoint> dragFrom_;
    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
};

// Draws into `image` the ellipse inscribed in the rectangle from (x1, y1) to
// (x2, y2), right and bottom edges excluded, outlined with `pen` and filled with
// `brush`, antialiasing off: (x - 4, y - 4, x + 4, y + 4) gives the 8-pixel disc
// of 52 pixels that marks a point.
void drawEllipse(QImage& image, int x1, int y1, int x2, int y2, const QColor& pen, int penWidth,
                 const QColor& brush);

// The detailed copy of a picture file: "<dir>/<stem>@3x.png", exactly
// Picture::kDetail times `size`; null when there is none or it is unsound
// (or differs from the manifest: the picture is then shown enlarged); with
// IfUnsound::Raise (print and PDF) an unsound one raises Error instead.
// Decoded copies are kept, as presses reload the picture each time.
enum class IfUnsound { Null, Raise };
QImage readPictureDetail(const QString& file, QSize size, IfUnsound unsound = IfUnsound::Null);

// A picture built into the program (a resource path), in true colour; null
// when there is none.
QImage readBuiltInPicture(const QString& resource);

// Reads a Windows bitmap file whole, or raises Error: a file that is not a
// regular file or is too large, a BMP whose pixel data is shorter than its
// headers promise (Qt would fill the rest with whatever memory held), one that
// does not decode, or one not of the `expected` size; then one that differs
// from the data folder's manifest (verifyDataFile).
QImage readPicture(const QString& file, QSize expected = {});

} // namespace platform
