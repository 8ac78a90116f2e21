// The program's own start-up, ended as soon as the event loop is idle with the
// main window shown: measures start-up time and peak memory against the empty
// program (bench/run.sh).
#include "app/windowset.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app::run();
}
