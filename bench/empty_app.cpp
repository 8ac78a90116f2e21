// The yardstick for start-up: an empty Qt Widgets program that shows one window
// and quits as soon as its event loop is idle.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.showFullScreen();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return QApplication::exec();
}
