#include "course/courseview.h"
#include "platform/datadir.h"
#include "platform/errorreport.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <memory>

using course::TForm19;
using course::WindowSpec;

namespace {

// Rows: xh, x1, y1, x2, y2 [, x3, y3, x4, y4]; every row a short horizontal
// segment on its own line, so what a tick drew can be read off the picture.
void writeCourseTable(const QString& dir, const QStringList& badRows = {})
{
    const QString path = QDir(dir).filePath(QStringLiteral("jlzxxj.db"));
    QFile::remove(path);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QString sql = QStringLiteral("CREATE TABLE jlzxxj (xh TEXT, x1 TEXT, y1 TEXT, x2 TEXT, y2 TEXT, x3 TEXT, "
                                 "y3 TEXT, x4 TEXT, y4 TEXT);");
    for (int xh = 10001; xh <= 10020; ++xh) {
        const int y = 10 + (xh - 10001) * 10;
        const QString x1 =
            badRows.contains(QString::number(xh)) ? QStringLiteral("'1 0'") : QStringLiteral("'20'");
        sql +=
            QStringLiteral("INSERT INTO jlzxxj VALUES ('%1', %2, '%3', '60', '%3', '20', '%4', '60', '%4');")
                .arg(xh)
                .arg(x1)
                .arg(y)
                .arg(y + 4);
    }
    QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The colour of the segment of row xh (and of its second segment).
QRgb drawn(const TForm19& v, int xh, bool second = false)
{
    const int y = 10 + (xh - 10001) * 10 + (second ? 4 : 0);
    return v.Image1->image().pixel(40, y);
}

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 128, 0);

} // namespace

class TestCourseAnimation : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<TForm19> view_;

    void start(std::initializer_list<WindowSpec> windows, int end, const char* key)
    {
        view_->StartCourse(std::span<const WindowSpec>(windows.begin(), windows.size()), end,
                           QString::fromLatin1(key));
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            view_->Timer1Timer();
    }
    bool blank(int xh) const
    {
        const QRgb c = drawn(*view_, xh);
        return c != kRed && c != kBlue && c != kGreen;
    }

