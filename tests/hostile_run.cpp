// Runs the windows or the help viewer on a data directory as the program does,
// in a process of its own, for the tests of extreme data: a hang there meets
// the test's time limit and a crash its exit status, instead of taking the test
// down.
//   hostile-run windows DATA-DIRECTORY
//       start-up; the text of every error box to stderr; exit 0 once the main
//       window is up, 1 when start-up stopped
//   hostile-run help DATA-DIRECTORY
//       the help viewer at its contents, laid out and drawn; what it shows to
//       stdout
#include "app/windowset.h"
#include "platform/datadir.h"
#include "platform/help.h"
#include "testsupport.h"

#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString mode = argc == 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode != u"windows" && mode != u"help") {
        std::fprintf(stderr, "usage: hostile-run windows|help DATA-DIRECTORY\n");
        return 2;
    }
    const QString data = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    platform::setDataDirectory(data);
    testsupport::ModalAnswerer answerer;
    answerer.onBox = [](QMessageBox* box) { std::fprintf(stderr, "%s\n", box->text().toUtf8().constData()); };
    if (mode == u"help") {
        QDir::setCurrent(data);
        platform::help::setFile(QStringLiteral("qmhelp.hlp"));
        platform::help::command(platform::help::Contents);
        platform::HelpViewer* viewer = platform::help::viewer();
        viewer->grab(); // every picture the page names is loaded and drawn
        std::printf("%s\n", viewer->toPlainText().toUtf8().constData());
        return 0;
    }
    // Up: the main window shows, with no box open.
    QTimer up;
    QObject::connect(&up, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"TForm1" && w->isVisible() && !QApplication::activeModalWidget())
                QApplication::exit(0);
    });
    up.start(20);
    return app::run();
}
