#include "app/commandline.h"
#include "app/windowset.h"
#include "atlas/atlasview.h"
#include "course/catalogue.h"
#include "course/courseview.h"
#include "platform/datadir.h"
#include "platform/errorreport.h"
#include "platform/gbk.h"
#include "platform/help.h"
#include "platform/manifest.h"
#include "platform/text.h"
#include "records/pointindex.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every test here damages files: it works on a copy of the data directory,
// which becomes the program's data directory and working directory.
bool useCopyOfData(const QTemporaryDir& copy)
{
    QDirIterator it(QStringLiteral(MZ_DATA_DIR), QDir::Files);
    while (it.hasNext()) {
        it.next();
        if (!QFile::copy(it.filePath(), copy.filePath(it.fileName()))) return false;
    }
    platform::setDataDirectory(copy.path());
    return QDir::setCurrent(copy.path());
}

} // namespace

// Every data file the program reads, missing, empty, cut short or garbage: a
// table stops start-up with a clear message; anything else gives the error
// report and leaves the view as it was. Never a crash, a hang or a second box.
class TestRobustness : public QObject {
    Q_OBJECT

    QTemporaryDir data_;

    enum Damage { Missing, Empty, Truncated, Garbage };

    QString path(const QString& file) const { return data_.filePath(file); }

    // Damages `file`; returns its original content for restore().
    QByteArray damage(const QString& file, Damage how)
    {
        QFile f(path(file));
        f.open(QIODevice::ReadOnly);
        const QByteArray original = f.readAll();
        f.close();
        QByteArray bytes;
        switch (how) {
        case Missing:
            QFile::remove(path(file));
            return original;
        case Empty:
            break;
        case Truncated:
            bytes = original.left(original.size() / 2);
            if (file.endsWith(QLatin1String(".txt"))) {
                // Cut inside a character: keep the first byte of the first two-byte
                // character past the middle.
                qsizetype i = 0;
                while (i < original.size() && (i < original.size() / 2 || uchar(original[i]) < 0x81))
                    i += uchar(original[i]) < 0x80 ? 1 : 2;
                bytes = original.left(i + 1);
            }
            break;
        case Garbage:
            bytes.resize(original.size());
            for (auto& b : bytes)
                b = char(QRandomGenerator::global()->bounded(256));
            break;
        }
        QFile out(path(file));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        return original;
    }
    void restore(const QString& file, const QByteArray& original)
    {
        QFile out(path(file));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(original);
    }
    static void addRows(const QStringList& files)
    {
        const char* names[] = {"missing", "empty", "truncated", "garbage"};
        for (const QString& f : files)
            for (int how = Missing; how <= Garbage; ++how)
                QTest::newRow(qPrintable(f + u' ' + QLatin1String(names[how]))) << f << how;
    }
    static void oneBoxNaming(const testsupport::ModalAnswerer& answerer, const QString& file)
    {
        QCOMPARE(answerer.seen.size(), size_t(1));
        QVERIFY2(answerer.seen[0].text.contains(file), qPrintable(answerer.seen[0].text));
        QCOMPARE(answerer.seen[0].openModals, 1);
    }

private slots:
    void initTestCase() { QVERIFY(useCopyOfData(data_)); }

