#include "chartcanvas.h"

#include "platform/error.h"
#include "platform/script.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace charts {

using platform::shown;

namespace {

constexpr int kTile = 256;
// Tiles kept, of every zoom, before those shown longest ago are dropped (a
// 2560 x 1600 view takes up to 88).
constexpr size_t kTileBudget = 400;
// Tiles drawn in one go while a new zoom comes in: a block 1024 x 512.
constexpr int kBlockWidth = 4;
constexpr int kBlockHeight = 2;

bool sameChart(const ChartRequest& a, const ChartRequest& b)
{
    return a.figures == b.figures && a.labels == b.labels && a.title == b.title && a.focus.all == b.focus.all &&
           a.focus.page == b.focus.page && a.focus.names == b.focus.names && a.focus.marked == b.focus.marked;
}

} // namespace

QString pointHead(const records::PointIndex::Point& p)
{
    QStringList parts{shown(p.name()), records::PointIndex::joinedPinyin(p.pinyin()), p.code()};
    parts.removeAll(QString());
    return parts.join(u' ');
}

ChartCanvas::ChartCanvas(ChartSources& sources, QWidget* parent) : QWidget(parent), sources_(sources)
{
    setObjectName(QStringLiteral("ChartCanvas"));
    setAccessibleName(shown(QStringLiteral("挂图")));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(320, 240);
    fill_.setSingleShot(true);
    fill_.setInterval(0);
    connect(&fill_, &QTimer::timeout, this, &ChartCanvas::fillSome);
}

void ChartCanvas::setChart(const ChartRequest& request)
{
    if (!scenes_.empty() && sameChart(request, request_)) return;
    request_ = request;
    scenes_.clear();
    hovered_ = -1;
    dropTiles();
    update();
}

void ChartCanvas::setSelected(const QString& name)
{
    if (name == selected_) return;
    selected_ = name;
    update();
}

void ChartCanvas::setStyle(const ChartStyle& style)
{
    style_ = style;
    dropTiles();
    update();
}

void ChartCanvas::dropTiles()
{
    tiles_.clear();
    preview_.reset();
}

const Scene& ChartCanvas::scene()
{
    Scene& s = sceneAt();
    if (s.unplaced) {
        nameScene(s);
        clampOffset();
    }
    return s;
}

Scene& ChartCanvas::sceneAt()
{
    if (sceneViewport_ != size()) {
        scenes_.clear();
        dropTiles();
        sceneViewport_ = size();
    }
    auto it = scenes_.find(zoomStep_);
    if (it == scenes_.end()) {
        // Laid out once for each size and zoom, and kept. At 100 % everything
        // is in view; the other zooms enlarge that.
        SceneOptions o;
        o.viewport = QSizeF(size());
        o.labels = request_.labels;
        o.font = labelFont(13);
        auto fit = scenes_.find(0);
        if (fit == scenes_.end())
            fit = scenes_.emplace(0, buildFittingScene(sources_.panels(request_.figures), request_.focus, o)).first;
        if (zoomStep_ == 0) {
            it = fit;
        } else {
            o.viewport = fit->second.room;
            o.zoom = zoom();
            // A zoom shows the old tiles scaled at once; the names are placed
            // with the first of its new tiles.
            o.namesLater = true;
            it = scenes_.emplace(zoomStep_, buildScene(sources_.panels(request_.figures), request_.focus, o)).first;
        }
        clampOffset();
    }
    return it->second;
}

void ChartCanvas::clampOffset()
{
    const auto it = scenes_.find(zoomStep_);
    if (it == scenes_.end()) return;
    const QRectF b = it->second.bounds;
    auto clamp = [](double offset, double low, double extent, double room) {
        if (extent <= room) return low - std::floor((room - extent) / 2);
        return std::clamp(offset, low, low + extent - room);
    };
    offset_ = QPointF(std::round(clamp(offset_.x(), b.left(), b.width(), width())),
                      std::round(clamp(offset_.y(), b.top(), b.height(), height())));
}

