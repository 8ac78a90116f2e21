#include "commandline.h"
#include "app/printout.h"
#include "app/windowset.h"
#include "charts/chartexport.h"

#include "platform/datadir.h"
#include "platform/error.h"
#include "platform/manifest.h"
#include "platform/output.h"
#include "platform/script.h"
#include "platform/text.h"
#include "records/pointindex.h"
#include "search/searchcore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace app {

namespace {

using platform::shown;

// Options that make the program a command rather than a window.
constexpr const char* kCommandOptions[] = {"--check-data", "--search", "--show",    "--pdf", "-h",
                                           "--help",       "--help-all", "-v",     "--version", "--chart"};

// The toolkit's own options, which QApplication takes out of the arguments
// (with one dash or two), and the program's options for its windows; those of
// the second list take a value.
constexpr std::string_view kToolkitFlags[] = {"reverse",     "nograb",   "dograb",      "sync",
                                              "widgetcount", "nocursor", "traditional", "simplified"};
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
    QCommandLineOption search{
        QStringLiteral("search"),
        shown(QStringLiteral(
            "按穴名、拼音、代码、经名、特定穴或病证检索，如 --search 头痛 失眠；"
            "每行一个穴位（穴名、代码、归经、匹配的文字，以制表符分隔），"
            "最相关的在前：检索词是病证时先列其主穴、再列配穴，病证的治法写在标准错误输出；"
            "检索词可连写（头痛失眠），可用拼音（toutong）、同音字（便密）、英文病名（headache）、"
            "旧式代码（DU20）或标准穴名（水沟）；"
            "要排除某词，把检索词写在 -- 之后，如 --search -- 头痛 -失眠；找不到时退出码为 1；检索词合计最多 "
            "1000 个字。"))};
    QCommandLineOption show{
        QStringLiteral("show"),
        shown(QStringLiteral(
            "列出一个穴位的全部资料（也可用代码、完整拼音或标准穴名，如 水沟）；没有该穴位时退出码为 1。")),
        shown(QStringLiteral("穴名"))};
    QCommandLineOption traditional{
        QStringLiteral("traditional"),
        shown(QStringLiteral("以繁体字显示（台湾字形；香港、澳门地区用香港字形）；也用于窗口。"
                             "两个选项都不用时按系统语言：zh_TW、zh_HK、zh_MO 显示繁体，其余显示简体。"))};
    QCommandLineOption simplified{QStringLiteral("simplified"),
                                  shown(QStringLiteral("以简体字显示；也用于窗口。"))};
    QCommandLineOption pdf{
        QStringLiteral("pdf"),
        shown(QStringLiteral(
            "把后面列出的穴位写成 PDF 文件，每穴一页：穴名、拼音、代码、六栏资料（每栏至多 1500 "
            "字）和标出该穴的图，"
            "如 --pdf 卡片.pdf 合谷 足三里；相对路径以当前目录为准；"
            "只写普通文件（不写设备、管道或文件夹）；有不存在的穴位或写不完整时"
            "（磁盘已满、文件过大、没有权限）不留下文件，说明原因，退出码为 1。")),
        shown(QStringLiteral("文件"))};
    // The wall charts: --chart 8 --out 图8.pdf
    QCommandLineOption chart{
        QStringLiteral("chart"),
        shown(QStringLiteral("把一幅挂图写成文件：图的序号或图名（如 8、下肢前面部），或一条经脉"
                             "（如 手太阴肺经、LU，其穴位所在的各图依循行次序并排）；需要 --out。")),
        shown(QStringLiteral("图或经脉"))};
    QCommandLineOption out{
        QStringLiteral("out"),
        shown(QStringLiteral("--chart 写入的文件，按结尾写成 .pdf（矢量）、.svg 或 .png；"
                             "相对路径从当前目录算起；只写普通文件（不写设备、管道或文件夹）。"
                             "图或经脉不存在、尺寸不对或写不完整时（磁盘已满、文件过大、没有权限）"
                             "不留下文件，说明原因，退出码为 1。")),
        shown(QStringLiteral("文件"))};
    QCommandLineOption labels{
        QStringLiteral("labels"),
        shown(QStringLiteral("--chart 图上穴位旁标什么：name（穴名，默认）、code（代码）、"
                             "both（穴名和代码）或 none（不标）。")),
        QStringLiteral("name|code|both|none")};
    QCommandLineOption size{
        QStringLiteral("size"),
        shown(QStringLiteral("--chart 的尺寸：A4（默认）、A3，或“宽x高”像素，如 2480x3508。")),
        shown(QStringLiteral("A4|A3|宽x高"))};
    QCommandLineOption checkData{QStringLiteral("check-data"),
                                 shown(QStringLiteral("校验全部数据文件（大小与 SHA-256），逐个列出状态；"
                                                      "有文件缺失或损坏时退出码为 1。"))};
};

