#include "app/commandline.h"

#include "platform/datadir.h"
#include "records/pointindex.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace {

QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

} // namespace

// The command line: which arguments make a command, and the commands as a user
// runs them, without a display.
class TestCommandLine : public QObject {
    Q_OBJECT

    struct Run {
        int code;
        QString out, err;
    };
    // In `folder` when one is given; as the user nobody when `unprivileged`
    // and the test runs as root.
    static Run run(const QStringList& args, const QString& folder = {}, bool unprivileged = false)
    {
        QProcess p;
        if (!folder.isEmpty()) p.setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        if (unprivileged && geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody) return {-2, {}, {}};
            p.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                                           QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                                                           QStringLiteral("--clear-groups"),
                                                           QStringLiteral(MZ_BIN_DIR "/mingzhen")} +
                                                   args);
        } else {
            p.start(QStringLiteral(MZ_BIN_DIR "/mingzhen"), args);
        }
        if (!p.waitForFinished(60000)) return {-1, {}, {}};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void whatMakesACommand_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("command");
        QTest::newRow("nothing: the windows") << list({}) << false;
        QTest::newRow("toolkit options: the windows")
            << list({"-platform", "xcb", "--style=Fusion", "-reverse"}) << false;
        QTest::newRow("--check-data") << list({"--check-data"}) << true;
        QTest::newRow("--help after a toolkit option") << list({"-style", "Fusion", "--help"}) << true;
        QTest::newRow("an unknown option") << list({"--bogus"}) << true;
        QTest::newRow("a stray word") << list({"合谷"}) << true;
    }
    void whatMakesACommand()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, command);
        std::vector<QByteArray> bytes{"mingzhen"};
        for (const QString& a : args)
            bytes.push_back(a.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        QCOMPARE(app::isCommand(int(argv.size()), argv.data()), command);
    }

    void commandsRunWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("--check-data on the build's data") << list({"--check-data"}) << 0 << "0 个缺失或损坏";
        QTest::newRow("--version") << list({"--version"}) << 0 << "mingzhen 1.0";
        QTest::newRow("--help") << list({"--help"}) << 0 << "--check-data";
        QTest::newRow("an unknown option") << list({"--bogus"}) << 1 << "bogus";
        QTest::newRow("--search finds") << list({"--search", "不寐"}) << 0 << "神门\tHT7\t手少阴心经\t主治：";
        QTest::newRow("--search, two terms") << list({"--search", "头痛", "失眠"}) << 0 << "安眠\t";
        QTest::newRow("--search finds nothing") << list({"--search", "xyzzy"}) << 1 << "";
        QTest::newRow("--search without terms") << list({"--search"}) << 2 << "检索词";
        QTest::newRow("--show") << list({"--show", "合谷"}) << 0 << "归经: 手阳明大肠经\n";
        QTest::newRow("--show a code") << list({"--show", "ST36"}) << 0 << "穴名: 足三里\n";
        QTest::newRow("--show an unknown point") << list({"--show", "无此穴"}) << 1 << "无此穴";
        QTest::newRow("--show a name typed in traditional characters")
            << list({"--show", "陰陵泉"}) << 0 << "穴名: 阴陵泉\n";
        QTest::newRow("--traditional --show")
            << list({"--traditional", "--show", "合谷"}) << 0 << "歸經: 手陽明大腸經\n";
        QTest::newRow("--traditional --search")
            << list({"--traditional", "--search", "不寐"}) << 0 << "神門\tHT7\t手少陰心經\t主治：";
    }
    void commandsRunWithoutADisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        const Run r = run(args);
        QCOMPARE(r.code, code);
        QVERIFY2((r.out + r.err).contains(says), qPrintable(r.out + r.err));
        // Results one a line, the name first.
        if (args.first() == QStringLiteral("--search") && code == 0)
            for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts))
                QCOMPARE(line.split(u'\t').size(), 4);
    }

    // The search's query forms from the command line: exclusion after "--"
    // (and how to write it when "--" is missing), what a term was read as and
    // the nearest words on the error stream, results on the output; --show
    // takes standard names, older codes and names with 穴.
    void queryFormsOnTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("firstLine"); // how the output begins
        QTest::addColumn<QString>("notOut");    // a line the output must not have
        QTest::addColumn<QString>("err");       // what the error stream holds, parts separated by "|"
        QTest::newRow("an exclusion after --") << list({"--search", "--", "头痛", "-失眠"}) << 0 << ""
                                               << "百会\t"
                                               << "排除：失眠";
        QTest::newRow("an exclusion without --") << list({"--search", "头痛", "-失眠"}) << 2 << ""
                                                 << ""
                                                 << "mingzhen --search -- 头痛 -失眠";
        QTest::newRow("pinyin of a complaint") << list({"--search", "toutong"}) << 0 << ""
                                               << ""
                                               << "“toutong”按“头痛”检索";
        QTest::newRow("a homophone") << list({"--search", "便密"}) << 0 << ""
                                     << ""
                                     << "“便密”按“便秘”检索";
        QTest::newRow("nothing found") << list({"--search", "失眼"}) << 1 << ""
                                       << ""
                                       << "您是不是要找：|失眠";
        QTest::newRow("a code with a space") << list({"--search", "LI", "4"}) << 0 << "合谷\tLI4\t"
                                             << ""
                                             << "";
        QTest::newRow("an older code") << list({"--search", "DU20"}) << 0 << "百会\tGV20\t"
                                       << ""
                                       << "";
        QTest::newRow("--show a standard name") << list({"--show", "水沟"}) << 0 << "穴名: 人中\n"
                                                << ""
                                                << "";
        QTest::newRow("--show an older code") << list({"--show", "REN12"}) << 0 << "穴名: 中脘\n"
                                              << ""
                                              << "";
        QTest::newRow("--show a name with 穴") << list({"--show", "足三里穴"}) << 0 << "穴名: 足三里\n"
                                               << ""
                                               << "";
    }
    void queryFormsOnTheCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, firstLine);
        QFETCH(QString, notOut);
        QFETCH(QString, err);
        const Run r = run(args);
        QCOMPARE(r.code, code);
        QVERIFY2(firstLine.isEmpty() || r.out.startsWith(firstLine), qPrintable(r.out.left(200)));
        if (!notOut.isEmpty())
            QVERIFY2(!r.out.contains(notOut) && !r.out.isEmpty(), qPrintable(r.out.left(200)));
        for (const QString& part : err.split(u'|'))
            QVERIFY2(r.err.contains(part), qPrintable(r.err));
    }

    // `--pdf`: one page per point with its card and its marked figure; the
    // whole file or none.
    static QString pdfText(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
        if (!p.waitForFinished(60000)) return {};
        return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
    }
    void pdfCards()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("卡片.pdf"));
        const Run r = run({QStringLiteral("--pdf"), file, QStringLiteral("合谷"), QStringLiteral("ST36")});
        QCOMPARE(r.code, 0);
        const QString text = pdfText(file);
        QVERIFY2(!text.isEmpty(), "pdftotext (poppler-utils) read nothing");
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        const auto index = records::PointIndex::shared();
        QVERIFY(index);
        for (const char* name : {"合谷", "足三里"}) {
            const auto* p = index->find(QString::fromUtf8(name));
            QVERIFY(text.contains(p->name() + records::PointIndex::joinedPinyin(p->pinyin()) + p->code()));
            for (records::Column c : {records::Column::Meridian, records::Column::Location,
                                      records::Column::Indications, records::Column::Technique,
                                      records::Column::Category, records::Column::Notes})
                QVERIFY2(text.contains(QString(p->text(c)).remove(QRegularExpression(QStringLiteral("\\s")))),
                         qPrintable(p->text(c)));
        }
        // Each page holds its figure as an image three times the figure's size.
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        QVERIFY(images.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(images.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        int figures = 0;
        for (const QString& line : lines)
            if (line.simplified().contains(QStringLiteral(" image 1134 1587 "))) ++figures;
        QCOMPARE(figures, 2);
    }

    // The file goes where the path says, a relative path from the folder the
    // command runs in, and nowhere else: never into the data folder.
    void pdfGoesWhereThePathSays_data()
    {
        QTest::addColumn<QString>("path"); // "<abs>/" stands for another folder's absolute path
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("written"); // where the file is then, from the folder run in
        QTest::addColumn<bool>("unprivileged"); // as a user whom permissions stop
        QTest::newRow("relative") << "out.pdf" << 0 << "out.pdf" << false;
        QTest::newRow("relative, into a folder") << "sub/out.pdf" << 0 << "sub/out.pdf" << false;
        QTest::newRow("absolute") << "<abs>/out.pdf" << 0 << "<abs>/out.pdf" << false;
        QTest::newRow("a missing folder") << "missing/out.pdf" << 1 << "" << false;
        QTest::newRow("a read-only folder") << "readonly/out.pdf" << 1 << "" << true;
    }
    void pdfGoesWhereThePathSays()
    {
        QFETCH(QString, path);
        QFETCH(int, code);
        QFETCH(QString, written);
        QFETCH(bool, unprivileged);
        QTemporaryDir scratch, other;
        const QString abs = other.path();
        for (const char* sub : {"sub", "readonly"})
            QVERIFY(QDir(scratch.path()).mkdir(QLatin1String(sub)));
        // Open to all but the read-only folder, so that only it can stop the write.
        for (const QString& folder : {scratch.path(), other.path(), scratch.filePath(QStringLiteral("sub"))})
            QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
        QVERIFY(QFile::setPermissions(scratch.filePath(QStringLiteral("readonly")),
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::ExeOther));
        auto files = [](const QString& root) {
            QStringList out;
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                out << it.next();
            out.sort();
            return out;
        };
        const QStringList dataBefore = files(QStringLiteral(MZ_DATA_DIR));
        const Run r = run({QStringLiteral("--pdf"), QString(path).replace(QStringLiteral("<abs>"), abs),
                           QStringLiteral("合谷")},
                          scratch.path(), unprivileged);
        if (r.code == -2) QSKIP("no user nobody to run as");
        QVERIFY2(r.code == code, qPrintable(r.out + r.err));
        QStringList expected;
        if (!written.isEmpty())
            expected << QDir(scratch.path()).absoluteFilePath(QString(written).replace(QStringLiteral("<abs>"), abs));
        QCOMPARE(files(scratch.path()) + files(other.path()), expected);
        QCOMPARE(files(QStringLiteral(MZ_DATA_DIR)), dataBefore);
        if (code == 0) QVERIFY2(r.out.contains(expected.first()), qPrintable(r.out)); // says where
    }

    void pdfRefusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("intoAFile"); // a folder path that is a file
        QTest::addColumn<QString>("said");
        QTest::newRow("an unknown point") << list({"合谷", "不存在"}) << false << QStringLiteral("不存在");
        QTest::newRow("a folder that is a file") << list({"合谷"}) << true << QStringLiteral("无法写入");
    }
    void pdfRefusesWhatItCannotWrite()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, intoAFile);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QString file = dir.filePath(QStringLiteral("out.pdf"));
        if (intoAFile) {
            QFile plain(dir.filePath(QStringLiteral("plain")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            file = dir.filePath(QStringLiteral("plain/out.pdf"));
        }
        const Run r = run(QStringList{QStringLiteral("--pdf"), file} + names);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), intoAFile ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