    void aBrokenTableStopsStartUp_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("how");
        addRows({QStringLiteral("xwsjk.DB"), QStringLiteral("jlzxxj.db")});
    }
    void aBrokenTableStopsStartUp()
    {
        QFETCH(QString, file);
        QFETCH(int, how);
        const QByteArray original = damage(file, Damage(how));
        testsupport::ModalAnswerer answerer;
        QTimer watchdog; // had start-up gone on; gone with this row
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
        watchdog.start(5000);
        const int code = app::run();
        restore(file, original);
        QCOMPARE(code, 1);
        // The table's own error ends start-up, in one box that also lists a
        // file whose size changed. Never two boxes at once.
        QCOMPARE(answerer.seen.size(), size_t(1));
        for (const auto& box : answerer.seen) {
            QVERIFY2(box.text.contains(file), qPrintable(box.text));
            QCOMPARE(box.openModals, 1);
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    void aBrokenFigureKeepsTheAtlasAsItWas_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("how");
        QStringList files;
        for (const atlas::AtlasFigure& f : atlas::kAtlasFigureTable)
            files << platform::toQString(f.file);
        addRows(files);
    }
    void aBrokenFigureKeepsTheAtlasAsItWas()
    {
        QFETCH(QString, file);
        QFETCH(int, how);
        const QByteArray original = damage(file, Damage(how));
        testsupport::ModalAnswerer answerer;
        {
            atlas::TForm18 view;
            if (file == QStringLiteral("qm00011.bmp")) {
                // Figure 1 fails at creation: the built-in picture stays, no figure.
                QCOMPARE(view.CurrentFigure, 0);
                QCOMPARE(view.Image1->image(), atlas::builtInFigure().convertToFormat(QImage::Format_RGB32));
            } else {
                const QImage before = view.Image1->image();
                int n = 0;
                for (const atlas::AtlasFigure& f : atlas::kAtlasFigureTable)
                    if (platform::toQString(f.file) == file) n = f.number;
                platform::guarded([&] { view.FigureItemClick(n); });
                QCOMPARE(view.CurrentFigure, 1);
                QCOMPARE(view.Image1->image(), before);
            }
        }
        restore(file, original);
        oneBoxNaming(answerer, file);
    }

    // Figure 1 with another figure's bitmap of the same size is a sound bitmap,
    // found wrong by its content at creation: the built-in picture stays, with
    // one message naming the file.
    void aWrongFigureOneIsFoundAtCreation()
    {
        const QString file = QStringLiteral("qm00011.bmp");
        QFile own(path(file)), other(path(QStringLiteral("qm00021.bmp")));
        QVERIFY(own.open(QIODevice::ReadOnly) && other.open(QIODevice::ReadOnly));
        const QByteArray original = own.readAll();
        restore(file, other.readAll());
        testsupport::ModalAnswerer answerer;
        {
            atlas::TForm18 view;
            QCOMPARE(view.CurrentFigure, 0);
            QCOMPARE(view.Image1->image(), atlas::builtInFigure().convertToFormat(QImage::Format_RGB32));
        }
        restore(file, original);
        oneBoxNaming(answerer, file);
    }

    void aBrokenCourseFileKeepsTheRest_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("how");
        QStringList files;
        for (const course::CourseEntry& e : course::kCourseCatalogue)
            files << platform::toQString(e.picture) << platform::toQString(e.text);
        addRows(files);
    }
    void aBrokenCourseFileKeepsTheRest()
    {
        QFETCH(QString, file);
        QFETCH(int, how);
        const QByteArray original = damage(file, Damage(how));
        testsupport::ModalAnswerer answerer;
        {
            course::TForm19 view;
            const QImage picture = view.Image1->image();
            int index = 0;
            for (size_t i = 0; i < course::kCourseCatalogue.size(); ++i) {
                const course::CourseEntry& e = course::kCourseCatalogue[i];
                if (platform::toQString(e.picture) == file || platform::toQString(e.text) == file)
                    index = int(i);
            }
            view.ComboBox1->setCurrentIndex(index);
            platform::guarded([&] { view.ComboBox1Click(); });
            const auto& entry = course::kCourseCatalogue[size_t(index)];
            if (how == Empty && file.endsWith(QLatin1String(".txt"))) {
                // An empty text is a text: the choice goes through with nothing to read.
                QVERIFY(answerer.seen.empty());
                QCOMPARE(view.Memo1->toPlainText(), QString());
                QVERIFY(view.Timer1->isActive());
                restore(file, original);
                return;
            }
            // The steps before the failing one are done, none after it.
            QCOMPARE(view.Label3->text(), platform::toQString(entry.direction));
            if (file.endsWith(QLatin1String(".txt")))
                QCOMPARE(view.Memo1->toPlainText(), QStringLiteral("\n\n"));
            else
                QVERIFY(view.Memo1->toPlainText().size() > 100);
            QCOMPARE(view.Image1->image(), picture);
            QVERIFY(!view.Timer1->isActive());
        }
        restore(file, original);
        oneBoxNaming(answerer, file);
    }

    void aBrokenHelpFileIsTheViewersBusiness_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("how");
        addRows({QStringLiteral("qmhelp.hlp")});
    }
    void aBrokenHelpFileIsTheViewersBusiness()
    {
        QFETCH(QString, file);
        QFETCH(int, how);
        const QByteArray original = damage(file, Damage(how));
        testsupport::ModalAnswerer answerer;
        platform::help::setFile(file);
        platform::help::command(platform::help::Contents);
        QVERIFY(platform::help::viewer() && platform::help::viewer()->isVisible());
        if (how != Truncated)
            QVERIFY(platform::help::viewer()->toPlainText().contains(QStringLiteral("无法读取帮助文件")));
        platform::help::command(platform::help::Quit);
        restore(file, original);
        QVERIFY(answerer.seen.empty());
    }
};

