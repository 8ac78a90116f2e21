#include "windowset.h"

#include "app/aboutbox.h"
#include "app/mainwindow.h"
#include "app/printout.h"
#include "atlas/atlasview.h"
#include "conditions/conditionview.h"
#include "charts/chartview.h"
#include "course/courseview.h"
#include "meridians/pageview.h"
#include "platform/datadir.h"
#include "platform/error.h"
#include "platform/errorreport.h"
#include "platform/help.h"
#include "platform/manifest.h"
#include "platform/shown.h"
#include "platform/theme.h"
#include "records/nameview.h"
#include "practice/practiceview.h"
#include "search/searchview.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QScreen>
#include <QToolTip>

namespace app {

namespace {

// A view carries the edition caption and the shared menu.
template <typename View>
std::unique_ptr<QWidget> asView(std::unique_ptr<View> view, Navigator& navigator,
                                const std::function<void(QMenu*)>& figureMenu = {})
{
    platform::setShownTitle(view.get(), kEditionCaption);
    navigator.attachMenu(view.get(), figureMenu);
    view->setJumpMenu([&navigator](QMenu* menu, const QString& name) { navigator.addJumps(menu, name); });
    return view;
}

} // namespace

WindowSet::WindowSet() = default;

WindowSet::~WindowSet()
{
    // Later windows go first, the main window last.
    while (!windows_.empty())
        windows_.pop_back();
}

void WindowSet::create()
{
    // Creation order: the main window first, then the views, the about box last.
    auto add = [this](std::unique_ptr<QWidget> window) {
        navigator_.add(window.get());
        windows_.push_back(std::move(window));
    };
    auto main = std::make_unique<TForm1>([this] { navigator_.show(u"TForm2"); });
    navigator_.setMainWindow(main.get());
    add(std::move(main));
    add(asView(std::make_unique<records::TForm2>(), navigator_));
    for (const meridians::MeridianPage& page : meridians::kMeridianCatalogue)
        add(asView(std::make_unique<meridians::MeridianPageView>(page, platform::Contents::OnFirstShow),
                   navigator_));
    auto atlasView = std::make_unique<atlas::TForm18>();
    atlas::TForm18* atlas = atlasView.get();
    add(asView(std::move(atlasView), navigator_, [atlas](QMenu* menu) { atlas->buildFigureMenu(menu); }));
    platform::showWindow(atlas); // open behind the main window from the start
    add(asView(std::make_unique<course::TForm19>(platform::Contents::OnFirstShow), navigator_));
    add(std::make_unique<TAboutBox>());

    // Windows beyond the set, made when first asked for, so start-up does not
    // grow; they carry the shared menu too.
    auto adopt = [this, add](std::unique_ptr<QMainWindow> view) -> QWidget* {
        navigator_.attachMenu(view.get());
        QWidget* made = view.get();
        add(std::move(view));
        return made;
    };
    navigator_.setFactory([this, adopt](QStringView name) -> QWidget* {
        // The learner's progress file is made here, on first use, not before.
        if (name == u"PracticeView")
            return adopt(std::make_unique<practice::PracticeView>(practice::ProgressStore::defaultPath()));
        const Navigator& nav = navigator_;
        if (name == u"ConditionView") {
            return adopt(std::make_unique<conditions::ConditionView>(conditions::Actions{
                [&nav](QMenu* menu, const QString& point) { nav.addJumps(menu, point); },
                [&nav](int figure, const QStringList& names, const QString& condition) {
                    nav.showOnFigure(figure, names, condition);
                    nav.showOnChart(figure, names, condition);
                },
                printView,
                exportPdf,
            }));
        }
        if (name == u"ChartView") {
            charts::ChartJumps jumps{
                [&nav](const QString& n) { nav.showInAtlas(n); },
                [&nav](const QString& n) { nav.showInPage(n); },
                [&nav](const QString& n) { nav.showInNameQuery(n); },
                [&nav] { return nav.searchResults(); },
            };
            return adopt(std::make_unique<charts::ChartView>(jumps));
        }
        if (name != u"SearchView") return nullptr;
        search::Jumps jumps{
            [&nav](const QString& n) { nav.showInAtlas(n); },
            [&nav](const QString& n) { nav.showInPage(n); },
            [&nav](const QString& n) { nav.showInNameQuery(n); },
            [&nav](int figure, const QStringList& names, const QString& query) {
                nav.showOnFigure(figure, names, query);
            },
            [&nav](const QString& condition) { nav.showTreatment(condition); },
        };
        return adopt(std::make_unique<search::SearchView>(jumps));
    });
}

QWidget* WindowSet::mainWindow() const
{
    return windows_.empty() ? nullptr : windows_.front().get();
}

QStringList WindowSet::names() const
{
    QStringList names;
    for (const auto& w : windows_)
        names << w->objectName();
    return names;
}

platform::Script startScript(const QStringList& arguments)
{
    if (arguments.contains(QStringLiteral("--traditional")))
        return platform::scriptOf(QLocale::system()) == platform::Script::HongKong
                   ? platform::Script::HongKong
                   : platform::Script::Taiwan;
    if (arguments.contains(QStringLiteral("--simplified"))) return platform::Script::Simplified;
    return platform::scriptOf(QLocale::system());
}

void prepare()
{
    platform::installFontSubstitutions();
    platform::keepStandardIcons();
    // Tooltips show pinyin ("足三里 zúsānlǐ ST36"): Latin from a face that has
    // the tone marks.
    QToolTip::setFont(platform::mixedFont(QToolTip::font()));
    // The title names the program in its error boxes; the window system lists it
    // by its desktop entry. Not the toolkit's display name: that would be
    // appended to every caption.
    platform::setApplicationTitle(QStringLiteral("明针图录"));
    QGuiApplication::setDesktopFileName(QStringLiteral("mingzhen"));
    // The help file that comes with the program, from the start, so F1 in a menu
    // finds it before "索引" has been chosen.
    platform::help::setFile(QStringLiteral("qmhelp.hlp"));
    platform::help::installMenuHelpKey();
    // The user's paths stay relative to where the program was started.
    platform::startDirectory();
    const QString data = platform::dataDirectory();
    if (data.isEmpty() || !QDir::setCurrent(data))
        throw platform::Error(
            QStringLiteral("找不到程序的数据目录（应在 %1 旁的 share/mingzhen）。请重新安装本程序。")
                .arg(QCoreApplication::applicationDirPath()));
    // 简体 or 繁體: as the command line says, else as the desktop's language
    // suggests; Qt's own dialogs speak the same.
    platform::followScriptInToolkitTexts();
    try {
        platform::setScript(startScript(QCoreApplication::arguments()));
    } catch (const platform::Error& e) {
        platform::reportError(e.message()); // shown in 简体, as the texts stand
    }
}

int run()
{
    WindowSet windows;
    // Files lost or damaged since the build: said once, all together; the
    // program then goes on, and each view meets what it meets.
    QString damaged;
    try {
        prepare();
        if (const QStringList files = platform::damagedDataFiles(platform::dataDirectory()); !files.isEmpty())
            damaged = QStringLiteral("以下数据文件缺失或已损坏，用到它们的功能将无法使用：\n") +
                      files.join(u'\n') + QStringLiteral("\n请重新安装本程序，换回完好的数据文件。");
        windows.create();
    } catch (const std::exception& e) {
        // The error that ends start-up is its one message; damaged files found
        // before it are named there too.
        const QString error = platform::messageOf(e);
        platform::reportError(damaged.isEmpty() ? error : platform::reportText(error) + u'\n' + damaged);
        return 1;
    }
    if (!damaged.isEmpty()) platform::reportError(damaged);
    QWidget* main = windows.mainWindow();
    if (main->screen())
        main->setGeometry(main->screen()->geometry()); // fills the screen even without a window manager
    main->showFullScreen();
    const int code = QApplication::exec();
    platform::help::command(platform::help::Quit);
    return code;
}

} // namespace app