void describe(QCommandLineParser& parser, const Options& o)
{
    parser.setApplicationDescription(
        shown(QStringLiteral("明针图录：针灸穴位参考。不带选项时打开程序窗口。")));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(o.search);
    parser.addOption(o.show);
    parser.addOption(o.pdf);
    parser.addOption(o.chart);
    parser.addOption(o.out);
    parser.addOption(o.labels);
    parser.addOption(o.size);
    parser.addOption(o.checkData);
    parser.addOption(o.traditional);
    parser.addOption(o.simplified);
    parser.addPositionalArgument(shown(QStringLiteral("检索词")),
                                 shown(QStringLiteral("--search 的检索词，或 --pdf 的穴名，以空格分开。")),
                                 shown(QStringLiteral("[检索词或穴名...]")));
}

// A text as a terminal may show it: control characters (escape sequences
// among them) as U+FFFD.
QString printable(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control) c = QChar::ReplacementCharacter;
    return text;
}

// The length of a query: a few words (the longest group of synonyms holds 26);
// a megabyte of them would take gigabytes to rank.
constexpr qsizetype kQueryCap = 1000;

} // namespace

bool isCommand(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char* o : kCommandOptions)
            if (std::strcmp(argv[i], o) == 0 ||
                (std::strncmp(argv[i], o, std::strlen(o)) == 0 && argv[i][std::strlen(o)] == '='))
                return true;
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

bool displayAvailable(int argc, char* argv[])
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--")) arg.remove_prefix(1);
        for (const std::string_view name : {std::string_view("-platform"), std::string_view("-display")}) {
            std::string_view value;
            if (arg == name && i + 1 < argc)
                value = argv[i + 1];
            else if (arg.starts_with(name) && arg.substr(name.size()).starts_with('='))
                value = arg.substr(name.size() + 1);
            else
                continue;
            if (name == "-platform")
                platform = QByteArray(value.data(), qsizetype(value.size()));
            else
                display = display || !value.empty();
        }
    }
    // Platforms that draw without a desktop: offscreen, vnc, linuxfb, eglfs …
    for (const QByteArray& choice : platform.split(';')) {
        const QByteArray name = choice.split(':').constFirst().trimmed();
        if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland")) return true;
    }
    return display;
}

int noDisplay()
{
    std::fputs(
        QStringLiteral("需要图形界面：找不到可用的显示（没有设置 DISPLAY 或 WAYLAND_DISPLAY，或连接不上）。"
                       "请在图形桌面中启动本程序；不开窗口时可用 --search、--show、--pdf 和 --check-data，"
                       "详见 mingzhen --help。\n")
            .toUtf8()
            .constData(),
        stderr);
    return 1;
}

namespace {

struct Held {
    QtMsgType type;
    QByteArray category, text;
};
QtMessageHandler previousHandler = nullptr;
std::vector<Held>* held = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // The toolkit found no platform to run on: our words, and no abort.
        noDisplay();
        std::_Exit(1);
    }
    held->push_back({type, QByteArray(context.category), text.toUtf8()});
}

} // namespace

DisplayGuard::DisplayGuard()
{
    held = new std::vector<Held>;
    previousHandler = qInstallMessageHandler(holdMessage);
}

DisplayGuard::~DisplayGuard()
{
    qInstallMessageHandler(previousHandler);
    for (const Held& h : *held) {
        const QMessageLogContext context(nullptr, 0, nullptr, h.category.constData());
        qt_message_output(h.type, context, QString::fromUtf8(h.text));
    }
    delete held;
    held = nullptr;
}

