#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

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
class Picture : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent = nullptr);

    // Replaces the image with the bitmap in `file` (relative names open in the
    // working directory). Raises Error, leaving the image as it was, when the file
    // is missing or special, is not a bitmap, is cut short, or is not of the
    // `expected` size (when one is given).
    void loadFromFile(const QString& file, QSize expected = {});
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    Canvas& canvas() { return canvas_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    friend class Canvas;
    QImage image_;
    Canvas canvas_{*this};
};

// Draws into `image` the ellipse inscribed in the rectangle from (x1, y1) to
// (x2, y2), right and bottom edges excluded, outlined with `pen` and filled with
// `brush`, antialiasing off: (x - 4, y - 4, x + 4, y + 4) gives the 8-pixel disc
// of 52 pixels that marks a point.
void drawEllipse(QImage& image, int x1, int y1, int x2, int y2, const QColor& pen, int penWidth,
                 const QColor& brush);

// Reads a Windows bitmap file whole, or raises Error: a file that is not a
// regular file or is too large, a BMP whose pixel data is shorter than its
// headers promise (Qt would fill the rest with whatever memory held), one that
// does not decode, or one not of the `expected` size.
QImage readPicture(const QString& file, QSize expected = {});

} // namespace platform
