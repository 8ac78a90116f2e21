#include "atlas/atlasview.h"
#include "atlas/figures.h"
#include "atlas/searchmarks.h"
#include "platform/datadir.h"
#include "platform/picture.h"
#include "platform/table.h"
#include "platform/text.h"
#include "tools/placements.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <map>

// The atlas as built: every point placed, every blue dot where the table says,
// no two points sharing a hit; every figure's stated scale sane.
class TestAtlasData : public QObject {
    Q_OBJECT

    struct Dot {
        QString name;
        int x, y;
    };
    std::map<int, std::vector<Dot>> dots_;                // figure -> rows and fixed marks
    std::map<int, std::map<QString, QPoint>> placed_;     // figure -> its placement file
    std::vector<std::pair<int, QStringList>> scaleLines_; // line number, fields of scales.tsv

    // Pixels per cun of two points of a figure `cun` apart; 0 when either is not on it.
    double pixelsPerCun(int figure, const QString& a, const QString& b, double cun)
    {
        const auto& on = placed_[figure];
        if (!on.count(a) || !on.count(b)) return 0;
        const QPoint d = on.at(a) - on.at(b);
        return std::hypot(d.x(), d.y()) / cun;
    }

private slots:
    void initTestCase()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        platform::Table t(QStringLiteral("PTS"), QStringLiteral("xwsjk.DB"), QStringLiteral("穴名"));
        auto field = [&](const char16_t* c) { return t.fieldByName(QString::fromUtf16(c)).asString(); };
        t.first();
        for (int i = 0; i < t.recordCount(); ++i, t.next()) {
            const QString name = field(u"穴名");
            bool ok1 = false, ok2 = false, ok3 = false;
            const int figure = field(u"图序").toInt(&ok1);
            const int x = field(u"横座标").toInt(&ok2), y = field(u"纵座标").toInt(&ok3);
            QVERIFY2(ok1 && ok2 && ok3, qPrintable(name));
            QVERIFY2(figure >= 1 && figure <= 25, qPrintable(name));
            QVERIFY2(field(u"图序") == QString::number(figure), qPrintable(name)); // plain decimal text
            QVERIFY2(x >= 4 && y >= 4 && x <= atlas::kFigureWidth - 5 && y <= atlas::kFigureHeight - 5,
                     qPrintable(name));
            dots_[figure].push_back({name, x, y});
        }
        QCOMPARE(t.recordCount(), 406);
        for (const atlas::FixedMark& m : atlas::kFixedMarkTable)
            dots_[m.figure].push_back({platform::toQString(m.name) + QStringLiteral("（固定）"), m.x, m.y});

