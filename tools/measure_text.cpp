// Measures, once at build time, the text the windows would otherwise measure at
// every start: the size of each label that fits its text, in each script, and
// the face of each meridian page's names. Makes the whole window set on the
// offscreen platform from the data directory and writes measured.tsv there:
//   measure-text DATA_DIR
#include "app/windowset.h"
#include "meridians/catalogue.h"
#include "meridians/pageview.h"
#include "platform/datadir.h"
#include "platform/error.h"
#include "platform/form.h"
#include "platform/measured.h"
#include "platform/shown.h"
#include "platform/text.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: measure-text DATA_DIR\n");
        return 2;
    }
    try {
        platform::installFontSubstitutions();
        platform::setDataDirectory(args[1]);
        if (!QDir::setCurrent(args[1])) throw platform::Error(QStringLiteral("没有目录 %1").arg(args[1]));
        app::WindowSet windows;
        windows.create();
        platform::Measurements m;
        for (const meridians::MeridianPage& page : meridians::kMeridianCatalogue) {
            auto* view =
                qobject_cast<meridians::MeridianPageView*>(windows.find(platform::toQString(page.view)));
            view->nameLabels(); // its contents, made now
            m.stretches[platform::toQString(page.view)] = meridians::nameFont(page).stretch();
        }
        for (platform::Script s :
             {platform::Script::Simplified, platform::Script::Taiwan, platform::Script::HongKong}) {
            platform::showIn(s);
            for (QWidget* top : QApplication::topLevelWidgets())
                for (const QLabel* l : top->findChildren<QLabel*>()) {
                    // Fixed sizes and pictures are the layouts' own.
                    if (l->minimumSize() == l->maximumSize() || !l->pixmap().isNull()) continue;
                    m.sizes[{platform::measuredFontKey(l->font()), l->text()}] = l->sizeHint();
                }
        }
        platform::showIn(platform::Script::Simplified);
        platform::writeMeasurements(m, QDir(args[1]).filePath(platform::kMeasuredFile));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "measure-text: %s\n", platform::messageOf(e).toUtf8().constData());
        return 1;
    }
    return 0;
}
