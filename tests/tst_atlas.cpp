#include "atlas/atlasview.h"
#include "platform/datadir.h"
#include "testsupport.h"

#include <QClipboard>
#include <QMenu>
#include <QTest>

#include <memory>

using atlas::TForm18;

namespace {

// The figure files by name, as the figure table lists them, with the number of
// the figure each one is: fixture pictures carry that number in their corner.
const std::pair<const char*, int> kFiles[] = {
    {"qm00011.bmp", 1}, {"qm00021.bmp", 2}, {"qm00031.bmp", 3}, {"qm00041.bmp", 4}, {"qm00051.bmp", 5},
    {"qm00061.bmp", 6}, {"qm00071.bmp", 7}, {"qm00091.bmp", 8}, {"qm00081.bmp", 9}, {"qm000a1.bmp", 10},
    {"qm1401.bmp", 11}, {"qm1201.bmp", 12}, {"qm1301.bmp", 13}, {"qm1501.bmp", 14}, {"qm1601.bmp", 15},
    {"qm1701.bmp", 16}, {"qm1801.bmp", 17}, {"qm1901.bmp", 18}, {"qm2001.bmp", 19}, {"qm2101.bmp", 20},
    {"qm2201.bmp", 21}, {"qm2301.bmp", 22}, {"qm2401.bmp", 23}, {"qm2501.bmp", 24}, {"qm2601.bmp", 25},
};

int figureShown(const TForm18& v)
{
    return qRed(v.Image1->image().pixel(0, 0));
}

const QRgb kRed = qRgb(255, 0, 0);

// The red pixels of the picture.
QList<QPoint> redPixels(const QImage& image)
{
    QList<QPoint> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == kRed) out << QPoint(x, y);
    return out;
}

// The 52 pixels of a disc centred on (x, y): rows 4, 6, 8, 8, 8, 8, 6, 4 wide.
QList<QPoint> disc(int x, int y)
{
    QList<QPoint> out;
    const int half[] = {2, 3, 4, 4, 4, 4, 3, 2};
    for (int r = 0; r < 8; ++r)
        for (int c = -half[r]; c < half[r]; ++c)
            out << QPoint(x + c, y - 4 + r);
    return out;
}

QList<QPoint> sorted(QList<QPoint> points)
{
    std::sort(points.begin(), points.end(),
              [](QPoint a, QPoint b) { return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x()); });
    return points;
}

} // namespace

class TestAtlas : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<TForm18> view_;

    void writeFigures(const QString& dir)
    {
        for (const auto& [file, number] : kFiles) {
            QImage image(378, 529, QImage::Format_RGB888);
            image.fill(Qt::white);
            image.setPixel(0, 0, qRgb(number, 200, 200));
            QVERIFY(image.save(QDir(dir).filePath(QString::fromLatin1(file))));
        }
    }
    static tools::PointRow placed(const QString& name, const QString& figure, const QString& x,
                                  const QString& y)
    {
        tools::PointRow r = testsupport::row(name, QStringLiteral("经"), name + QStringLiteral("的定位"),
                                             name + QStringLiteral("的主治"), QStringLiteral("操作"),
                                             QStringLiteral("特定穴"), QStringLiteral("附注"));
        r.fields[int(records::Column::Figure)] = figure;
        r.fields[int(records::Column::X)] = x;
        r.fields[int(records::Column::Y)] = y;
        return r;
    }
    static tools::PointRow longNotes()
    {
        tools::PointRow r =
            placed(QStringLiteral("注长"), QStringLiteral("3"), QStringLiteral("100"), QStringLiteral("100"));
        r.fields[2] = QString(60, u'定');
        r.fields[6] = QString(200, u'注');
        return r;
    }
    void move(int x, int y)
    {
        QTest::mouseMove(view_->Image1, QPoint(x + 20, y + 20)); // a move to the same place is dropped
        QTest::mouseMove(view_->Image1, QPoint(x, y));
    }
    bool hand() const { return view_->Image1->cursor().shape() == Qt::PointingHandCursor; }
    void search(const QString& name)
    {
        view_->Edit1->clear();
        testsupport::commitText(view_->Edit1, name);
        QTest::keyClick(view_->Edit1, Qt::Key_Return);
    }
    QStringList panel() const
    {
        QStringList out;
        for (const auto& r : view_->panel().rows())
            out << r.value->text();
        return out;
    }