void ChartCanvas::zoomTo(int step, QPointF at)
{
    step = std::clamp(step, 0, int(std::size(kZoomLevels)) - 1);
    if (step == zoomStep_) return;
    // The figure pixel under `at` stays under it.
    const Scene& before = sceneAt();
    const QPointF scenePos = offset_ + at;
    size_t panel = 0;
    double nearest = 1e18;
    for (size_t i = 0; i < before.panels.size(); ++i) {
        const QRectF& r = before.panels[i].rect;
        const QPointF c(std::clamp(scenePos.x(), r.left(), r.right()), std::clamp(scenePos.y(), r.top(), r.bottom()));
        const double d = QLineF(c, scenePos).length();
        if (d < nearest) {
            nearest = d;
            panel = i;
        }
    }
    const int from = zoomStep_;
    zoomStep_ = step;
    const Scene& after = sceneAt();
    if (panel < before.panels.size() && panel < after.panels.size()) {
        const Scene::Panel& p = before.panels[panel];
        const Scene::Panel& q = after.panels[panel];
        offset_ = q.toScene(p.toFigure(scenePos)) - at;
        // Until the new tiles are drawn, the old ones stand in, scaled.
        const double k = q.scale / p.scale;
        preview_ = Preview{from, QTransform(k, 0, 0, k, q.rect.left() - p.rect.left() * k,
                                            q.rect.top() - p.rect.top() * k)};
    }
    clampOffset();
    hovered_ = -1;
    update();
    emit zoomChanged(zoom());
}

void ChartCanvas::zoomBy(int steps)
{
    zoomTo(zoomStep_ + steps, QPointF(width() / 2.0, height() / 2.0));
}

void ChartCanvas::panBy(QPointF by)
{
    sceneAt();
    const QPointF before = offset_;
    offset_ += by;
    clampOffset();
    if (offset_ == before) return;
    // The frame is put together again from the tiles; only tiles that come
    // into view are drawn.
    update();
}

void ChartCanvas::reveal(const QString& name)
{
    const Scene& s = sceneAt();
    QRectF area;
    for (const Scene::SceneDot& d : s.dots)
        if (d.name == name) area |= QRectF(d.pos - QPointF(40, 40), QSizeF(80, 80));
    if (area.isNull()) return;
    const QRectF view(offset_, QSizeF(size()));
    if (view.contains(area)) return;
    offset_ = area.center() - QPointF(width() / 2.0, height() / 2.0);
    clampOffset();
    update();
}

QString ChartCanvas::pointAt(QPointF widgetPos)
{
    const Scene& s = sceneAt();
    const int d = s.dotAt(widgetPos + offset_);
    return d < 0 ? QString() : s.dots[size_t(d)].name;
}

QRect ChartCanvas::tilesInView() const
{
    return QRect(QPoint(int(std::floor(offset_.x() / kTile)), int(std::floor(offset_.y() / kTile))),
                 QPoint(int(std::floor((offset_.x() + width() - 1) / kTile)),
                        int(std::floor((offset_.y() + height() - 1) / kTile))));
}

int ChartCanvas::missingTiles() const
{
    const QRect in = tilesInView();
    int n = 0;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += !tiles_.count({zoomStep_, x, y});
    return n;
}

void ChartCanvas::drawTiles(const QRect& indices)
{
    // One drawing of the scene for the block, cut into its tiles: the
    // figures' drawings are gone through once, not once a tile.
    const qreal dpr = devicePixelRatioF();
    const QRectF area(indices.left() * kTile, indices.top() * kTile, indices.width() * kTile,
                      indices.height() * kTile);
    QImage block((area.size() * dpr).toSize(), QImage::Format_RGB32);
    block.setDevicePixelRatio(dpr);
    {
        QPainter painter(&block);
        painter.translate(-area.topLeft());
        paintScene(painter, scenes_.at(zoomStep_), sources_, style_, area);
    }
    const int side = int(std::lround(kTile * dpr));
    for (int y = indices.top(); y <= indices.bottom(); ++y)
        for (int x = indices.left(); x <= indices.right(); ++x) {
            QImage t = block.copy((x - indices.left()) * side, (y - indices.top()) * side, side, side);
            t.setDevicePixelRatio(dpr);
            tiles_[{zoomStep_, x, y}] = Tile{std::move(t), frame_};
        }
}

