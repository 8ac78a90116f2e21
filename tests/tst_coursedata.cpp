#include "course/catalogue.h"
#include "course/courseview.h"
#include "platform/datadir.h"
#include "platform/picture.h"
#include "platform/table.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QDir>
#include <QTest>

#include <map>

namespace {

struct Segment {
    int x1, y1, x2, y2;
    std::optional<QLine> second;
};

} // namespace

// The course data as built: every course complete, inside its picture, joined.
class TestCourseData : public QObject {
    Q_OBJECT

    std::map<int, Segment> rows_;

private slots:
    void initTestCase()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QVERIFY(QDir::setCurrent(QStringLiteral(MZ_DATA_DIR)));
        platform::Table t(QStringLiteral("jlzx"), QStringLiteral("jlzxxj.db"), QStringLiteral("Xh"));
        auto n = [&](const char* f) { return t.fieldByName(QLatin1String(f)).asString(); };
        t.first();
        for (int i = 0; i < t.recordCount(); ++i, t.next()) {
            Segment s{n("x1").toInt(), n("y1").toInt(), n("x2").toInt(), n("y2").toInt(), std::nullopt};
            if (!n("x3").isEmpty())
                s.second = QLine(n("x3").toInt(), n("y3").toInt(), n("x4").toInt(), n("y4").toInt());
            rows_[n("xh").toInt()] = s;
        }
    }

    void everyChannelIsComplete()
    {
        for (const course::CourseEntry& e : course::kCourseCatalogue) {
            const QString caption = platform::toQString(e.caption);
            QVERIFY2(rows_.count(platform::toQString(e.startKey).toInt()), qPrintable(caption));
            // Each window's rows exist, so the animation draws exactly the catalogue's
            // counts; the rows read after the end number exist too, so it stops.
            for (const course::WindowSpec& w : e.windows)
                for (int xh = w.lower + 1; xh < w.upper; ++xh) {
                    QVERIFY2(rows_.count(xh), qPrintable(caption + QString::number(xh)));
                    if (w.slot == 16)
                        QVERIFY2(rows_[xh].second.has_value(), qPrintable(caption + QString::number(xh)));
                }
            QVERIFY2(rows_.count(e.endNumber) && rows_.count(e.endNumber + 1), qPrintable(caption));
        }
    }

    void segmentsLieInsideTheirPictureAndJoin()
    {
        for (const course::CourseEntry& e : course::kCourseCatalogue) {
            const QString caption = platform::toQString(e.caption);
            const QImage picture = platform::readPicture(platform::toQString(e.picture));
            QVERIFY2(picture.width() >= 402 && picture.height() >= 521, qPrintable(caption));
            const QRect visible(0, 0, 402, 521);
            for (const course::WindowSpec& w : e.windows) {
                for (int xh = w.lower + 1; xh < w.upper; ++xh) {
                    const Segment& s = rows_[xh];
                    QVERIFY2(visible.contains(s.x1, s.y1) && visible.contains(s.x2, s.y2),
                             qPrintable(caption + QString::number(xh)));
                    if (s.second)
                        QVERIFY2(visible.contains(s.second->p1()) && visible.contains(s.second->p2()),
                                 qPrintable(caption + QString::number(xh)));
                    // Within a window each segment begins where the one before it ended.
                    if (xh > w.lower + 1 && rows_.count(xh - 1))
                        QVERIFY2((rows_[xh - 1].x2 == s.x1 && rows_[xh - 1].y2 == s.y1) ||
                                     (e.caption == u"任脉" && xh == 12426), // 12425 also ends slot 4's line
                                 qPrintable(caption + QString::number(xh)));
                }
            }
        }
    }

    void textsAreGbk()
    {
        for (const course::CourseEntry& e : course::kCourseCatalogue) {
            const QString text = platform::readGbkText(platform::toQString(e.text));
            QVERIFY2(text.size() > 150, qPrintable(platform::toQString(e.text)));
            QVERIFY2(text.contains(platform::toQString(e.caption).left(2)),
                     qPrintable(platform::toQString(e.text)));
        }
    }

    // Choosing the lung channel as a user does: direction, text, picture, the
    // opening stroke, and the first tick draws the row after 10001.
    void choosingTheLungChannel()
    {
        course::TForm19 view;
        view.show();
        QCOMPARE(view.Image1->image().size(), QSize(411, 529)); // the built-in picture
        QCOMPARE(view.Memo1->toPlainText(), QStringLiteral("\n\n"));
        QCOMPARE(view.ComboBox1->count(), 20);
        QCOMPARE(view.ComboBox1->currentText(), QString());
        view.ComboBox1->showPopup();
        QTest::keyClick(view.ComboBox1->view(), Qt::Key_Return); // the first item, 手太阴肺经
        QCOMPARE(view.ComboBox1->currentText(), QStringLiteral("手太阴肺经"));
        QCOMPARE(view.Label3->text(), QStringLiteral("由胸走手"));
        QVERIFY(view.Memo1->toPlainText().contains(QStringLiteral("肺")));
        const QImage& image = view.Image1->image();
        for (int y = 287; y <= 291; ++y)
            QCOMPARE(image.pixel(217, y), qRgb(255, 0, 0));
        QVERIFY(view.Timer1->isActive());
        view.Timer1->stop();
        view.Timer1Timer();
        QCOMPARE(view.lastRow().xh, 10002);
    }
};

QTEST_MAIN(TestCourseData)
#include "tst_coursedata.moc"
