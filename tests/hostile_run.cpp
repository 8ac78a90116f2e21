// Runs the windows or the help viewer on a data directory as the program does,
// in a process of its own, for the tests of extreme data: a hang there meets
// the test's time limit and a crash its exit status, instead of taking the test
// down.
//   hostile-run windows DATA-DIRECTORY [NAME]
//       start-up; the text of every error box to stderr; exit 0 once the main
//       window is up, 1 when start-up stopped. With NAME, first looks it up in
//       the name query and the atlas, draws both and prints the lines their
//       主治 fields show, one a line.
//   hostile-run help DATA-DIRECTORY
//       the help viewer at its contents, laid out and drawn; what it shows to
//       stdout
//   hostile-run practice DATA-DIRECTORY
//       the practice window, its progress in a folder of its own; the notes it
//       shows under its figure to stdout
#include "app/windowset.h"
#include "atlas/atlasview.h"
#include "platform/datadir.h"
#include "platform/errorreport.h"
#include "platform/help.h"
#include "practice/practiceview.h"
#include "records/nameview.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QLabel>

#include <cstdio>

namespace {

template <typename View> View* window(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name)) return qobject_cast<View*>(w);
    return nullptr;
}

void printShown(QWidget* view, const records::DetailPanel& panel)
{
    view->grab();
    for (const QString& line : panel.field(records::Column::Indications)->shownLines())
        std::printf("%s\n", line.toUtf8().constData());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString mode = argc >= 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!(mode == u"windows" && argc <= 4) && !((mode == u"help" || mode == u"practice") && argc == 3)) {
        std::fprintf(stderr, "usage: hostile-run windows DATA-DIRECTORY [NAME] | help DATA-DIRECTORY | "
                             "practice DATA-DIRECTORY\n");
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
        platform::help::command(platform::help::Quit);
        return 0;
    }
    if (mode == u"practice") {
        const QTemporaryDir home;
        practice::PracticeView view(home.filePath(QStringLiteral("practice.db")));
        view.show();
        std::printf(
            "%s\n",
            view.findChild<QLabel*>(QStringLiteral("PracticeStoreNote"))->text().toUtf8().constData());
        return 0;
    }
    const QString name = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    // Up: the main window shows, with no box open.
    QTimer up;
    QObject::connect(&up, &QTimer::timeout, [&] {
        auto* main = window<QWidget>("TForm1");
        if (!main || !main->isVisible() || QApplication::activeModalWidget()) return;
        up.stop();
        if (!name.isEmpty()) {
            auto* query = window<records::TForm2>("TForm2");
            query->Edit6->setText(name);
            // As the views' own events run them: an error goes to the report.
            platform::guarded([&] { query->Edit6KeyPress(u'\r'); });
            printShown(query, query->panel());
            auto* atlas = window<atlas::TForm18>("TForm18");
            platform::guarded([&] { atlas->SearchPoint(name); });
            printShown(atlas, atlas->panel());
        }
        QApplication::exit(0);
    });
    up.start(20);
    return app::run();
}
