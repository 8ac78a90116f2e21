#include "app/commandline.h"
#include "app/windowset.h"
#include "platform/output.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    // Before any file is opened: no file may take the number of a closed
    // standard stream, and a write past the size limit is an error, not death.
    platform::guardStandardStreams();
    // Commands print and exit: no window, no display needed.
    if (app::isCommand(argc, argv)) return app::runCommand(argc, argv);
    if (!app::displayAvailable(argc, argv)) return app::noDisplay();
    std::unique_ptr<QApplication> application;
    {
        const app::DisplayGuard guard;
        application = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setApplicationName(QStringLiteral("mingzhen"));
    return app::run();
}
