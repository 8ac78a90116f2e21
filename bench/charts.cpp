// The wall charts, for callgrind to count instructions (bench/run.sh); a
// third argument WxH sizes the chart (2560x1600 by default):
//   bench-charts open            the window made and shown the first time
//   bench-charts redraw N        N redraws of a 2560 x 1600 chart, every layer, from nothing
//   bench-charts pan N           N pan steps of 16 px over it at 200 %
//   bench-charts zoom N          N zoom steps in and out at the middle, each
//                                sharpened afterwards a block of tiles an event
//   bench-charts first N         N times a chart at 100 % and one zoom step in
//                                to a zoom it has not shown before
//   bench-charts firstout N      the same from 150 % out to 125 %
//   bench-charts layout N        N layouts of the names of the densest figure at 2560 x 1600
#include "charts/chartview.h"
#include "platform/datadir.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

// Each measured step is a function of its own, for --toggle-collect.
__attribute__((noinline)) void openWindow(std::unique_ptr<charts::ChartView>& view)
{
    view = std::make_unique<charts::ChartView>(charts::ChartJumps{});
    // The offscreen screen is small: the window at the size of a 1920 x 1080 one.
    view->setWindowState(Qt::WindowNoState);
    view->resize(1920, 1080);
    view->show();
    QApplication::processEvents();
    view->canvas()->repaint();
}

__attribute__((noinline)) void redrawAll(charts::ChartCanvas& canvas, const charts::ChartStyle& style)
{
    canvas.setStyle(style); // forgets every drawn tile
    canvas.repaint();
}

__attribute__((noinline)) void panStep(charts::ChartCanvas& canvas, QPointF by)
{
    canvas.panBy(by);
    QApplication::processEvents();
}

// A zoom step and the frame after it, the old tiles scaled where the new are
// not drawn yet.
__attribute__((noinline)) void zoomStep(charts::ChartCanvas& canvas, int steps)
{
    canvas.zoomBy(steps);
    canvas.repaint();
}

// One event of the new zoom coming in sharp.
__attribute__((noinline)) void sharpen()
{
    QApplication::processEvents();
}

__attribute__((noinline)) size_t layOutDensest(charts::ChartSources& sources)
{
    charts::SceneOptions o;
    o.viewport = QSizeF(2560, 1600);
    o.font = charts::labelFont(13);
    return charts::buildScene(sources.panels({2}), charts::Focus{}, o).labels.size();
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "open";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 10;
    if (std::strcmp(mode, "open") == 0) {
        std::unique_ptr<charts::ChartView> view;
        openWindow(view);
        std::printf("opened\n");
        return 0;
    }
    auto index = records::PointIndex::shared();
    if (!index) return 1;
    charts::ChartSources sources(index, platform::dataDirectory());
    if (std::strcmp(mode, "layout") == 0) {
        size_t labels = 0;
        for (int i = 0; i < rounds; ++i)
            labels = layOutDensest(sources);
        std::printf("%zu names laid out %d times\n", labels, rounds);
        return 0;
    }
    const QStringList size = QString::fromLatin1(argc > 3 ? argv[3] : "2560x1600").split(u'x');
    auto shownCanvas = [&](charts::ChartCanvas& canvas) {
        canvas.setChart(charts::figureChart(2, charts::LabelMode::Name));
        canvas.resize(size.value(0).toInt(), size.value(1).toInt());
        canvas.show();
        QApplication::processEvents();
        canvas.repaint();
    };
    if (std::strcmp(mode, "first") == 0 || std::strcmp(mode, "firstout") == 0) {
        const bool out = std::strcmp(mode, "firstout") == 0;
        for (int i = 0; i < rounds; ++i) {
            charts::ChartCanvas fresh(sources);
            shownCanvas(fresh);
            if (out) {
                fresh.zoomTo(2, QPointF(fresh.width() / 2.0, fresh.height() / 2.0));
                while (fresh.tilesToDraw() > 0)
                    QApplication::processEvents();
            }
            zoomStep(fresh, out ? -1 : 1);
        }
        std::printf("%s %d\n", mode, rounds);
        return 0;
    }
    charts::ChartCanvas canvas(sources);
    shownCanvas(canvas);
    const charts::ChartStyle style;
    if (std::strcmp(mode, "redraw") == 0) {
        for (int i = 0; i < rounds; ++i)
            redrawAll(canvas, style);
    } else if (std::strcmp(mode, "pan") == 0) {
        canvas.zoomBy(3); // 200 %
        canvas.repaint();
        // Back and forth across the chart, diagonally.
        for (int i = 0; i < rounds; ++i)
            panStep(canvas, (i / 40) % 2 == 0 ? QPointF(16, 12) : QPointF(-16, -12));
    } else if (std::strcmp(mode, "zoom") == 0 || std::strcmp(mode, "sharpen") == 0) {
        // In and out across the levels; after each step the tiles come in.
        int events = 0;
        for (int i = 0; i < rounds; ++i) {
            zoomStep(canvas, (i / 4) % 2 == 0 ? 1 : -1);
            while (canvas.tilesToDraw() > 0) {
                sharpen();
                ++events;
            }
            QApplication::processEvents();
        }
        std::printf("%d events to sharpen\n", events);
    }
    std::printf("%s %d\n", mode, rounds);
    return 0;
}