namespace {

void putU16(QByteArray& b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}
void putU32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// A BMP file: headers for `width` x `height`, `bits` per pixel, `compression`,
// then `extra` (palette or masks) and `pixels`.
QByteArray bmp(int width, int height, int bits, int compression, const QByteArray& extra,
               const QByteArray& pixels)
{
    QByteArray b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    putU32(b, 2, quint32(54 + extra.size() + pixels.size()));
    putU32(b, 10, quint32(54 + extra.size()));
    putU32(b, 14, 40);
    putU32(b, 18, quint32(width));
    putU32(b, 22, quint32(height));
    putU16(b, 26, 1);
    putU16(b, 28, quint16(bits));
    putU32(b, 30, quint32(compression));
    putU32(b, 34, quint32(pixels.size()));
    putU32(b, 46, extra.size() / 4 <= 256 && bits == 8 ? 256 : 0);
    return b + extra + pixels;
}

// A whole figure in RLE8: every row a few runs, then the end mark.
QByteArray rle8Figure()
{
    QByteArray palette(256 * 4, '\0');
    for (int i = 0; i < 256; ++i)
        palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = char(i);
    QByteArray pixels;
    for (int y = 0; y < 529; ++y) {
        for (int left = 378; left > 0; left -= 200)
            pixels += char(std::min(left, 200)) + QByteArray(1, char(y % 256));
        pixels += QByteArray("\0\0", 2); // end of line
    }
    pixels += QByteArray("\0\1", 2); // end of bitmap
    return bmp(378, 529, 8, 1, palette, pixels);
}

// A whole figure in 32-bit bit fields.
QByteArray bitfieldsFigure()
{
    QByteArray masks(12, '\0');
    putU32(masks, 0, 0x00ff0000);
    putU32(masks, 4, 0x0000ff00);
    putU32(masks, 8, 0x000000ff);
    return bmp(378, 529, 32, 3, masks, QByteArray(378 * 529 * 4, '\x7f'));
}

// Ends the test program at once should it start to eat the machine's memory:
// a check that fails that way must not take the machine with it.
class MemoryGuard {
public:
    MemoryGuard()
        : watcher_([this] {
              while (!done_) {
                  QFile statm(QStringLiteral("/proc/self/statm"));
                  if (statm.open(QIODevice::ReadOnly)) {
                      const qint64 pages = statm.readAll().split(' ').value(1).toLongLong();
                      if (pages * 4096 > (qint64(3) << 30)) {
                          std::fprintf(stderr, "memory beyond 3 GB: stopped\n");
                          std::abort();
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~MemoryGuard()
    {
        done_ = true;
        watcher_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread watcher_;
};

qint64 peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// Hostile data files: special files in place of data, files that promise more
// than they hold, pictures of the wrong size. Each gives one clear message;
// nothing hangs (a FIFO would block open() for ever), nothing eats the memory
// (a link to /dev/zero never ends), nothing is drawn from undefined pixels.
class TestHostileFiles : public QObject {
    Q_OBJECT

    QTemporaryDir data_;
    QString path(const QString& file) const { return data_.filePath(file); }

    enum Kind {
        Fifo,
        Folder,
        DevZero,
        DevUrandom,
        TruncatedRle8,
        TruncatedBitfields,
        TinyPicture,
        WholeRle8
    };

    // Puts the hostile file in place of `file`; returns the original content.
    QByteArray plant(const QString& file, Kind kind)
    {
        QFile f(path(file));
        f.open(QIODevice::ReadOnly);
        const QByteArray original = f.readAll();
        f.close();
        QFile::remove(path(file));
        QByteArray content;
        switch (kind) {
        case Fifo:
            ::mkfifo(QFile::encodeName(path(file)).constData(), 0600);
            return original;
        case Folder:
            QDir().mkdir(path(file));
            return original;
        case DevZero:
            QFile::link(QStringLiteral("/dev/zero"), path(file));
            return original;
        case DevUrandom:
            QFile::link(QStringLiteral("/dev/urandom"), path(file));
            return original;
        case TruncatedRle8:
            content = rle8Figure();
            content.truncate(content.size() / 2);
            break;
        case TruncatedBitfields:
            content = bitfieldsFigure();
            content.truncate(content.size() / 2);
            break;
        case TinyPicture:
            content = bmp(1, 1, 24, 0, {}, QByteArray(4, '\0'));
            break;
        case WholeRle8:
            content = rle8Figure();
            break;
        }
        QFile out(path(file));
        out.open(QIODevice::WriteOnly);
        out.write(content);
        return original;
    }
    void restore(const QString& file, const QByteArray& original)
    {
        QFileInfo info(path(file));
        if (info.isDir() && !info.isSymLink())
            QDir(path(file)).removeRecursively();
        else
            QFile::remove(path(file));
        QFile out(path(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(original);
    }

private slots:
    void initTestCase() { QVERIFY(useCopyOfData(data_)); }

    void aFigure_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("FIFO") << int(Fifo) << "不是普通文件";
        QTest::newRow("folder") << int(Folder) << "不是普通文件";
        QTest::newRow("link to /dev/zero") << int(DevZero) << "不是普通文件";
        QTest::newRow("link to /dev/urandom") << int(DevUrandom) << "不是普通文件";
        QTest::newRow("RLE8 cut in half") << int(TruncatedRle8) << "像素数据不完整";
        QTest::newRow("bit fields cut in half") << int(TruncatedBitfields) << "像素数据不完整";
        QTest::newRow("1 x 1") << int(TinyPicture) << "尺寸为 1 × 1，应为 378 × 529";
        QTest::newRow("whole RLE8: loads") << int(WholeRle8) << "";
    }
    void aFigure()
    {
        QFETCH(int, kind);
        QFETCH(QString, says);
        const QString file = QStringLiteral("qm00021.bmp");
        const MemoryGuard guard;
        const qint64 memoryBefore = peakMemoryKiB();
        const QByteArray original = plant(file, Kind(kind));
        // A sound figure in another encoding is ours only when the manifest says so.
        if (says.isEmpty()) platform::writeManifest(data_.path());
        testsupport::ModalAnswerer answerer;
        {
            atlas::TForm18 view;
            const QImage before = view.Image1->image();
            platform::guarded([&] { view.FigureItemClick(2); });
            if (says.isEmpty()) {
                QVERIFY(answerer.seen.empty());
                QCOMPARE(view.CurrentFigure, 2);
                QCOMPARE(view.Image1->image().pixel(10, 300), qRgb(228, 228, 228)); // rows run bottom up
            } else {
                QCOMPARE(answerer.seen.size(), size_t(1));
                QVERIFY2(answerer.seen[0].text.contains(file) && answerer.seen[0].text.contains(says),
                         qPrintable(answerer.seen[0].text));
                QCOMPARE(view.CurrentFigure, 1);
                QCOMPARE(view.Image1->image(), before);
            }
        }
        restore(file, original);
        if (says.isEmpty()) platform::writeManifest(data_.path());
        QVERIFY(peakMemoryKiB() - memoryBefore < 200 * 1024);
    }

    void aCourseFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        for (const char* file : {"qmf002a.bmp", "jlzx2.txt"}) {
            QTest::addRow("%s FIFO", file) << QString::fromLatin1(file) << int(Fifo);
            QTest::addRow("%s link to /dev/zero", file) << QString::fromLatin1(file) << int(DevZero);
        }
        QTest::addRow("qmf002a.bmp 1 x 1") << QStringLiteral("qmf002a.bmp") << int(TinyPicture);
        QTest::addRow("qmf002a.bmp figure-sized") << QStringLiteral("qmf002a.bmp") << int(WholeRle8);
    }
    void aCourseFile()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        const MemoryGuard guard;
        const qint64 memoryBefore = peakMemoryKiB();
        const QByteArray original = plant(file, Kind(kind));
        testsupport::ModalAnswerer answerer;
        {
            course::TForm19 view;
            view.ComboBox1->setCurrentIndex(1); // 手阳明大肠经
            platform::guarded([&] { view.ComboBox1Click(); });
            QCOMPARE(answerer.seen.size(), size_t(1));
            QVERIFY2(answerer.seen[0].text.contains(file), qPrintable(answerer.seen[0].text));
            QVERIFY(!view.Timer1->isActive());
        }
        restore(file, original);
        QVERIFY(peakMemoryKiB() - memoryBefore < 200 * 1024);
    }

    // The help page may name only files in its own folder.
    void theHelpFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("FIFO") << int(Fifo) << QByteArray();
        QTest::newRow("link to /dev/zero") << int(DevZero) << QByteArray();
        QTest::newRow("a picture from /dev/zero") << -1 << QByteArray("<p>帮助</p><img src=\"/dev/zero\">");
        QTest::newRow("a picture through a relative path out")
            << -1
            << QByteArray("<p>帮助</p><img src=\"../../../../../dev/zero\"><img src=\"file:///dev/zero\">");
    }
    void theHelpFile()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, page);
        const QString file = QStringLiteral("qmhelp.hlp");
        const MemoryGuard guard;
        const qint64 memoryBefore = peakMemoryKiB();
        QByteArray original;
        if (kind >= 0) {
            original = plant(file, Kind(kind));
        } else {
            QFile f(path(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            original = f.readAll();
            f.close();
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(page);
        }
        platform::help::setFile(file);
        platform::help::command(platform::help::Contents);
        const QString shown = platform::help::viewer()->toPlainText();
        QVERIFY2(shown.contains(kind >= 0 ? QStringLiteral("无法读取帮助文件") : QStringLiteral("帮助")),
                 qPrintable(shown));
        platform::help::command(platform::help::Quit);
        restore(file, original);
        QVERIFY(peakMemoryKiB() - memoryBefore < 200 * 1024);
    }

    // `mingzhen --check-data` names a damaged file and fails; start-up lists it.
    void theManifestNamesADamagedFile()
    {
        const QString file = QStringLiteral("qm1201.bmp");
        QFile f(path(file));
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray original = f.readAll();
        f.resize(original.size() / 2);
        f.close();
        QString out, err;
        QTextStream o(&out), e(&err);
        QCOMPARE(app::checkData(data_.path(), o, e), 1);
        QVERIFY2(out.contains(QStringLiteral("大小不符\tqm1201.bmp")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("完好\tqm00011.bmp")));
        QCOMPARE(platform::damagedDataFiles(data_.path()),
                 QStringList{QStringLiteral("qm1201.bmp（大小不符）")});
        // Same size, other content: only the full check sees it.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(original.size(), 'x'));
        f.close();
        QVERIFY(platform::damagedDataFiles(data_.path()).isEmpty());
        out.clear();
        QCOMPARE(app::checkData(data_.path(), o, e), 1);
        QVERIFY2(out.contains(QStringLiteral("内容不符\tqm1201.bmp")), qPrintable(out));
        restore(file, original);
        out.clear();
        QCOMPARE(app::checkData(data_.path(), o, e), 0);
    }
};

namespace {

// Runs `sql` on the database `path`, its GBK index kept.
bool alter(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
              platform::registerGbkCollation(db) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    return sqlite3_close(db) == SQLITE_OK && ok;
}

} // namespace

// Extreme data: a copy of the program beside a copy of its data (bin/ and
// share/mingzhen/, as installed), one file at a time made extreme and the
// manifest written again to match it, so that only the readers' own limits
// stand in the way. Each case runs in a process of its own, through the
// command line, the windows' start-up or the help viewer, where a hang meets
// the time limit and a crash the exit status; it must end with a message that
// names the file and what is wrong.
class TestExtremeData : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QStringList touched_; // files to put back after the case
    QString data(const QString& file = {}) const
    {
        return root_.filePath(QStringLiteral("share/mingzhen/") + file);
    }

    enum Make {
        PointView,
        PointVirtual,
        PointTrigger,
        GeneratedColumn,
        ManyPoints,
        LargePointTable,
        LongField,
        FieldAtTheLimit,
        ManyCourseRows,
        CourseView,
        DeepTables,
        DeepDivisions,
        FifoPicture,
        LargeSynonymGroup
    };

    bool make(Make m)
    {
        auto html = [this](const QByteArray& page) {
            touched_ << QStringLiteral("qmhelp.hlp");
            QFile f(data(QStringLiteral("qmhelp.hlp")));
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(page) == page.size();
        };
        const QString points = data(QStringLiteral("xwsjk.DB")), course = data(QStringLiteral("jlzxxj.db"));
        touched_ << QStringLiteral("xwsjk.DB") << QStringLiteral("jlzxxj.db");
        switch (m) {
        case PointView:
            return alter(points, "ALTER TABLE xwsjk RENAME TO t; CREATE VIEW xwsjk AS WITH RECURSIVE "
                                 "r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT t.* FROM t, r");
        case PointVirtual:
            return alter(points, "DROP TABLE xwsjk; CREATE VIRTUAL TABLE xwsjk USING fts5(穴名, 定位)");
        case PointTrigger:
            return alter(points, "CREATE TRIGGER 改动 AFTER UPDATE ON xwsjk BEGIN SELECT 1; END");
        case GeneratedColumn: // megabytes in every row
            return alter(points, "ALTER TABLE xwsjk ADD COLUMN g TEXT "
                                 "GENERATED ALWAYS AS (printf('%.*c', 8000000, 'x')) VIRTUAL");
        case ManyPoints:
            return alter(points,
                         "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 70000) "
                         "INSERT INTO xwsjk SELECT 'x' || n, '', '', '', '', '', '', '', '', '', '', '', "
                         "'', '' FROM r");
        case LargePointTable: {
            QFile f(points); // 120 MB without writing them: the file's end moved
            return f.resize(qint64(120) << 20);
        }
        case LongField: // 1 MB and not one place to break a line
            return alter(points, "UPDATE xwsjk SET 主治 = printf('%.*c', 1048576, 'x') WHERE 穴名 = '合谷'");
        case FieldAtTheLimit: // as long as a field may be, again not one place to break a line
            return alter(points, "UPDATE xwsjk SET 主治 = printf('%.*c', 65536, 'x') WHERE 穴名 = '合谷'");
        case ManyCourseRows:
            return alter(course,
                         "DROP INDEX jlzxxj_xh; WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                         "SELECT n + 1 FROM r WHERE n < 1000000) INSERT INTO jlzxxj (xh) SELECT n FROM r");
        case CourseView:
            return alter(course, "ALTER TABLE jlzxxj RENAME TO t; CREATE VIEW jlzxxj AS WITH RECURSIVE "
                                 "r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT t.* FROM t, r");
        case DeepTables:
            return html("<p>帮助</p>" + QByteArray("<table><tr><td>").repeated(3000) + "深" +
                        QByteArray("</td></tr></table>").repeated(3000));
        case DeepDivisions:
            return html("<p>帮助</p>" + QByteArray("<div>").repeated(20000) + "深" +
                        QByteArray("</div>").repeated(20000));
        case FifoPicture:
            touched_ << QStringLiteral("bild.png");
            return html("<p>帮助</p><img src=\"bild.png\">") &&
                   ::mkfifo(QFile::encodeName(data(QStringLiteral("bild.png"))).constData(), 0600) == 0;
        case LargeSynonymGroup: {
            touched_ << QStringLiteral("synonyms.tsv");
            QStringList words;
            for (int i = 0; i < 60000; ++i)
                words << QStringLiteral("词%1").arg(i);
            QFile f(data(QStringLiteral("synonyms.tsv")));
            return f.open(QIODevice::Append) &&
                   f.write((QStringLiteral("头痛\t") + words.join(u'、') + u'\n').toUtf8()) > 0;
        }
        }
        return false;
    }

    enum Harm {
        CutByte,
        FlippedByte,
        SwappedFigure,
        SwappedDetail,
        EmptyManifest,
        ManifestNotHex,
        DuplicateName,
        NoRows,
        EscapeSequence,
        NanScale,
        ZeroScale,
        CutForms,
        WalTable
    };

    QByteArray bytesOf(const QString& file) const
    {
        QFile f(data(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool put(const QString& file, const QByteArray& bytes)
    {
        touched_ << file;
        QFile f(data(file));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    // The first scale of scales.tsv given as `cun`.
    bool scaleOf(const QString& cun)
    {
        QStringList lines = QString::fromUtf8(bytesOf(QStringLiteral("scales.tsv"))).split(u'\n');
        for (QString& line : lines)
            if (!line.isEmpty() && line.front().isDigit()) {
                QStringList f = line.split(u'\t');
                f[3] = cun;
                line = f.join(u'\t');
                return put(QStringLiteral("scales.tsv"), lines.join(u'\n').toUtf8());
            }
        return false;
    }

    // Damages one file so that it still reads; the damage that only the
    // values show has the manifest written again to vouch for it.
    bool harm(Harm h)
    {
        const QString points = QStringLiteral("xwsjk.DB"), manifest = QStringLiteral("manifest.tsv");
        touched_ << manifest << points;
        // The build's manifest, whatever a case before wrote in its place.
        QFile built(QDir(QStringLiteral(MZ_DATA_DIR)).filePath(manifest));
        if (!built.open(QIODevice::ReadOnly) || !put(manifest, built.readAll())) return false;
        bool done = false;
        switch (h) {
        case CutByte:
            return put(points, bytesOf(points).chopped(1));
        case FlippedByte: {
            QByteArray bytes = bytesOf(points);
            QByteArray indications;
            sqlite3* db = nullptr;
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_open_v2(QFile::encodeName(data(points)).constData(), &db, SQLITE_OPEN_READONLY,
                                nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(db, "SELECT 主治 FROM xwsjk WHERE 穴名 = '风府'", -1, &stmt, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW)
                indications = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            sqlite3_finalize(stmt);
            sqlite3_close(db);
            const qsizetype at = indications.isEmpty() ? -1 : bytes.indexOf(indications);
            if (at < 0) return false;
            bytes[at + 1] = char(bytes[at + 1] ^ 0x40); // a continuation byte no more
            return put(points, bytes);
        }
        case SwappedFigure: {
            const QByteArray other = bytesOf(QStringLiteral("qm00031.bmp"));
            return other.size() == bytesOf(QStringLiteral("qm00021.bmp")).size() &&
                   put(QStringLiteral("qm00021.bmp"), other);
        }
        case SwappedDetail:
            return put(QStringLiteral("qm00061@3x.png"), bytesOf(QStringLiteral("qm00031@3x.png")));
        case EmptyManifest:
            return put(manifest, {});
        case ManifestNotHex: {
            QList<QByteArray> lines = bytesOf(manifest).split('\n');
            lines[1] = lines[1].left(lines[1].lastIndexOf('\t') + 1) + QByteArray(64, 'z');
            return put(manifest, lines.join('\n'));
        }
        case DuplicateName:
            done = alter(data(points), "DROP INDEX \"xwsjk_穴名\"; "
                                       "INSERT INTO xwsjk SELECT * FROM xwsjk WHERE 穴名 = '合谷'");
            break;
        case NoRows:
            done = alter(data(points), "DELETE FROM xwsjk");
            break;
        case EscapeSequence:
            done = alter(data(points),
                         "UPDATE xwsjk SET 主治 = '头痛' || char(27) || '[2J' WHERE 穴名 = '合谷'");
            break;
        case NanScale:
            done = scaleOf(QStringLiteral("nan"));
            break;
        case ZeroScale:
            done = scaleOf(QStringLiteral("0"));
            break;
        case CutForms: {
            const QByteArray forms = bytesOf(QStringLiteral("traditional.tsv"));
            return put(QStringLiteral("traditional.tsv"), forms.left(forms.size() / 2));
        }
        case WalTable:
            done = alter(data(points), "PRAGMA journal_mode = WAL");
            break;
        }
        platform::writeManifest(data());
        return done;
    }

    // Runs mingzhen with `run` as its arguments, or hostile-run ("windows",
    // "help" or "practice", on the data, and any arguments after it); false when it does not end within a
    // limit far beyond the moment each case takes (a guard against a hang).
    bool ends(QProcess& p, const QStringList& run)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(root_.filePath(QStringLiteral("out")));
        if (run.front().startsWith(u'-'))
            p.start(root_.filePath(QStringLiteral("bin/mingzhen")), run);
        else
            p.start(QStringLiteral(MZ_BIN_DIR "/hostile-run"), QStringList{run.front(), data()} + run.mid(1));
        QElapsedTimer clock;
        clock.start();
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        qInfo("%s: %lld ms", QTest::currentDataTag() ? QTest::currentDataTag() : QTest::currentTestFunction(),
              clock.elapsed());
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir(root_.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(root_.path()).mkpath(QStringLiteral("share/mingzhen")));
        QVERIFY(QDir(root_.path()).mkpath(QStringLiteral("out")));
        // The program finds its data beside its own folder: a link to it, or a copy.
        const QByteArray program = QFile::encodeName(QStringLiteral(MZ_BIN_DIR "/mingzhen"));
        const QString copy = root_.filePath(QStringLiteral("bin/mingzhen"));
        QVERIFY(::link(program.constData(), QFile::encodeName(copy).constData()) == 0 ||
                QFile::copy(QString::fromLocal8Bit(program), copy));
        QDirIterator it(QStringLiteral(MZ_DATA_DIR), QDir::Files);
        while (it.hasNext()) {
            it.next();
            QVERIFY(QFile::copy(it.filePath(), data(it.fileName())));
        }
    }
    void cleanup()
    {
        for (const QString& file : std::as_const(touched_)) {
            QFile::remove(data(file));
            const QString original = QDir(QStringLiteral(MZ_DATA_DIR)).filePath(file);
            if (QFile::exists(original)) QVERIFY(QFile::copy(original, data(file)));
        }
        touched_.clear();
    }

    void endsSayingWhichFileAndWhy_data()
    {
        QTest::addColumn<int>("make");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("run"); // mingzhen's arguments, or "windows" or "help"
        QTest::addColumn<int>("code");        // a command or the start-up fails, the help viewer goes on
        QTest::addColumn<QString>("says");
        const QStringList show{QStringLiteral("--show"), QStringLiteral("合谷")};
        const QStringList search{QStringLiteral("--search"), QStringLiteral("头痛")};
        const QStringList pdf{QStringLiteral("--pdf"), QStringLiteral("卡片.pdf"), QStringLiteral("合谷")};
        const QStringList windows{QStringLiteral("windows")}, help{QStringLiteral("help")};
        const QString xwsjk = QStringLiteral("xwsjk.DB"), jlzxxj = QStringLiteral("jlzxxj.db");
        const QString page = QStringLiteral("qmhelp.hlp");
        QTest::newRow("point table a recursive view: --show")
            << int(PointView) << xwsjk << show << 1 << "“xwsjk”是视图";
        QTest::newRow("point table a recursive view: windows")
            << int(PointView) << xwsjk << windows << 1 << "“xwsjk”是视图";
        QTest::newRow("point table a virtual table: --show")
            << int(PointVirtual) << xwsjk << show << 1 << "“xwsjk”是虚拟表";
        QTest::newRow("a trigger on the point table: --show")
            << int(PointTrigger) << xwsjk << show << 1 << "触发器“改动”";
        QTest::newRow("a generated column of megabytes: --search")
            << int(GeneratedColumn) << xwsjk << search << 1 << "字段“g”是生成列";
        QTest::newRow("a generated column of megabytes: windows")
            << int(GeneratedColumn) << xwsjk << windows << 1 << "字段“g”是生成列";
        QTest::newRow("70,000 points: --search")
            << int(ManyPoints) << xwsjk << search << 1 << "有 70406 行，最多 5000 行";
        QTest::newRow("70,000 points: windows")
            << int(ManyPoints) << xwsjk << windows << 1 << "有 70406 行，最多 5000 行";
        QTest::newRow("a point table of 120 MB: --pdf")
            << int(LargePointTable) << xwsjk << pdf << 1 << "文件过大";
        QTest::newRow("a point table of 120 MB: windows")
            << int(LargePointTable) << xwsjk << windows << 1 << "文件过大";
        QTest::newRow("a field of 1 MB: --pdf")
            << int(LongField) << xwsjk << pdf << 1 << "（合谷）的字段“主治”有 1048576 字节，最多 65536 字节";
        // The windows read the rows at the first look-up, and say so there.
        QTest::newRow("a field of 1 MB: windows")
            << int(LongField) << xwsjk << QStringList{QStringLiteral("windows"), QStringLiteral("足三里")}
            << 0 << "（合谷）的字段“主治”有 1048576 字节，最多 65536 字节";
        QTest::newRow("1,000,000 course rows: windows")
            << int(ManyCourseRows) << jlzxxj << windows << 1 << "文件过大";
        QTest::newRow("course table a recursive view: windows")
            << int(CourseView) << jlzxxj << windows << 1 << "“jlzxxj”是视图";
        QTest::newRow("3,000 nested tables: help")
            << int(DeepTables) << page << help << 0 << "嵌套超过 32 层";
        QTest::newRow("20,000 nested divisions: help")
            << int(DeepDivisions) << page << help << 0 << "文件过大";
        QTest::newRow("a FIFO as the help's picture: help")
            << int(FifoPicture) << QStringLiteral("bild.png") << help << 0 << "不是普通文件";
        QTest::newRow("a synonym group of 60,000 words: --search")
            << int(LargeSynonymGroup) << QStringLiteral("synonyms.tsv") << search << 0
            << "个字符，最多 4096 个";
    }
    void endsSayingWhichFileAndWhy()
    {
        QFETCH(int, make);
        QFETCH(QString, file);
        QFETCH(QStringList, run);
        QFETCH(int, code);
        QFETCH(QString, says);
        QVERIFY(this->make(Make(make)));
        platform::writeManifest(data()); // the start-up check stays quiet
        QProcess p;
        QVERIFY2(ends(p, run), "no end within 60 s");
        const QString said =
            QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), code);
        QVERIFY2(said.contains(file) && said.contains(says), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("请重新安装本程序")), qPrintable(said));
    }

    // Damage that leaves a file readable, found by its content: against the
    // manifest (a byte cut or flipped, a figure copied over another, a damaged
    // manifest) or, with the manifest written again to vouch for the file, by
    // the values read (a name twice, no rows, an escape sequence, a scale that
    // is no finite positive number). Each says the file, the fault and what to
    // do; a table in WAL mode reads as any other. Nothing is written into the
    // data folder.
    void contentDamageIsNamed_data()
    {
        QTest::addColumn<int>("harm");
        QTest::addColumn<QStringList>("run"); // mingzhen's arguments, or "windows" or "practice"
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("says");
        const QString xwsjk = QStringLiteral("xwsjk.DB"), manifest = QStringLiteral("manifest.tsv");
        const QStringList show{QStringLiteral("--show"), QStringLiteral("合谷")};
        QTest::newRow("a byte cut off the point table: --show 膝眼")
            << int(CutByte) << QStringList{QStringLiteral("--show"), QStringLiteral("膝眼")} << 1 << xwsjk
            << "大小与数据清单不符";
        QTest::newRow("a flipped byte in 风府's 主治: --show 风府")
            << int(FlippedByte) << QStringList{QStringLiteral("--show"), QStringLiteral("风府")} << 1 << xwsjk
            << "内容与数据清单不符";
        QTest::newRow("a figure copied over another of its size: windows")
            << int(SwappedFigure) << QStringList{QStringLiteral("windows"), QStringLiteral("天枢")} << 0
            << QStringLiteral("qm00021.bmp") << "内容与数据清单不符";
        QTest::newRow("a detailed figure copied over another: --pdf")
            << int(SwappedDetail)
            << QStringList{QStringLiteral("--pdf"), QStringLiteral("卡片.pdf"), QStringLiteral("合谷")} << 1
            << QStringLiteral("qm00061@3x.png") << "与数据清单不符";
        QTest::newRow("an empty manifest: --check-data")
            << int(EmptyManifest) << QStringList{QStringLiteral("--check-data")} << 1 << manifest
            << "清单中没有任何文件";
        QTest::newRow("an empty manifest: --show")
            << int(EmptyManifest) << show << 1 << manifest << "清单中没有任何文件";
        QTest::newRow("a hash that is not hex: --check-data")
            << int(ManifestNotHex) << QStringList{QStringLiteral("--check-data")} << 1 << manifest
            << "第 2 行格式不对";
        QTest::newRow("a name twice: --search")
            << int(DuplicateName) << QStringList{QStringLiteral("--search"), QStringLiteral("合谷")} << 1
            << xwsjk << "的“穴名”相同（合谷）";
        QTest::newRow("no rows: --show") << int(NoRows) << show << 1 << xwsjk << "数据表中一行也没有";
        QTest::newRow("an escape sequence: --show")
            << int(EscapeSequence) << show << 1 << xwsjk << "（合谷）的字段“主治”含有控制字符 U+001B";
        // The windows read the rows at the first look-up, and say so there.
        QTest::newRow("an escape sequence: windows")
            << int(EscapeSequence) << QStringList{QStringLiteral("windows"), QStringLiteral("足三里")} << 0
            << xwsjk << "（合谷）的字段“主治”含有控制字符 U+001B";
        QTest::newRow("a scale of nan cun: practice")
            << int(NanScale) << QStringList{QStringLiteral("practice")} << 0 << QStringLiteral("scales.tsv")
            << "第 4 列：寸数“nan”不是有限的正数";
        QTest::newRow("a scale of 0 cun: practice")
            << int(ZeroScale) << QStringList{QStringLiteral("practice")} << 0 << QStringLiteral("scales.tsv")
            << "第 4 列：寸数“0”不是有限的正数";
        // The chart is written, without its rulers.
        QTest::newRow("a scale of nan cun: --chart")
            << int(NanScale)
            << QStringList{QStringLiteral("--chart"), QStringLiteral("8"), QStringLiteral("--out"),
                           QStringLiteral("图8.pdf")}
            << 0 << QStringLiteral("scales.tsv") << "挂图上没有画骨度尺。无法读取图谱比例表";
        QTest::newRow("the traditional forms cut in half: --traditional --show")
            << int(CutForms) << QStringList{QStringLiteral("--traditional")} + show << 1
            << QStringLiteral("traditional.tsv") << "大小与数据清单不符";
        QTest::newRow("a point table in WAL mode: --show")
            << int(WalTable) << show << 0 << QString() << "穴名: 合谷";
    }
    void contentDamageIsNamed()
    {
        QFETCH(int, harm);
        QFETCH(QStringList, run);
        QFETCH(int, code);
        QFETCH(QString, file);
        QFETCH(QString, says);
        QVERIFY(this->harm(Harm(harm)));
        const QStringList folder =
            QDir(data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QProcess p;
        QVERIFY2(ends(p, run), "no end within 60 s");
        const QString said =
            QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), code);
        QVERIFY2(said.contains(file) && said.contains(says), qPrintable(said));
        if (!file.isEmpty())
            QVERIFY2(said.contains(QStringLiteral("mingzhen --check-data")), qPrintable(said));
        QCOMPARE(QDir(data()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), folder);
    }

    // A field as long as a field may be: the windows show its start, ending in
    // "…"; print and PDF cut it to what a page holds, with a note, and the rest
    // of the card as it is.
    void aFieldAtTheLimitIsShownShortAndPrintedCut()
    {
        QVERIFY(make(FieldAtTheLimit));
        platform::writeManifest(data());
        QProcess windows;
        QVERIFY2(ends(windows, {QStringLiteral("windows"), QStringLiteral("合谷")}), "no end within 60 s");
        QCOMPARE(windows.exitStatus(), QProcess::NormalExit);
        QCOMPARE(windows.exitCode(), 0);
        // One line in the name query, as many as the atlas's field holds.
        const QStringList lines =
            QString::fromUtf8(windows.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join(u'\n')));
        for (const QString& line : lines)
            QVERIFY2(line.startsWith(u'x') && line.size() < 200, qPrintable(line));
        QVERIFY(lines.front().endsWith(u'…') && lines.back().endsWith(u'…'));

        const QString pdf = root_.filePath(QStringLiteral("out/长.pdf"));
        QProcess p;
        QVERIFY2(ends(p, {QStringLiteral("--pdf"), pdf, QStringLiteral("合谷")}), "no end within 60 s");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString printed =
            QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
        QCOMPARE(printed.count(u'x'), records::PointIndex::kCardFieldCap);
        QVERIFY2(printed.contains(QStringLiteral("以下从略：全文65536字，这里只印前1500字")),
                 qPrintable(printed.right(200)));
        QVERIFY(printed.contains(QStringLiteral("手阳明大肠经")));
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestRobustness a;
    TestHostileFiles b;
    TestExtremeData c;
    return QTest::qExec(&a, argc, argv) | QTest::qExec(&b, argc, argv) | QTest::qExec(&c, argc, argv);
}
#include "tst_robustness.moc"