int checkData(const QString& dataDir, QTextStream& out, QTextStream& err)
{
    if (dataDir.isEmpty()) {
        err << shown(QStringLiteral(
                         "找不到程序的数据目录（应在 %1 旁的 share/mingzhen）。请重新安装本程序。\n"))
                   .arg(QCoreApplication::applicationDirPath());
        return 1;
    }
    std::vector<platform::ManifestEntry> entries;
    try {
        entries = platform::readManifest(dataDir);
    } catch (const platform::Error& e) {
        err << shown(e.message()) << u'\n';
        return 1;
    }
    int damaged = 0;
    for (const platform::ManifestEntry& e : entries) {
        const platform::FileState state = platform::checkFile(dataDir, e, true);
        damaged += state != platform::FileState::Intact;
        out << shown(platform::describe(state)) << u'\t' << e.name << u'\n';
    }
    out << shown(QStringLiteral("数据目录 %1：%2 个文件，%3 个缺失或损坏。\n"))
               .arg(dataDir)
               .arg(entries.size())
               .arg(damaged);
    if (damaged == 0) return 0;
    err << shown(QStringLiteral("请重新安装本程序，换回完好的数据文件。\n"));
    return 1;
}

int searchPoints(const QStringList& terms, QTextStream& out, QTextStream& err)
{
    if (const qsizetype length = terms.join(u' ').size(); length > kQueryCap) {
        err << shown(QStringLiteral("检索词太长（%1 个字符，最多 %2 个）。请用几个词检索。\n"))
                   .arg(length)
                   .arg(kQueryCap);
        return 2;
    }
    std::shared_ptr<const records::PointIndex> index;
    try {
        index = records::PointIndex::required();
    } catch (const platform::Error& e) {
        err << shown(e.message()) << u'\n';
        return 1;
    }
    search::Synonyms synonyms;
    try {
        synonyms = search::Synonyms::fromDataDirectory();
    } catch (const platform::Error& e) {
        err << shown(QStringLiteral("只按原词检索：%1\n")).arg(shown(e.message()));
    }
    QStringList problems;
    search::Lists lists = search::Lists::fromDataDirectory(&problems);
    for (const QString& p : problems)
        err << shown(QStringLiteral("检索资料不全，照常检索：%1\n")).arg(shown(p));
    const search::Searcher searcher(index, std::move(synonyms), std::move(lists));
    // Terms typed in traditional characters are read as such term by term.
    const search::Result result = searcher.search(terms.join(u' '));
    // What the terms were read as, the treatments they name and the nearest
    // words to what found nothing go to the error stream, each as shown: the
    // results stay one point a line.
    for (const QString& note : search::notesOf(result))
        err << note << u'\n';
    for (const search::Hit& hit : result.hits) {
        const search::Match& m = hit.shown();
        const QString field = platform::toQString(records::columnName(m.column));
        out << QStringList{printable(shown(hit.point->name())), printable(hit.point->code()),
                           printable(shown(hit.point->text(records::Column::Meridian))),
                           shown(field) + u'：' + printable(shown(hit.point->text(m.column)))}
                   .join(u'\t')
            << u'\n';
    }
    return result.hits.empty() ? 1 : 0;
}

int showPoint(const QString& typed, QTextStream& out, QTextStream& err)
{
    std::shared_ptr<const records::PointIndex> index;
    try {
        index = records::PointIndex::required();
    } catch (const platform::Error& e) {
        err << shown(e.message()) << u'\n';
        return 1;
    }
    const records::PointIndex::Point* p = index->find(typed);
    if (!p)
        if (const auto t = records::resolveTyped(typed)) p = index->find(t->name);
    if (!p) {
        err << shown(QStringLiteral("没有该穴位的相关资料：%1\n")).arg(typed);
        return 1;
    }
    using records::Column;
    for (Column c : {Column::Name, Column::Pinyin, Column::Code, Column::Meridian, Column::Location,
                     Column::Indications, Column::Technique, Column::Category, Column::Notes})
        out << shown(platform::toQString(records::columnName(c))) << QStringLiteral(": ")
            << printable(c == Column::Pinyin || c == Column::Code ? p->text(c) : shown(p->text(c))) << u'\n';
    return 0;
}

int writeCards(const QString& file, const QStringList& names, QTextStream& out, QTextStream& err)
{
    if (names.isEmpty()) {
        err << shown(QStringLiteral("--pdf 需要穴名，如：mingzhen --pdf 卡片.pdf 合谷 足三里\n"));
        return 2;
    }
    // Where the user's path says, from the directory the command started in.
    const QString path = platform::userPath(file);
    try {
        records::PointIndex::required(); // names the file and what is wrong
        exporting::writeCardsPdf(names, path);
    } catch (const platform::Error& e) {
        err << shown(e.message()) << u'\n';
        return 1;
    }
    out << shown(QStringLiteral("已写入 %1（%2个穴位）。\n"))
               .arg(QDir::toNativeSeparators(path))
               .arg(names.size());
    return 0;
}

