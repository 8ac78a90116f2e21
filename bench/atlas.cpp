// Pointer moves and presses on the atlas against the real table, for callgrind
// to count instructions per move and per press (bench/run.sh).
#include "atlas/atlasview.h"
#include "platform/datadir.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QDir::setCurrent(platform::dataDirectory());
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    atlas::TForm18 view;
    view.LoadFigure(2);
    for (int i = 0; i < rounds; ++i) {
        view.Image1MouseMove(40 + i % 300,
                             60 + (i * 7) % 400); // mostly nothing under the pointer: a full scan
        if (i % 10 == 0) view.Image1MouseDown(40 + i % 300, 60 + (i * 7) % 400);
    }
    std::printf("%d moves\n", rounds);
    return 0;
}
