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
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
    static Run run(const QStringList& args, const QString& folder = {}, bool unprivileged = false,
                   const QString& program = QStringLiteral(MZ_BIN_DIR "/mingzhen"))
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
            p.start(program, args);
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
        // The windows, where there is no display: said, not aborted.
        QTest::newRow("the windows without a display") << list({"-style", "Fusion"}) << 1 << "需要图形界面";
        QTest::newRow("the windows on a display that is not there")
            << list({"-display", ":54321"}) << 1 << "需要图形界面";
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
        QTest::newRow("an empty name") << list({"合谷", ""}) << false << QStringLiteral("“”（空的穴名）");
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

    // What the commands write goes only into a regular file, whole or not at
    // all; lost output fails. Each case: exit 1, the reason said, no file
    // left behind, and whatever stood at the target untouched.
    void outputTargets_data()
    {
        QTest::addColumn<QString>("target"); // what stands where the PDF is to go
        QTest::addColumn<QString>("shell");  // how the command is run, "$@" its arguments
        QTest::addColumn<QString>("said");
        const QString plain = QStringLiteral("exec \"$@\"");
        QTest::newRow("a device node") << "device" << plain << "这是一个设备文件，不是普通文件";
        QTest::newRow("a FIFO") << "fifo" << plain << "这是一个管道（FIFO），不是普通文件";
        QTest::newRow("a folder") << "folder" << plain << "这是一个文件夹，不是普通文件";
        QTest::newRow("a full file system") << "full" << plain << "磁盘已满";
        QTest::newRow("past the file size limit")
            << "none" << QStringLiteral("ulimit -f 100; exec \"$@\"") << "文件过大，超出了系统允许的文件大小";
        QTest::newRow("standard output closed")
            << "stdout" << QStringLiteral("exec \"$@\" >&-") << "无法写出结果（标准输出）：输出已关闭";
        QTest::newRow("standard output on a full device")
            << "stdout" << QStringLiteral("exec \"$@\" >/dev/full") << "无法写出结果（标准输出）：磁盘已满";
    }
    void outputTargets()
    {
        QFETCH(QString, target);
        QFETCH(QString, shell);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("卡片.pdf"));
        const QByteArray native = QFile::encodeName(out);
        struct stat before {};
        if (target == u"device" && ::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("no right to make a device node here");
        if (target == u"fifo") QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        if (target == u"folder") QVERIFY(QDir().mkdir(out));
        // A small file system of its own, filled by the PDF; or, where none can
        // be mounted, the size limit row stands for it.
        const QString mounted = dir.filePath(QStringLiteral("small"));
        QString file = out;
        if (target == u"full") {
            QVERIFY(QDir().mkdir(mounted));
            if (QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                   QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mounted}) != 0)
                QSKIP("no small file system can be mounted here");
            file = mounted + QStringLiteral("/卡片.pdf");
        }
        const bool exists = ::stat(native.constData(), &before) == 0;
        const QStringList command = target == u"stdout"
                                        ? QStringList{QStringLiteral("--show"), QStringLiteral("合谷")}
                                        : QStringList{QStringLiteral("--pdf"), file, QStringLiteral("合谷"),
                                                      QStringLiteral("足三里")};
        const Run r = run(QStringList{QStringLiteral("-c"), shell, QStringLiteral("sh"),
                                      QStringLiteral(MZ_BIN_DIR "/mingzhen")} +
                              command,
                          {}, false, QStringLiteral("sh"));
        const QStringList left =
            QDir(target == u"full" ? mounted : dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (target == u"full") QProcess::execute(QStringLiteral("umount"), {mounted});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
        // No partial file; what stood there stands as it was.
        struct stat after {};
        if (exists) {
            QCOMPARE(left, QStringList{QFileInfo(out).fileName()});
            QCOMPARE(::stat(native.constData(), &after), 0);
            QCOMPARE(after.st_mode, before.st_mode);
            QCOMPARE(after.st_rdev, before.st_rdev);
            QCOMPARE(after.st_ino, before.st_ino);
        } else {
            QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
        }
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