namespace {

int runParsed(QCommandLineParser& parser, const Options& o, QTextStream& out, QTextStream& err)
{
    if (int(parser.isSet(o.search)) + int(parser.isSet(o.show)) + int(parser.isSet(o.checkData)) +
            int(parser.isSet(o.pdf)) + int(parser.isSet(o.chart)) >
        1) {
        err << shown(QStringLiteral("--search、--show、--pdf、--chart 和 --check-data 一次只能用一个。\n"));
        return 2;
    }
    if (parser.isSet(o.chart) != parser.isSet(o.out) ||
        (!parser.isSet(o.chart) && (parser.isSet(o.labels) || parser.isSet(o.size)))) {
        err << shown(QStringLiteral("--chart 和 --out 要一起用，--labels、--size 只用于 --chart，"
                                    "如：mingzhen --chart 8 --out 图8.pdf\n"));
        return 2;
    }
    if (parser.isSet(o.chart))
        return charts::chartCommand(parser.value(o.chart), parser.value(o.out), parser.value(o.labels),
                                    parser.value(o.size), out, err);
    if (parser.isSet(o.pdf)) return writeCards(parser.value(o.pdf), parser.positionalArguments(), out, err);
    if (parser.isSet(o.checkData)) return checkData(platform::dataDirectory(), out, err);
    if (parser.isSet(o.show)) return showPoint(parser.value(o.show), out, err);
    if (parser.isSet(o.search)) {
        if (parser.positionalArguments().isEmpty()) {
            err << shown(QStringLiteral("--search 需要检索词，如：mingzhen --search 头痛\n"));
            return 2;
        }
        return searchPoints(parser.positionalArguments(), out, err);
    }
    parser.showHelp(2);
}

} // namespace

int runCommand(int argc, char* argv[])
{
    // A PDF or a chart needs fonts and pictures, not a display.
    bool pdf = false;
    for (int i = 1; i < argc; ++i)
        pdf = pdf || std::strcmp(argv[i], "--pdf") == 0 || std::strncmp(argv[i], "--pdf=", 6) == 0 ||
              std::strcmp(argv[i], "--chart") == 0 || std::strncmp(argv[i], "--chart=", 8) == 0;
    if (pdf) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> made =
        pdf ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& application = *made;
    QCoreApplication::setApplicationName(QStringLiteral("mingzhen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MZ_VERSION));
    // 简体 or 繁體 as the windows choose it: as the command line says, else as
    // the locale suggests (zh_TW, zh_HK, zh_MO: 繁體); the messages, the
    // output and --help alike, Qt's own lines of --help too.
    const QStringList arguments = QCoreApplication::arguments();
    try {
        platform::followScriptInToolkitTexts();
        platform::setScript(startScript(arguments));
    } catch (const platform::Error& e) {
        // Asked for, 繁體 is a promise; only suggested by the locale, the
        // command goes on in 简体, as the texts stand.
        if (arguments.contains(QStringLiteral("--traditional"))) {
            QTextStream(stderr) << e.message() << u'\n';
            return 1;
        }
    }
    // "--search 头痛 -失眠": the parser would take "-失眠" for options; say how
    // to write it.
    bool searching = false;
    for (const QString& arg : arguments.mid(1)) {
        if (arg == u"--") break;
        searching = searching || arg == u"--search";
        if (searching && arg.size() > 1 && arg[0] == u'-' && arg[1] != u'-' && arg != u"-h" && arg != u"-v") {
            QTextStream(stderr) << shown(QStringLiteral(
                                             "“%1”以“-”开头，会被当作选项。要排除某词，把检索词写在 -- "
                                             "之后，如：mingzhen --search -- 头痛 -失眠\n"))
                                       .arg(printable(arg));
            return 2;
        }
    }
    QCommandLineParser parser;
    const Options o;
    describe(parser, o);
    parser.process(application); // --help, --version and bad options end here
    // What a command prints is its result: lost output is a failure.
    platform::StandardOutput standardOutput;
    QTextStream out(&standardOutput), err(stderr);
    const int code = runParsed(parser, o, out, err);
    out.flush();
    if (standardOutput.error() == 0) return code;
    err << shown(QStringLiteral("无法写出结果（标准输出）：%1。\n"))
               .arg(shown(platform::writeFailure(standardOutput.error())));
    return 1;
}

} // namespace app