private slots:
    void initTestCase()
    {
        writeFigures(dir_.path());
        testsupport::writeTable(dir_.path(),
                                {
                                    placed(QStringLiteral("合谷"), QStringLiteral("2"), QStringLiteral("200"),
                                           QStringLiteral("300")), // first in GBK order
                                    placed(QStringLiteral("中府"), QStringLiteral("2"), QStringLiteral("60"),
                                           QStringLiteral("100")),
                                    placed(QStringLiteral("期门"), QStringLiteral("4"), QStringLiteral("100"),
                                           QStringLiteral("100")),
                                    placed(QStringLiteral("华佗夹脊"), QStringLiteral("16"),
                                           QStringLiteral("196"), QStringLiteral("184")),
                                    placed(QStringLiteral("三角灸"), QStringLiteral("18"),
                                           QStringLiteral("150"), QStringLiteral("228")),
                                    placed(QStringLiteral("四神聪"), QStringLiteral("12"),
                                           QStringLiteral("176"), QStringLiteral("235")),
                                    placed(QStringLiteral("百会"), QStringLiteral("1"), QStringLiteral("176"),
                                           QStringLiteral("60")),
                                    placed(QStringLiteral("零七"), QStringLiteral("07"), QStringLiteral("40"),
                                           QStringLiteral("40")),
                                    placed(QStringLiteral("远处"), QStringLiteral("30"), QStringLiteral("50"),
                                           QStringLiteral("50")),
                                    longNotes(),
                                    placed(QStringLiteral("极右"), QStringLiteral("2"),
                                           QStringLiteral("2147483647"), QStringLiteral("2147483647")),
                                    placed(QStringLiteral("极左"), QStringLiteral("2"),
                                           QStringLiteral("-2147483648"), QStringLiteral("-2147483648")),
                                });
        platform::setDataDirectory(dir_.path());
        QVERIFY(QDir::setCurrent(dir_.path()));
    }
    void init()
    {
        view_ = std::make_unique<TForm18>();
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    }
    void cleanup() { view_.reset(); }

    void createdOnFigureOneWithItsLayout()
    {
        QCOMPARE(view_->CurrentFigure, 1);
        QCOMPARE(figureShown(*view_), 1);
        QCOMPARE(view_->Image1->geometry(), QRect(-1, -8, 378, 529));
        QCOMPARE(view_->Edit1->geometry(), QRect(562, 73, 98, 24));
        QCOMPARE(view_->panel().rows()[1].value->geometry(), QRect(459, 243, 318, 39));
        QVERIFY(view_->panel().rows()[1].value->wordWrap());
        QCOMPARE(view_->findChild<QFrame*>(QStringLiteral("Bevel6"))->geometry(), QRect(452, 476, 333, 41));
    }

    void figureItemsLoadTheFilesOfTheTable_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("figure");
        QTest::newRow("下肢前面部") << "N44"
                                    << "下肢前面部" << 8;
        QTest::newRow("下肢内侧部") << "N26"
                                    << "下肢内侧部" << 9;
        QTest::newRow("下肢外侧部") << "N27"
                                    << "下肢外侧部" << 10;
        QTest::newRow("口唇内侧") << "N45"
                                  << "口唇内侧" << 11;
        QTest::newRow("头顶部") << "N111"
                                << "头顶部" << 12;
        QTest::newRow("头部侧面") << "N32"
                                  << "头部侧面" << 14;
        QTest::newRow("脚掌面") << "N43"
                                << "脚掌面" << 25;
    }
    void figureItemsLoadTheFilesOfTheTable()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(int, figure);
        QMenu menu;
        view_->buildFigureMenu(&menu);
        auto* a = menu.findChild<QAction*>(item);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        const bool nested = figure >= 12;
        QCOMPARE(menu.actions().contains(a), !nested);
        a->trigger();
        QCOMPARE(view_->CurrentFigure, figure);
        QCOMPARE(figureShown(*view_), figure);
    }

    void handInsideTheSquareOnly_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("hand");
        QTest::newRow("centre") << 0 << 0 << true;
        QTest::newRow("+3,+3") << 3 << 3 << true;
        QTest::newRow("-3,-3") << -3 << -3 << true;
        QTest::newRow("+4,0") << 4 << 0 << false;
        QTest::newRow("0,-4") << 0 << -4 << false;
        QTest::newRow("-4,0") << -4 << 0 << false;
    }
    void handInsideTheSquareOnly()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(bool, hand);
        view_->LoadFigure(2);
        move(60 + dx, 100 + dy); // 中府
        QCOMPARE(this->hand(), hand);
        move(134 + dx, 204 + dy); // the fixed mark of 期门
        QCOMPARE(this->hand(), hand);
        move(200 + dx, 300 + dy); // the first row in index order is hit too
        QCOMPARE(this->hand(), hand);
    }

    void pressSelectsAndMarksThePoint()
    {
        view_->LoadFigure(2);
        QTest::mouseClick(view_->Image1, Qt::RightButton, {}, QPoint(61, 99)); // any button
        QCOMPARE(view_->Edit1->text(), QStringLiteral("中府"));
        QCOMPARE(panel()[0], QStringLiteral("经"));
        QCOMPARE(panel()[1], QStringLiteral("中府的定位"));
        QCOMPARE(sorted(redPixels(view_->Image1->image())), sorted(disc(60, 100)));

        // The fixed mark of 期门 is looked up by name; the mark goes on its centre.
        QTest::mouseClick(view_->Image1, Qt::LeftButton, {}, QPoint(132, 206));
        QCOMPARE(view_->Edit1->text(), QStringLiteral("期门"));
        QCOMPARE(panel()[1], QStringLiteral("期门的定位"));
        QCOMPARE(sorted(redPixels(view_->Image1->image())), sorted(disc(134, 204))); // the old mark is gone

        QTest::mouseClick(view_->Image1, Qt::LeftButton, {}, QPoint(300, 480));
        QCOMPARE(panel(), (QStringList{TForm18::kClickABluePoint, {}, {}, {}, {}, {}}));
        QCOMPARE(view_->Edit1->text(), QString());
        QVERIFY(redPixels(view_->Image1->image()).isEmpty());
    }

    void fixedMarksBelongToTheirFigure()
    {
        view_->LoadFigure(16);
        QTest::mouseClick(view_->Image1, Qt::LeftButton, {}, QPoint(196, 228));
        QCOMPARE(view_->Edit1->text(), QStringLiteral("华佗夹脊"));
        view_->LoadFigure(18);
        QTest::mouseClick(view_->Image1, Qt::LeftButton, {}, QPoint(196, 228));
        QCOMPARE(view_->Edit1->text(), QStringLiteral("三角灸"));
        view_->LoadFigure(3);
        move(134, 204); // 期门's mark is on figure 2 only
        QVERIFY(!hand());
    }

    void searchShowsTheFigureAndMarks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("figure");
        QTest::addColumn<int>("discs");
        QTest::newRow("华佗夹脊: sixteen marks and the row") << "华佗夹脊" << 16 << 17;
        QTest::newRow("四神聪: three marks and the row") << "四神聪" << 12 << 4;
        QTest::newRow("百会: the row only") << "百会" << 1 << 1;
        QTest::newRow("期门: the row only") << "期门" << 4 << 1;
    }
    void searchShowsTheFigureAndMarks()
    {
        QFETCH(QString, name);
        QFETCH(int, figure);
        QFETCH(int, discs);
        search(name);
        QCOMPARE(view_->CurrentFigure, figure);
        QCOMPARE(figureShown(*view_), figure);
        QCOMPARE(redPixels(view_->Image1->image()).size(), 52 * discs);
        QCOMPARE(panel()[1], name + QStringLiteral("的定位"));
        QCOMPARE(view_->Edit1->text(), name);
    }

    void searchForAMissingName()
    {
        search(QStringLiteral("华佗夹脊"));
        search(QStringLiteral("不存在"));
        QCOMPARE(panel(), (QStringList{TForm18::kNotFound, {}, {}, {}, {}, {}}));
        QCOMPARE(view_->CurrentFigure, 16);
        QVERIFY(redPixels(view_->Image1->image()).isEmpty());
        search(QStringLiteral("华佗夹脊 ")); // trailing blank: neither found nor one of the ten names
        QVERIFY(redPixels(view_->Image1->image()).isEmpty());
    }

    // Wrapped values show whole lines; a text that does not fit ends in "…" and
    // shows whole in the tooltip; "复制全部" copies the whole card.
    void longTextsAreShortenedWithASign()
    {
        search(QStringLiteral("注长"));
        platform::ValueLabel* location = view_->panel().rows()[1].value; // 39 high
        platform::ValueLabel* notes = view_->panel().rows()[5].value;    // 26 high
        QCOMPARE(location->text(), QString(60, u'定'));
        QCOMPARE(location->shownLines().size(), 2);
        QCOMPARE(notes->shownLines().size(), 1);
        for (platform::ValueLabel* v : {location, notes}) {
            QVERIFY(v->isElided());
            QVERIFY(v->shownLines().back().endsWith(QChar(0x2026)));
            QVERIFY(v->fullTextToolTip().contains(v->text()));
            const QFontMetrics fm(v->font());
            const int last = v->baselines().back();
            QVERIFY(last + fm.tightBoundingRect(v->shownLines().back()).bottom() < v->height());
        }
        std::unique_ptr<QMenu> menu(notes->createContextMenu());
        menu->findChild<QAction*>(QStringLiteral("CopyAll"))->trigger();
        const QString card = QGuiApplication::clipboard()->text();
        QVERIFY2(card.startsWith(QStringLiteral("注长\n归经：经\n定位：") + QString(60, u'定')),
                 qPrintable(card));
        QVERIFY(card.endsWith(QStringLiteral("附注：") + QString(200, u'注') + u'\n'));
    }

    // Centres at the ends of the integer range: the search shows the figure and
    // draws nothing (the centre is off the picture), the pointer finds nothing
    // there, and no arithmetic overflows on the way.
    void extremeCentresAreNotDrawable()
    {
        for (const char16_t* name : {u"极右", u"极左"}) {
            search(QString::fromUtf16(name));
            QCOMPARE(view_->CurrentFigure, 2);
            QCOMPARE(panel()[1], QString::fromUtf16(name) + QStringLiteral("的定位"));
            QVERIFY(redPixels(view_->Image1->image()).isEmpty());
        }
        for (QPoint p : {QPoint(0, 0), QPoint(377, 528), QPoint(3, 3)}) {
            move(p.x(), p.y());
            QVERIFY(!hand());
        }
        QTest::mouseClick(view_->Image1, Qt::LeftButton, {}, QPoint(0, 0));
        QCOMPARE(panel()[0], TForm18::kClickABluePoint);
    }

    // A disc that reaches over the picture's edge is drawn as far as it lies on
    // the picture.
    void marksAreClippedAtTheEdge_data()
    {
        QTest::addColumn<QPoint>("centre");
        QTest::newRow("left, off by 2") << QPoint(-2, 100);
        QTest::newRow("right, just beyond") << QPoint(379, 100);
        QTest::newRow("top, on the edge") << QPoint(50, 0);
        QTest::newRow("bottom corner") << QPoint(377, 531);
    }
    void marksAreClippedAtTheEdge()
    {
        QFETCH(QPoint, centre);
        view_->DrawMark(centre.x(), centre.y());
        QList<QPoint> inside;
        for (QPoint p : disc(centre.x(), centre.y()))
            if (view_->Image1->image().rect().contains(p)) inside << p;
        QVERIFY(!inside.isEmpty());
        QCOMPARE(sorted(redPixels(view_->Image1->image())), sorted(inside));
    }

    void figureNumbersAreComparedAsText()
    {
        view_->LoadFigure(7);
        move(40, 40); // the row's 图序 reads "07": not on figure 7 for the scan
        QVERIFY(!hand());
        search(QStringLiteral("零七")); // the search converts it
        QCOMPARE(view_->CurrentFigure, 7);
        search(QStringLiteral("远处")); // a figure outside 1 … 25: nothing is reloaded
        QCOMPARE(view_->CurrentFigure, 30);
        QCOMPARE(figureShown(*view_), 7);
        QCOMPARE(redPixels(view_->Image1->image()).size(),
                 2 * 52); // the earlier mark stays beside the new one
    }
};