        try {
            for (int n = 1; n <= 25; ++n)
                for (const tools::Placement& p :
                     tools::readPlacements(QStringLiteral(MZ_SOURCE_DIR "/data/atlas/fig%1.tsv")
                                               .arg(n, 2, 10, QLatin1Char('0'))))
                    placed_[n][p.name] = QPoint(p.x, p.y);
            const QStringList lines =
                tools::readUtf8File(QDir(QStringLiteral(MZ_DATA_DIR)).filePath(QStringLiteral("scales.tsv")))
                    .split(u'\n');
            bool header = false;
            for (int i = 0; i < lines.size(); ++i) {
                if (lines[i].isEmpty() || lines[i].startsWith(u'#')) continue;
                const QStringList f = lines[i].split(u'\t');
                if (!header) {
                    QCOMPARE(lines[i], QStringLiteral("图序\t穴位甲\t穴位乙\t寸数\t说明"));
                    header = true;
                    continue;
                }
                QVERIFY2(f.size() == 5 && !f[4].isEmpty(),
                         qPrintable(QStringLiteral("scales.tsv:%1").arg(i + 1)));
                scaleLines_.push_back({i + 1, f});
            }
            QVERIFY(header);
        } catch (const tools::SourceError& e) {
            QFAIL(e.what());
        }
    }

    void everyDotIsBlueOnItsFigure()
    {
        for (const atlas::AtlasFigure& f : atlas::kAtlasFigureTable) {
            const QString file = QDir(QStringLiteral(MZ_DATA_DIR)).filePath(platform::toQString(f.file));
            const QImage image = platform::readPicture(file);
            QCOMPARE(image.size(), QSize(atlas::kFigureWidth, atlas::kFigureHeight));
            QFile bmp(file);
            QVERIFY(bmp.open(QIODevice::ReadOnly));
            const QByteArray header = bmp.read(30);
            QCOMPARE(header.left(2), QByteArray("BM"));
            QCOMPARE(int(uchar(header[28])), 24); // bits per pixel
            for (const Dot& d : dots_[f.number])
                for (const QPoint p : {QPoint(d.x, d.y), QPoint(d.x - 3, d.y), QPoint(d.x + 2, d.y + 2)})
                    QVERIFY2(image.pixel(p) == qRgb(0, 0, 255),
                             qPrintable(QStringLiteral("%1 on figure %2").arg(d.name).arg(f.number)));
        }
    }

    void noTwoPointsOfAFigureShareAHit()
    {
        for (const auto& [figure, dots] : dots_)
            for (size_t i = 0; i < dots.size(); ++i)
                for (size_t j = i + 1; j < dots.size(); ++j)
                    QVERIFY2(std::abs(dots[i].x - dots[j].x) >= 7 || std::abs(dots[i].y - dots[j].y) >= 7,
                             qPrintable(QStringLiteral("figure %1: %2 and %3")
                                            .arg(figure)
                                            .arg(dots[i].name, dots[j].name)));
    }

    // As a user finds them: a press on every dot shows that point, and typing
    // every name brings up its figure with the red disc on the point.
    void everyPointIsFoundByPressAndByName()
    {
        QDir::setCurrent(QStringLiteral(MZ_DATA_DIR));
        atlas::TForm18 view;
        for (const auto& [figure, dots] : dots_) {
            view.LoadFigure(figure);
            for (const Dot& d : dots) {
                view.Image1MouseDown(d.x, d.y);
                const QString expected =
                    d.name.endsWith(QStringLiteral("（固定）")) ? d.name.chopped(4) : d.name;
                QVERIFY2(view.Edit1->text() == expected,
                         qPrintable(d.name + QStringLiteral(" gave ") + view.Edit1->text()));
            }
        }
        for (const auto& [figure, dots] : dots_)
            for (const Dot& d : dots) {
                if (d.name.endsWith(QStringLiteral("（固定）"))) continue;
                view.Edit1->setText(d.name);
                view.SearchPoint(d.name);
                QCOMPARE(view.CurrentFigure, figure);
                QVERIFY2(view.Image1->image().pixel(d.x, d.y) == qRgb(255, 0, 0), qPrintable(d.name));
            }
    }

    // Each line of scales.tsv: a figure once, two of its points, a distance in
    // cun, and a scale a 378 x 529 drawing can have.
    void figureScalesAreSane_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("cun");
        QTest::addColumn<int>("linesOfFigure");
        for (const auto& [line, f] : scaleLines_) {
            int same = 0;
            for (const auto& other : scaleLines_)
                same += other.second[0] == f[0];
            QTest::addRow("scales.tsv:%d", line) << f[0] << f[1] << f[2] << f[3] << same;
        }
    }
    void figureScalesAreSane()
    {
        QFETCH(QString, figure);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, cun);
        QFETCH(int, linesOfFigure);
        bool ok = false;
        const int n = figure.toInt(&ok);
        QVERIFY2(ok && figure == QString::number(n) && n >= 1 && n <= 25, qPrintable(figure));
        QCOMPARE(linesOfFigure, 1);
        const double c = cun.toDouble(&ok);
        QVERIFY2(ok && c > 0, qPrintable(cun));
        QVERIFY(a != b);
        QVERIFY2(placed_[n].count(a), qPrintable(QStringLiteral("%1 is not on figure %2").arg(a).arg(n)));
        QVERIFY2(placed_[n].count(b), qPrintable(QStringLiteral("%1 is not on figure %2").arg(b).arg(n)));
        const double scale = pixelsPerCun(n, a, b, c);
        qInfo("figure %d: %s-%s %s cun, %.2f px per cun", n, qPrintable(a), qPrintable(b), qPrintable(cun),
              scale);
        QVERIFY2(scale >= 3 && scale <= 40, qPrintable(QString::number(scale)));
    }

    // A second pair on one measure of the same figure gives the stated scale
    // within 15%. Where the drawing's proportions differ by region or direction
    // the disagreement is kept here, expected, with what it shows.
    void secondPairsAgreeWithTheStatedScale_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("cun");
        QTest::addColumn<QString>("known");
        auto row = [](int figure, const char* a, const char* b, double cun, const char* known = "") {
            QTest::addRow("%d %s-%s", figure, a, b)
                << figure << QString::fromUtf8(a) << QString::fromUtf8(b) << cun << QString::fromUtf8(known);
        };
        row(1, "承光", "通天", 1.5);
        row(1, "阳白", "头临泣", 2.5);
        row(1, "神庭", "本神", 3, "across, the front view's forehead is narrowed by its curve");
        row(2, "神阙", "曲骨", 5);
        row(2, "天突", "中庭", 9, "the chest is drawn shorter than the abdomen, about 14 px per cun");
        row(2, "神阙", "大横", 4, "across, the trunk is drawn at the chest's scale, about 13.5 px per cun");
        row(3, "命门", "志室", 3);
        row(5, "天府", "尺泽", 6);
        row(6, "曲池", "臂臑", 7);
        row(7, "委中", "承筋", 5);
        row(8, "梁丘", "伏兔", 4);
        row(9, "复溜", "筑宾", 3);
    }
    void secondPairsAgreeWithTheStatedScale()
    {
        QFETCH(int, figure);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, cun);
        QFETCH(QString, known);
        double stated = 0;
        for (const auto& [line, f] : scaleLines_)
            if (f[0] == QString::number(figure)) stated = pixelsPerCun(figure, f[1], f[2], f[3].toDouble());
        QVERIFY2(stated > 0, "the figure has no scale");
        const double second = pixelsPerCun(figure, a, b, cun);
        QVERIFY2(second > 0, "the pair is not on the figure");
        qInfo("figure %d: %.2f px per cun stated, %.2f by %s-%s", figure, stated, second, qPrintable(a),
              qPrintable(b));
        if (!known.isEmpty()) QEXPECT_FAIL("", qPrintable(known), Continue);
        QVERIFY2(std::abs(second / stated - 1) <= 0.15,
                 qPrintable(QStringLiteral("%1 against %2").arg(second).arg(stated)));
    }

    // Pictures read exactly as the general decoder reads them: every figure as
    // built, and true-colour bitmaps of odd widths (or rows without padding)
    // stored top-down or bottom-up.
    void picturesReadAsTheGeneralDecoderReadsThem_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("topDown");
        for (const atlas::AtlasFigure& f : atlas::kAtlasFigureTable)
            QTest::newRow(f.file.data())
                << QDir(QStringLiteral(MZ_DATA_DIR)).filePath(platform::toQString(f.file)) << 0 << false;
        QTest::newRow("odd width") << QString() << 13 << false;
        QTest::newRow("rows without padding") << QString() << 8 << false;
        QTest::newRow("odd width, top-down") << QString() << 7 << true;
    }
    void picturesReadAsTheGeneralDecoderReadsThem()
    {
        QFETCH(QString, file);
        QFETCH(int, width);
        QFETCH(bool, topDown);
        QTemporaryDir dir;
        if (file.isEmpty()) {
            QImage made(width, 5, QImage::Format_RGB32);
            for (int y = 0; y < made.height(); ++y)
                for (int x = 0; x < width; ++x)
                    made.setPixel(x, y, qRgb(x * 19, y * 50, (x * y * 7) % 256));
            file = dir.filePath(QStringLiteral("made.bmp"));
            QVERIFY(made.save(file, "BMP"));
            if (topDown) {
                QFile f(file);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QByteArray bytes = f.readAll();
                const qsizetype stride = (width * 3 + 3) & ~3, offset = 54;
                QCOMPARE(bytes.size(), offset + stride * 5);
                QByteArray flipped = bytes.left(offset);
                for (int row = 4; row >= 0; --row)
                    flipped += bytes.mid(offset + row * stride, stride);
                const qint32 height = -5;
                flipped.replace(22, 4, reinterpret_cast<const char*>(&height), 4);
                f.seek(0);
                f.write(flipped);
            }
        }
        const QImage general = QImage(file, "BMP").convertToFormat(QImage::Format_RGB32);
        QVERIFY(!general.isNull());
        QCOMPARE(platform::readPicture(file), general);
    }

    void searchNamesLieOnTheFigureOfTheirMarks()
    {
        for (std::u16string_view n : atlas::kSearchMarkNames) {
            const QString name = platform::toQString(n);
            int markFigure = 0;
            for (const atlas::FixedMark& m : atlas::kFixedMarkTable)
                if (m.name == n) markFigure = m.figure;
            bool onIt = false;
            for (const Dot& d : dots_[markFigure])
                onIt = onIt || d.name == name;
            QVERIFY2(onIt, qPrintable(name));
        }
    }
};

QTEST_MAIN(TestAtlasData)
#include "tst_atlasdata.moc"
