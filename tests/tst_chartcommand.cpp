#include "atlas/figures.h"
#include "platform/text.h"
#include "records/pointindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QStringList list(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

} // namespace

// `mingzhen --chart … --out …` as a user runs it, without a display.
class TestChartCommand : public QObject {
    Q_OBJECT

    struct Run {
        int code;
        QString out, err;
    };
    static Run run(const QStringList& args, const QString& directory)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(directory);
        p.start(QStringLiteral(MZ_BIN_DIR "/mingzhen"), args);
        if (!p.waitForFinished(60000)) return {-1, {}, {}};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    static QString output(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static QStringList filesIn(const QString& dir)
    {
        return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

private slots:
    // Each kind of output, by the file's ending; the names relative to the
    // directory the command runs in.
    void writesEachKind_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("begins");
        QTest::newRow("pdf") << list({"--chart", "8", "--out", "x.pdf"}) << QStringLiteral("x.pdf") << QByteArray("%PDF-");
        QTest::newRow("svg, a meridian, codes")
            << list({"--chart", "手太阴肺经", "--out", "lu.svg", "--labels", "code"}) << QStringLiteral("lu.svg")
            << QByteArray("<?xml");
        QTest::newRow("png at a size, in a folder below")
            << list({"--chart", "下肢前面部", "--out", "sub/x.png", "--size", "600x800"}) << QStringLiteral("sub/x.png")
            << QByteArray("\x89PNG");
    }
    void writesEachKind()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        QFETCH(QByteArray, begins);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const Run r = run(args, dir.path());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f(QDir(dir.path()).filePath(file));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        QVERIFY(f.read(begins.size()) == begins);
        if (file.endsWith(u".png")) {
            const QImage image(f.fileName());
            QCOMPARE(image.size(), QSize(600, 800));
        }
        if (file.endsWith(u".svg")) {
            f.seek(0);
            const QString svg = QString::fromUtf8(f.readAll());
            QVERIFY(svg.contains(QStringLiteral("LU11")));
            QVERIFY(!svg.contains(QStringLiteral("<image")));
        }
    }

    // The PDF of figure 8 is drawn, not pictured: no image in it, and its text
    // holds every point of the figure.
    void pdfIsAVectorPageWithEveryName()
    {
        QTemporaryDir dir;
        const Run r = run({QStringLiteral("--chart"), QStringLiteral("8"), QStringLiteral("--out"),
                           QStringLiteral("x.pdf")},
                          dir.path());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString file = QDir(dir.path()).filePath(QStringLiteral("x.pdf"));
        const QString images = output(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        QVERIFY2(!images.isEmpty(), "pdfimages (poppler-utils) listed nothing");
        QCOMPARE(images.trimmed().split(u'\n').size(), 2); // the two heading lines, no image
        const QString text = output(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file,
                                                                  QStringLiteral("-")})
                                 .remove(QRegularExpression(QStringLiteral("\\s")));
        const auto index = records::PointIndex::shared();
        QVERIFY(index);
        int names = 0;
        for (const auto& p : index->points())
            if (p.figure() == 8) {
                ++names;
                QVERIFY2(text.contains(p.name()), qPrintable(p.name()));
            }
        for (const atlas::FixedMark& m : atlas::kFixedMarkTable)
            if (m.figure == 8) QVERIFY(text.contains(platform::toQString(m.name)));
        QVERIFY(names > 10);
    }

    // What cannot be written is not written: the message says why, the status
    // is 1, nothing is left behind and what stood at the target stands as it
    // was.
    void refusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("standing"); // at x.pdf before the run: "", "fifo" or "device"
        QTest::newRow("no such figure") << list({"--chart", "26", "--out", "x.pdf"}) << QStringLiteral("26") << QString();
        QTest::newRow("no such meridian") << list({"--chart", "足太阳胆经", "--out", "x.pdf"}) << QStringLiteral("足太阳胆经")
                                          << QString();
        QTest::newRow("a folder that is a file")
            << list({"--chart", "8", "--out", "plain/x.pdf"}) << QStringLiteral("plain/x.pdf") << QString();
        QTest::newRow("a size that is none")
            << list({"--chart", "8", "--out", "x.png", "--size", "0x10"}) << QStringLiteral("0x10") << QString();
        QTest::newRow("an ending it does not write")
            << list({"--chart", "8", "--out", "x.jpg"}) << QStringLiteral("x.jpg") << QString();
        QTest::newRow("a FIFO at the target")
            << list({"--chart", "8", "--out", "x.pdf"}) << QStringLiteral("这是一个管道（FIFO），不是普通文件")
            << QStringLiteral("fifo");
        QTest::newRow("a device at the target, through a link")
            << list({"--chart", "8", "--out", "x.pdf"}) << QStringLiteral("这是一个设备文件，不是普通文件")
            << QStringLiteral("device");
    }
    void refusesWhatItCannotWrite()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        QFETCH(QString, standing);
        QTemporaryDir dir;
        QFile plain(QDir(dir.path()).filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString target = QDir(dir.path()).filePath(QStringLiteral("x.pdf"));
        if (standing == u"fifo") QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        if (standing == u"device") QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
        const Run r = run(args, dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QStringList left{QStringLiteral("plain")};
        if (!standing.isEmpty()) left << QStringLiteral("x.pdf");
        QCOMPARE(filesIn(dir.path()), left);
        struct stat st {};
        if (standing == u"fifo") QVERIFY(::lstat(QFile::encodeName(target).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        if (standing == u"device") QCOMPARE(QFileInfo(target).symLinkTarget(), QStringLiteral("/dev/full"));
    }
};

QTEST_MAIN(TestChartCommand)
#include "tst_chartcommand.moc"