private slots:
    void init()
    {
        writeCourseTable(dir_.path());
        platform::setDataDirectory(dir_.path());
        view_ = std::make_unique<TForm19>();
        QVERIFY(!view_->Timer1->isActive());
        QCOMPARE(view_->Timer1->interval(), 50);
    }
    void cleanup() { view_.reset(); }

    void aTickDrawsTheRowAfterTheStartKey()
    {
        start({{3, 10001, 10005}}, 10005, "10001");
        QVERIFY(view_->Timer1->isActive());
        ticks(1);
        QCOMPARE(view_->lastRow().xh, 10002);
        QCOMPARE(drawn(*view_, 10002), kRed);
        QVERIFY(blank(10001));
        QVERIFY(blank(10003));
    }

    // Bounds are exclusive; the row equal to the end number and the one above it
    // are read, not drawn, and the second stops the timer.
    void boundsAndTheEnd()
    {
        start({{1, 10001, 10004}, {2, 10003, 10006}}, 10006, "10001");
        ticks(3);
        QCOMPARE(drawn(*view_, 10002), kBlue);
        QCOMPARE(drawn(*view_, 10003), kBlue);
        QCOMPARE(drawn(*view_, 10004), kGreen);
        QVERIFY(view_->Timer1->isActive());
        ticks(2);
        QCOMPARE(drawn(*view_, 10005), kGreen);
        QVERIFY(blank(10006)); // xh equal to the end number
        QVERIFY(view_->Timer1->isActive());
        ticks(1);
        QCOMPARE(view_->lastRow().xh, 10007);
        QVERIFY(blank(10007));
        QVERIFY(!view_->Timer1->isActive());
    }

    // A row in two windows is drawn twice in slot order: blue by slot 4, then red
    // by slot 16 with its second segment.
    void slotOrderAndTheSecondSegment()
    {
        start({{4, 10001, 10004}, {16, 10002, 10006}}, 10006, "10001");
        ticks(1);
        QCOMPARE(drawn(*view_, 10002), kBlue);
        QVERIFY(drawn(*view_, 10002, true) != kRed); // only slot 16 draws a second segment
        ticks(1);
        QCOMPARE(drawn(*view_, 10003), kRed);
        QCOMPARE(drawn(*view_, 10003, true), kRed);
        QCOMPARE(view_->lastRow().x4, 60);
    }

    void aNewCourseTakesOverAtTheNextTick()
    {
        start({{1, 10001, 10019}}, 10019, "10001");
        ticks(2);
        start({{3, 10010, 10015}}, 10015, "10010");
        ticks(1);
        QCOMPARE(view_->lastRow().xh, 10011);
        QCOMPARE(drawn(*view_, 10011), kRed);
        QCOMPARE(view_->windowBank()[0].upper, 0); // the old windows are gone
    }

    void theAnimationStopsAtTheEndOfTheTable()
    {
        start({{1, 10017, 10030}}, 10030, "10018");
        ticks(2);
        QCOMPARE(view_->lastRow().xh, 10020);
        QCOMPARE(drawn(*view_, 10020), kBlue); // the last row is drawn once
        QVERIFY(view_->Timer1->isActive());
        ticks(1); // cannot step on
        QVERIFY(!view_->Timer1->isActive());
    }

    void aMissingStartKeyStopsTheAnimation()
    {
        start({{1, 10001, 10019}}, 10019, "10001");
        ticks(1);
        start({{3, 20000, 20010}}, 20010, "20000");
        QVERIFY(!view_->Timer1->isActive());
    }

    // A row that is not an integer stops the animation with one report saying
    // where: the strokes drawn so far stay, and choosing again starts afresh.
    void aBadRowStopsTheAnimationWithOneReport()
    {
        view_.reset();
        writeCourseTable(dir_.path(), {QStringLiteral("10003")});
        view_ = std::make_unique<TForm19>();
        testsupport::ModalAnswerer answerer;
        start({{1, 10001, 10010}}, 10010, "10001");
        view_->Timer1->setInterval(3600 * 1000); // ticks are driven by hand
        auto tick = [this] { platform::guarded([this] { view_->Timer1Timer(); }); };
        tick();
        tick();
        QCOMPARE(answerer.seen.size(), size_t(1));
        QCOMPARE(answerer.seen[0].text,
                 QStringLiteral("'1 0' is not a valid integer value.\n"
                                "数据表 jlzxxj.db 中序号为“10003”的行的字段“x1”不是整数。"));
        QCOMPARE(drawn(*view_, 10002), kBlue);
        QVERIFY(blank(10003));
        QVERIFY(!view_->Timer1->isActive());
        start({{1, 10001, 10010}}, 10010, "10001");
        QVERIFY(view_->Timer1->isActive());
        tick();
        QCOMPARE(drawn(*view_, 10002), kBlue);
    }

    // A table without a column the ticks read: exactly one box, however fast the
    // timer runs, and the animation stops.
    void aTableWithoutAColumnGivesOneBox()
    {
        view_.reset();
        QFile::remove(dir_.filePath(QStringLiteral("jlzxxj.db")));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(dir_.filePath(QStringLiteral("jlzxxj.db"))).constData(), &db),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE jlzxxj (xh TEXT, y1 TEXT, x2 TEXT, y2 TEXT);"
                              "INSERT INTO jlzxxj VALUES ('10001','1','2','3'), ('10002','1','2','3'),"
                              "('10003','1','2','3');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        view_ = std::make_unique<TForm19>();
        testsupport::ModalAnswerer answerer;
        start({{1, 10001, 10010}}, 10010, "10001");
        QTest::qWait(400); // eight ticks' time, with the box open and closed
        QCOMPARE(answerer.seen.size(), size_t(1));
        QVERIFY2(answerer.seen[0].text.contains(QStringLiteral("“x1”")), qPrintable(answerer.seen[0].text));
        QVERIFY(!view_->Timer1->isActive());
        writeCourseTable(dir_.path());
    }
};

QTEST_MAIN(TestCourseAnimation)
#include "tst_course.moc"
