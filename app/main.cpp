#include "app/commandline.h"
#include "app/windowset.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Commands print and exit: no window, no display needed.
    if (app::isCommand(argc, argv)) return app::runCommand(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mingzhen"));
    return app::run();
}