void ChartCanvas::keepWithinBudget(const QRect& inView)
{
    if (tiles_.size() <= kTileBudget) return;
    std::vector<std::pair<quint64, std::tuple<int, int, int>>> old;
    for (const auto& [key, tile] : tiles_) {
        const auto [step, x, y] = key;
        const bool needed = step == zoomStep_ ? inView.contains(x, y) : preview_ && step == preview_->step;
        if (!needed) old.emplace_back(tile.shown, key);
    }
    // Down to three quarters of the budget, so that this is not done for
    // every tile drawn.
    std::sort(old.begin(), old.end());
    const size_t drop = std::min(old.size(), tiles_.size() - kTileBudget * 3 / 4);
    for (size_t i = 0; i < drop; ++i)
        tiles_.erase(old[i].second);
}

void ChartCanvas::drawMissingTiles(const QRect& indices, int budget)
{
    auto missing = [&](int x, int y) { return !tiles_.count({zoomStep_, x, y}); };
    keepWithinBudget(indices);
    // Whole rows first (a pan up or down), then what is left of each column
    // (a pan sideways): a step draws one block or two. At most `budget` tiles.
    QRect rows;
    for (int y = indices.top(); y <= indices.bottom(); ++y) {
        bool all = true;
        for (int x = indices.left(); x <= indices.right() && all; ++x)
            all = missing(x, y);
        if (all && (rows.isEmpty() || rows.bottom() == y - 1) && (rows.height() + 1) * indices.width() <= budget)
            rows |= QRect(indices.left(), y, indices.width(), 1);
    }
    if (!rows.isEmpty()) {
        drawTiles(rows);
        budget -= rows.width() * rows.height();
    }
    for (int x = indices.left(); x <= indices.right() && budget > 0; ++x)
        for (int y = indices.top(); y <= indices.bottom() && budget > 0;) {
            if (!missing(x, y)) {
                ++y;
                continue;
            }
            int end = y;
            while (end < indices.bottom() && missing(x, end + 1) && end + 1 - y < budget)
                ++end;
            drawTiles(QRect(x, y, 1, end - y + 1));
            budget -= end - y + 1;
            y = end + 1;
        }
}

void ChartCanvas::fillSome()
{
    const auto at = scenes_.find(zoomStep_);
    if (at == scenes_.end()) return;
    if (at->second.unplaced) {
        // The names first, an event of their own.
        scene();
        fill_.start();
        return;
    }
    // One block of tiles an event, so the window stays quick while the new
    // zoom comes in sharp: from the first tile missing, as far right and down
    // as the block may go.
    const QRect in = tilesInView();
    auto missing = [&](int x, int y) { return !tiles_.count({zoomStep_, x, y}); };
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            if (!missing(x, y)) continue;
            int right = x;
            while (right < in.right() && right - x + 1 < kBlockWidth && missing(right + 1, y))
                ++right;
            int bottom = y;
            auto rowMissing = [&](int row) {
                for (int c = x; c <= right; ++c)
                    if (!missing(c, row)) return false;
                return true;
            };
            while (bottom < in.bottom() && bottom - y + 1 < kBlockHeight && rowMissing(bottom + 1))
                ++bottom;
            const QRect block(QPoint(x, y), QPoint(right, bottom));
            keepWithinBudget(in);
            drawTiles(block);
            // Only where the block lies: the rest of the frame stays as it is.
            update(QRect(block.left() * kTile - int(std::floor(offset_.x())),
                         block.top() * kTile - int(std::floor(offset_.y())), block.width() * kTile,
                         block.height() * kTile)
                       .adjusted(-1, -1, 1, 1));
            if (missingTiles() > 0) fill_.start();
            return;
        }
}