// Broken data: the error report, and the view as it was.
class TestAtlasFailures : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QImage image(378, 529, QImage::Format_RGB888);
        image.fill(Qt::white);
        for (const auto& [file, number] : kFiles) {
            image.setPixel(0, 0, qRgb(number, 200, 200));
            QVERIFY(image.save(dir_.filePath(QString::fromLatin1(file))));
        }
        tools::PointRow bad = testsupport::row(QStringLiteral("坏点"));
        bad.fields[int(records::Column::Figure)] = QStringLiteral("2");
        bad.fields[int(records::Column::X)] = QStringLiteral("x1");
        bad.fields[int(records::Column::Y)] = QStringLiteral("5");
        testsupport::writeTable(dir_.path(), {bad});
        platform::setDataDirectory(dir_.path());
        QVERIFY(QDir::setCurrent(dir_.path()));
    }

    void badCoordinatesReportTheConversionError()
    {
        TForm18 view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.LoadFigure(2);
        testsupport::ModalAnswerer answerer;
        QTest::mouseMove(view.Image1, QPoint(10, 10));
        QTest::mouseMove(view.Image1, QPoint(134, 204)); // over a fixed mark, but the row is read first
        QVERIFY(!answerer.seen.empty());
        // The conversion error as it is, and where the value was read.
        QCOMPARE(answerer.seen.back().text,
                 QStringLiteral(
                     "'x1' is not a valid integer value.\n数据表 xwsjk.DB 中“坏点”的字段“横座标”不是整数。"));
        QCOMPARE(view.Image1->cursor().shape(), Qt::ArrowCursor);
    }

    void missingOrBrokenFigureKeepsThePicture_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("garbage") << QByteArray(5000, 'g');
        QFile f(dir_.filePath(QStringLiteral("qm00021.bmp")));
        f.open(QIODevice::ReadOnly);
        QTest::newRow("truncated") << f.readAll().left(20000);
    }
    void missingOrBrokenFigureKeepsThePicture()
    {
        QFETCH(QByteArray, content);
        const QString broken = dir_.filePath(QStringLiteral("qm00031.bmp"));
        QFile::remove(broken);
        if (!content.isEmpty()) {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        TForm18 view;
        view.LoadFigure(2);
        testsupport::ModalAnswerer answerer;
        QMenu menu;
        view.buildFigureMenu(&menu);
        menu.findChild<QAction*>(QStringLiteral("N21"))->trigger(); // 腰背臀部, figure 3
        QCOMPARE(answerer.seen.size(), size_t(1));
        QVERIFY2(answerer.seen[0].text.contains(QStringLiteral("qm00031.bmp")),
                 qPrintable(answerer.seen[0].text));
        QCOMPARE(view.CurrentFigure, 2);
        QCOMPARE(figureShown(view), 2);
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestAtlas a;
    TestAtlasFailures b;
    return QTest::qExec(&a, argc, argv) | QTest::qExec(&b, argc, argv);
}
#include "tst_atlas.moc"
