#include "commandline.h"

#include "platform/datadir.h"
#include "platform/error.h"
#include "platform/manifest.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace app {

namespace {

// Options that make the program a command rather than a window.
constexpr const char* kCommandOptions[] = {"--check-data", "-h", "--help", "--help-all", "-v", "--version"};

// The toolkit's own options, which QApplication takes out of the arguments
// (with one dash or two): those after the first take a value.
constexpr std::string_view kToolkitFlags[] = {"reverse", "nograb",      "dograb",
                                              "sync",    "widgetcount", "nocursor"};
constexpr std::string_view kToolkitOptions[] = {"platform",
                                                "platformpluginpath",
                                                "platformtheme",
                                                "plugin",
                                                "qwindowgeometry",
                                                "qwindowicon",
                                                "qwindowtitle",
                                                "session",
                                                "display",
                                                "geometry",
                                                "style",
                                                "stylesheet",
                                                "title",
                                                "name",
                                                "visual",
                                                "ncols",
                                                "fn",
                                                "font",
                                                "bg",
                                                "background",
                                                "fg",
                                                "foreground",
                                                "btn",
                                                "button",
                                                "im",
                                                "inputstyle",
                                                "qmljsdebugger",
                                                "cmap"};

struct Options {
    QCommandLineOption checkData{QStringLiteral("check-data"),
                                 QStringLiteral("校验全部数据文件（大小与 SHA-256），逐个列出状态；"
                                                "有文件缺失或损坏时退出码为 1。")};
};

void describe(QCommandLineParser& parser, const Options& o)
{
    parser.setApplicationDescription(QStringLiteral("明针图录：针灸穴位参考。不带选项时打开程序窗口。"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(o.checkData);
}

} // namespace

bool isCommand(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char* o : kCommandOptions)
            if (std::strcmp(argv[i], o) == 0) return true;
        std::string_view arg = argv[i];
        // Anything but the toolkit's options goes to the command line's parser,
        // which names what it does not know instead of opening the windows.
        if (arg.size() < 2 || arg[0] != '-') return true;
        arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
        const std::string_view name = arg.substr(0, arg.find('='));
        if (std::find(std::begin(kToolkitFlags), std::end(kToolkitFlags), name) != std::end(kToolkitFlags))
            continue;
        if (std::find(std::begin(kToolkitOptions), std::end(kToolkitOptions), name) ==
            std::end(kToolkitOptions))
            return true;
        if (name.size() == arg.size()) ++i; // its value follows
    }
    return false;
}

int checkData(const QString& dataDir, QTextStream& out, QTextStream& err)
{
    if (dataDir.isEmpty()) {
        err << QStringLiteral("找不到程序的数据目录（应在 %1 旁的 share/mingzhen）。\n")
                   .arg(QCoreApplication::applicationDirPath());
        return 1;
    }
    std::vector<platform::ManifestEntry> entries;
    try {
        entries = platform::readManifest(dataDir);
    } catch (const platform::Error& e) {
        err << e.message() << u'\n';
        return 1;
    }
    int damaged = 0;
    for (const platform::ManifestEntry& e : entries) {
        const platform::FileState state = platform::checkFile(dataDir, e, true);
        damaged += state != platform::FileState::Intact;
        out << platform::describe(state) << u'\t' << e.name << u'\n';
    }
    out << QStringLiteral("数据目录 %1：%2 个文件，%3 个缺失或损坏。\n")
               .arg(dataDir)
               .arg(entries.size())
               .arg(damaged);
    return damaged == 0 ? 0 : 1;
}

int runCommand(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mingzhen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MZ_VERSION));
    QCommandLineParser parser;
    const Options o;
    describe(parser, o);
    parser.process(application); // --help, --version and bad options end here
    QTextStream out(stdout), err(stderr);
    if (parser.isSet(o.checkData)) return checkData(platform::dataDirectory(), out, err);
    parser.showHelp(2);
}

} // namespace app