void ChartCanvas::paintStandIn(QPainter& painter, const std::vector<QRect>& missing)
{
    // Each pixel from the old tile under it (the nearest, as a scaled image
    // shows it), written straight into a frame of the widget's size and put
    // up unscaled: a row that shows the same old row as the one above it is
    // copied whole. The ground where no old tile is.
    const qreal dpr = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * dpr).toSize();
    if (standIn_.size() != device) standIn_ = QImage(device, QImage::Format_RGB32);
    standIn_.setDevicePixelRatio(dpr);
    const QTransform toOld =
        (preview_->toNow * QTransform::fromTranslate(-offset_.x(), -offset_.y())).inverted();
    const int side = int(std::lround(kTile * dpr));
    // Old tile and pixel in it for each column and row of the frame.
    auto place = [&](double widget, double scale, double shift, int& tile, int& pixel) {
        const double at = scale * widget + shift;
        tile = int(std::floor(at / kTile));
        pixel = std::clamp(int((at - tile * kTile) * dpr), 0, side - 1);
    };
    std::vector<int> columnTile(size_t(device.width())), columnPixel(size_t(device.width()));
    for (int x = 0; x < device.width(); ++x)
        place((x + 0.5) / dpr, toOld.m11(), toOld.dx(), columnTile[size_t(x)], columnPixel[size_t(x)]);
    // Where each run of columns from one old tile column ends.
    std::vector<int> runEnd(size_t(device.width()));
    for (int x = device.width(); x-- > 0;)
        runEnd[size_t(x)] = x + 1 < device.width() && columnTile[size_t(x + 1)] == columnTile[size_t(x)]
                                ? runEnd[size_t(x + 1)]
                                : x;
    // A row of ground, copied where no old tile is.
    std::vector<QRgb> groundRow(size_t(device.width()), style_.ground.rgb());
    uchar* const bits = standIn_.bits();
    const qsizetype stride = standIn_.bytesPerLine();
    const QRect frame(QPoint(0, 0), device);
    for (const QRect& tileRect : missing) {
        const QRect target = QRect((QRectF(tileRect).topLeft() * dpr).toPoint(), QSize(side, side)) & frame;
        if (target.isEmpty()) continue;
        const int firstTile = columnTile[size_t(target.left())], lastTile = columnTile[size_t(target.right())];
        std::vector<const QImage*> row(size_t(lastTile - firstTile + 1), nullptr);
        int rowTile = std::numeric_limits<int>::min(), lastPixelRow = -1;
        for (int y = target.top(); y <= target.bottom(); ++y) {
            int tileY = 0, pixelY = 0;
            place((y + 0.5) / dpr, toOld.m22(), toOld.dy(), tileY, pixelY);
            auto* out = reinterpret_cast<QRgb*>(bits + y * stride);
            if (tileY == rowTile && pixelY == lastPixelRow && y > target.top()) {
                std::memcpy(out + target.left(), reinterpret_cast<const QRgb*>(bits + (y - 1) * stride) + target.left(),
                            size_t(target.width()) * sizeof(QRgb));
                continue;
            }
            if (tileY != rowTile) {
                rowTile = tileY;
                for (int t = firstTile; t <= lastTile; ++t) {
                    const auto it = tiles_.find({preview_->step, t, tileY});
                    row[size_t(t - firstTile)] = it == tiles_.end() ? nullptr : &it->second.image;
                }
            }
            lastPixelRow = pixelY;
            for (int x = target.left(); x <= target.right();) {
                const int t = columnTile[size_t(x)];
                const int end = std::min(runEnd[size_t(x)], target.right());
                const QImage* image = row[size_t(t - firstTile)];
                if (!image) {
                    std::memcpy(out + x, groundRow.data(), size_t(end + 1 - x) * sizeof(QRgb));
                } else {
                    const auto* in = reinterpret_cast<const QRgb*>(image->constScanLine(pixelY));
                    const int* from = columnPixel.data();
#pragma GCC unroll 8
                    for (int k = x; k <= end; ++k)
                        out[k] = in[from[k]];
                }
                x = end + 1;
            }
        }
        painter.drawImage(QRectF(QPointF(target.topLeft()) / dpr, QSizeF(target.size()) / dpr), standIn_,
                          QRectF(target));
    }
}

void ChartCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const Scene* s = nullptr;
    try {
        // Tiles are drawn now unless old ones stand in: then with names.
        s = preview_ ? &sceneAt() : &scene();
    } catch (const platform::Error& e) {
        painter.fillRect(rect(), style_.ground);
        painter.setPen(style_.text);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, e.message());
        return;
    }
    const QRect r = event->rect();
    const QRect indices(QPoint(int(std::floor((offset_.x() + r.left()) / kTile)),
                               int(std::floor((offset_.y() + r.top()) / kTile))),
                        QPoint(int(std::floor((offset_.x() + r.right()) / kTile)),
                               int(std::floor((offset_.y() + r.bottom()) / kTile))));
    // Tiles that come into view with a pan are drawn now; after a zoom the old
    // tiles stand in, scaled, while the new ones are drawn a block at a time.
    if (!preview_) drawMissingTiles(indices, std::numeric_limits<int>::max());
    std::vector<QRect> missing;
    ++frame_;
    for (int y = indices.top(); y <= indices.bottom(); ++y)
        for (int x = indices.left(); x <= indices.right(); ++x) {
            const QPointF at(x * kTile - offset_.x(), y * kTile - offset_.y());
            const auto it = tiles_.find({zoomStep_, x, y});
            if (it != tiles_.end()) {
                painter.drawImage(at, it->second.image);
                it->second.shown = frame_;
            } else {
                missing.emplace_back(at.toPoint(), QSize(kTile, kTile));
            }
        }
    if (!missing.empty() && preview_) {
        // The old zoom's tiles, scaled, where the new ones are not drawn yet.
        paintStandIn(painter, missing);
        fill_.start();
    } else if (preview_ && missingTiles() == 0) {
        // The new zoom is complete: nothing stands in for it now, and the old
        // zoom's tiles stay for a zoom back while the budget allows.
        preview_.reset();
    }
    painter.translate(-offset_);
    if (!selected_.isEmpty())
        for (size_t i = 0; i < s->dots.size(); ++i)
            if (s->dots[i].name == selected_) paintRing(painter, *s, int(i), QColor(0xd5, 0x00, 0x00), 2.4);
    if (hovered_ >= 0) paintRing(painter, *s, hovered_, QColor(0xef, 0x6c, 0x00), 1.6);
    if (hasFocus()) {
        painter.resetTransform();
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void ChartCanvas::resizeEvent(QResizeEvent*)
{
    hovered_ = -1;
    update();
}

void ChartCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) return;
    pressedAt_ = event->position().toPoint();
    lastDrag_ = event->position();
    dragged_ = false;
}

void ChartCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    if (pressedAt_ && (event->buttons() & (Qt::LeftButton | Qt::MiddleButton))) {
        if (!dragged_ && QLineF(pos, QPointF(*pressedAt_)).length() < 4) return;
        if (!dragged_) setCursor(Qt::ClosedHandCursor);
        dragged_ = true;
        panBy(lastDrag_ - pos);
        lastDrag_ = pos;
        return;
    }
    const Scene* s = nullptr;
    try {
        s = &sceneAt();
    } catch (const platform::Error&) {
        return;
    }
    const int d = s->dotAt(pos + offset_);
    if (d == hovered_) return;
    auto ringArea = [&](int dot) {
        const double r = s->dotRadius + 8;
        return QRectF(toWidget(s->dots[size_t(dot)].pos) - QPointF(r, r), QSizeF(2 * r, 2 * r)).toAlignedRect();
    };
    if (hovered_ >= 0) update(ringArea(hovered_));
    hovered_ = d;
    if (d >= 0) update(ringArea(d));
    setCursor(d >= 0 ? Qt::PointingHandCursor : Qt::OpenHandCursor);
    emit pointHovered(d >= 0 ? s->dots[size_t(d)].name : QString());
}

void ChartCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressedAt_) return;
    const bool click = !dragged_;
    pressedAt_.reset();
    dragged_ = false;
    setCursor(hovered_ >= 0 ? Qt::PointingHandCursor : Qt::OpenHandCursor);
    if (!click || event->button() != Qt::LeftButton) return;
    const QString name = pointAt(event->position());
    if (!name.isEmpty()) emit pointClicked(name);
}

void ChartCanvas::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        if (delta.y() != 0) zoomTo(zoomStep_ + (delta.y() > 0 ? 1 : -1), event->position());
    } else if (event->modifiers() & Qt::ShiftModifier) {
        panBy(QPointF(-delta.y(), 0));
    } else {
        panBy(QPointF(-delta.x(), -delta.y()));
    }
    event->accept();
}

void ChartCanvas::leaveEvent(QEvent*)
{
    if (hovered_ < 0) return;
    hovered_ = -1;
    update();
    emit pointHovered(QString());
}

bool ChartCanvas::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString name = pointAt(help->pos());
        const auto* p = name.isEmpty() ? nullptr : sources_.index().find(name);
        if (p)
            QToolTip::showText(help->globalPos(), pointHead(*p), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

} // namespace charts
