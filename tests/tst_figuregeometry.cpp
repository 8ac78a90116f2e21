#include "atlas/figures.h"
#include "charts/figuregeometry.h"
#include "platform/error.h"
#include "platform/text.h"
#include "records/columns.h"
#include "tools/placements.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

using charts::FigureGeometry;
using charts::Landmark;

// The figures' geometry as the wall charts read it from the drawings: the body
// holds every point, the midline every point on it and the mirror of every other,
// the landmarks sit where the location texts measure from.
class TestFigureGeometry : public QObject {
    Q_OBJECT

    struct Dot {
        QString name;
        QPointF centre;
    };
    std::map<QString, QString> code_;  // point name -> standard code
    std::map<QString, QString> texts_; // point name -> its location and notes

    static QString figureFile(int figure, const char* suffix)
    {
        return QStringLiteral(MZ_SOURCE_DIR "/data/atlas/fig%1.%2")
            .arg(figure, 2, 10, QLatin1Char('0'))
            .arg(QLatin1StringView(suffix));
    }

    // The figure's geometry; a test fails with the reader's message.
    static void read(int figure, FigureGeometry& g)
    {
        QFile f(figureFile(figure, "svg"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        try {
            g = FigureGeometry::fromSvg(f.readAll(), f.fileName());
        } catch (const platform::Error& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // The figure's placed points and its built-in marks.
    static std::vector<Dot> dotsOf(int figure)
    {
        std::vector<Dot> dots;
        for (const tools::Placement& p : tools::readPlacements(figureFile(figure, "tsv")))
            dots.push_back({p.name, QPointF(p.x, p.y)});
        for (const atlas::FixedMark& m : atlas::kFixedMarkTable)
            if (m.figure == figure) dots.push_back({platform::toQString(m.name), QPointF(m.x, m.y)});
        return dots;
    }

    // How far `p` is from the landmark: from a spot's centre, from the nearest
    // piece of a line.
    static double distance(const Landmark& m, QPointF p)
    {
        if (!m.line) return QLineF(m.anchor, p).length();
        double best = INFINITY;
        for (const QPolygonF& piece : m.shape.toSubpathPolygons())
            for (qsizetype i = 1; i < piece.size(); ++i) {
                const QPointF a = piece[i - 1], d = piece[i] - a;
                const double len2 = QPointF::dotProduct(d, d);
                const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0.0;
                best = std::min(best, QLineF(a + t * d, p).length());
            }
        return best;
    }

    // On the body: inside it, or a pixel from its outline at most, as a point
    // drawn on the outline (哑门 on the nape of figure 1).
    static bool onBody(const QPainterPath& body, QPointF p)
    {
        return body.contains(p) || body.intersects(QRectF(p - QPointF(1, 1), QSizeF(2, 2)));
    }

    static QByteArray drawing(const char* inside)
    {
        // Not a raw string: moc misreads "//" inside one.
        return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"378\" height=\"529\">") +
               inside + "</svg>";
    }

private slots:
    void initTestCase()
    {
        const QDir dir(QStringLiteral(MZ_SOURCE_DIR "/data/acupoints"));
        QStringList files;
        for (const QString& f : dir.entryList({QStringLiteral("[0-9][0-9]-*.tsv")}, QDir::Files, QDir::Name))
            files << dir.filePath(f);
        QVERIFY(!files.isEmpty());
        for (const tools::PointRow& r : tools::readAcupointSources(files)) {
            const auto field = [&](records::Column c) { return r.fields[int(c)]; };
            code_[field(records::Column::Name)] = field(records::Column::Code);
            texts_[field(records::Column::Name)] =
                field(records::Column::Location) + u'\n' + field(records::Column::Notes);
        }
    }

    void figure_data()
    {
        QTest::addColumn<int>("figure");
        for (const atlas::AtlasFigure& f : atlas::kAtlasFigureTable)
            QTest::newRow(
                qPrintable(QStringLiteral("图%1 %2").arg(f.number).arg(platform::toQString(f.caption))))
                << f.number;
    }

    void figure()
    {
        QFETCH(int, figure);
        FigureGeometry g;
        read(figure, g);
        if (QTest::currentTestFailed()) return;
        QVERIFY(!g.body.isEmpty());
        const std::vector<Dot> dots = dotsOf(figure);
        QString texts;
        for (const Dot& d : dots) {
            QVERIFY2(onBody(g.body, d.centre), qPrintable(d.name + QStringLiteral(" lies outside the body")));
            texts += texts_[d.name] + u'\n';
        }
        for (const Landmark& m : g.landmarks) {
            // Named as a location text of the figure names it: no typo, no
            // traditional form, nothing the figure's points do not measure from.
            QVERIFY2(texts.contains(m.name),
                     qPrintable(m.name + QStringLiteral(": no text of the figure names it")));
            QVERIFY2(g.body.contains(m.anchor),
                     qPrintable(m.name + QStringLiteral(" lies outside the body")));
        }
        if (!g.midline) return;
        const double mid = *g.midline;
        for (const Dot& d : dots) {
            const QString code = code_[d.name];
            if (code.startsWith(u"GV") || code.startsWith(u"CV")) {
                QVERIFY2(std::abs(d.centre.x() - mid) <= 2,
                         qPrintable(d.name + QStringLiteral(" is off the midline")));
            } else {
                const QPointF mirror(2 * mid - d.centre.x(), d.centre.y());
                QVERIFY2(onBody(g.body, mirror),
                         qPrintable(d.name + QStringLiteral(" mirrored lies outside the body")));
            }
        }
    }

    // A landmark drawn where the point's location text puts it relative to it:
    // within so many pixels of it, or (level) at its height, as 内踝尖 and 太溪.
    void anchored_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<QString>("landmark");
        QTest::addColumn<QString>("point");
        QTest::addColumn<double>("within"); // pixels
        QTest::addColumn<bool>("level");
        const auto row = [](int figure, const char* landmark, const char* point, double within,
                            bool level = false) {
            QTest::addRow("图%d %s %s", figure, landmark, point)
                << figure << QString::fromUtf8(landmark) << QString::fromUtf8(point) << within << level;
        };
        row(1, "喉结", "人迎", 1, true);
        row(1, "下颌角", "天牖", 3, true);
        row(1, "颧弓上缘", "上关", 3);
        row(2, "胸骨上窝", "天突", 0);
        row(2, "剑胸结合", "中庭", 0);
        row(2, "乳头", "乳中", 0);
        row(2, "脐", "神阙", 0);
        row(2, "耻骨联合上缘", "曲骨", 0);
        row(2, "耻骨联合上缘", "横骨", 0);
        row(2, "腹股沟斜纹", "冲门", 1);
        row(3, "第7颈椎棘突", "大椎", 7);
        row(3, "尾骨端", "会阳", 7);
        row(4, "第11肋游离端", "章门", 4);
        row(4, "第12肋骨游离端", "京门", 4);
        row(5, "肘横纹", "尺泽", 3);
        row(5, "肘横纹", "曲泽", 3);
        row(5, "肘横纹", "少海", 3);
        row(5, "腕掌侧远端横纹", "太渊", 3);
        row(5, "腕掌侧远端横纹", "大陵", 3);
        row(5, "腕掌侧远端横纹", "神门", 3);
        row(6, "肘横纹", "曲池", 1);
        row(6, "腕背侧远端横纹", "阳池", 3);
        row(6, "腕背侧远端横纹", "阳溪", 1);
        row(7, "臀沟", "承扶", 1);
        row(7, "腘横纹", "委中", 3);
        row(7, "腘横纹", "委阳", 3);
        row(8, "外踝尖", "解溪", 1, true);
        row(9, "腘横纹", "阴谷", 3);
        row(9, "腘横纹", "曲泉", 3);
        row(9, "内踝尖", "太溪", 1, true);
        row(9, "胫骨内侧缘", "三阴交", 3);
        row(10, "外踝尖", "昆仑", 1, true);
        row(10, "腓骨前缘", "外丘", 2);
        row(10, "腓骨后缘", "阳交", 2);
        row(11, "上唇系带", "龈交", 0);
        row(12, "两耳尖连线", "百会", 0);
        row(13, "眶下缘", "球后", 3);
        row(16, "第7颈椎棘突", "定喘", 7, true);
        row(19, "近侧指间关节横纹", "四缝", 2);
        row(20, "腕背侧远端横纹", "中泉", 2);
        row(23, "尾骨端", "会阳", 11);
    }

    void anchored()
    {
        QFETCH(int, figure);
        QFETCH(QString, landmark);
        QFETCH(QString, point);
        QFETCH(double, within);
        QFETCH(bool, level);
        FigureGeometry g;
        read(figure, g);
        if (QTest::currentTestFailed()) return;
        std::optional<QPointF> at;
        for (const Dot& d : dotsOf(figure))
            if (d.name == point) at = d.centre;
        QVERIFY2(at, qPrintable(point + QStringLiteral(" is not on the figure")));
        double nearest = INFINITY;
        for (const Landmark& m : g.landmarks)
            if (m.name == landmark)
                nearest = std::min(nearest, level ? std::abs(m.anchor.y() - at->y()) : distance(m, *at));
        QVERIFY2(nearest <= within,
                 qPrintable(QStringLiteral("%1 is %2 px from %3").arg(point).arg(nearest).arg(landmark)));
    }

    // Shorthand and relative path data read as their long absolute forms.
    void pathData_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("longForm");
        const auto row = [](const char* name, const char* d, const char* longForm) {
            QTest::newRow(name) << QString::fromLatin1(d) << QString::fromLatin1(longForm);
        };
        row("relative lines", "m 10 20 l 5 0 l 0 5 z", "M 10 20 L 15 20 L 15 25 Z");
        row("horizontal and vertical", "M10,20h5v5H10z", "M 10 20 L 15 20 L 15 25 L 10 25 Z");
        row("pairs after M are lines", "M 10 20 15 20 15 25", "M 10 20 L 15 20 L 15 25");
        row("pairs after m are relative lines", "m 10 20 5 0 0 5", "M 10 20 L 15 20 L 15 25");
        row("smooth cubic", "M 0 0 C 0 5 5 10 10 10 S 20 5 20 0", "M 0 0 C 0 5 5 10 10 10 C 15 10 20 5 20 0");
        row("relative cubic", "M 0 0 c 0 5 5 10 10 10 s 10 -5 10 -10",
            "M 0 0 C 0 5 5 10 10 10 C 15 10 20 5 20 0");
        row("repeated cubic", "M 0 0 C 0 5 5 10 10 10 15 10 20 5 20 0",
            "M 0 0 C 0 5 5 10 10 10 C 15 10 20 5 20 0");
        row("smooth cubic after a line", "M 0 0 L 1 1 S 5 5 10 0", "M 0 0 L 1 1 C 1 1 5 5 10 0");
        row("smooth quadratic", "M 0 0 Q 5 10 10 10 T 20 0", "M 0 0 Q 5 10 10 10 Q 15 10 20 0");
        row("relative quadratic", "M 0 0 q 5 10 10 10 t 10 -10", "M 0 0 Q 5 10 10 10 Q 15 10 20 0");
        row("relative move after close", "M 0 0 L 10 0 L 10 10 Z m 5 5 l 1 1",
            "M 0 0 L 10 0 L 10 10 Z M 5 5 L 6 6");
        row("compact numbers", "M1e1-2.5L.5.5", "M 10 -2.5 L 0.5 0.5");
    }

    void pathData()
    {
        QFETCH(QString, data);
        QFETCH(QString, longForm);
        const auto body = [](const QString& d) {
            return FigureGeometry::fromSvg(
                       drawing(qPrintable(QStringLiteral("<path class=\"body\" d=\"%1\"/>").arg(d))),
                       QStringLiteral("test.svg"))
                .body;
        };
        const QPainterPath got = body(data), want = body(longForm);
        QCOMPARE(got.elementCount(), want.elementCount());
        for (int i = 0; i < got.elementCount(); ++i) {
            QCOMPARE(got.elementAt(i).type, want.elementAt(i).type);
            QCOMPARE(QPointF(got.elementAt(i)), QPointF(want.elementAt(i)));
        }
    }

    // Transforms of groups and elements bring the outline into figure pixels.
    void transforms_data()
    {
        QTest::addColumn<QString>("outer");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QRectF>("unitSquare"); // where [0, 1] x [0, 1] lands
        const auto row = [](const char* name, const char* outer, const char* inner, QRectF unitSquare) {
            QTest::newRow(name) << QString::fromLatin1(outer) << QString::fromLatin1(inner) << unitSquare;
        };
        row("translate", "translate(10,20)", "", QRectF(10, 20, 1, 1));
        row("translate x only", "translate(10)", "", QRectF(10, 0, 1, 1));
        row("scale", "scale(2 3)", "", QRectF(0, 0, 2, 3));
        row("mirror", "matrix(-1 0 0 1 378 0)", "", QRectF(377, 0, 1, 1));
        row("rotate", "rotate(90)", "", QRectF(-1, 0, 1, 1));
        row("rotate about", "rotate(180 1 1)", "", QRectF(1, 1, 1, 1));
        row("list, right first", "translate(10) scale(2)", "", QRectF(10, 0, 2, 2));
        row("group, then element", "translate(10)", "scale(2)", QRectF(10, 0, 2, 2));
        row("element, then group", "scale(2)", "translate(10)", QRectF(20, 0, 2, 2));
    }

    void transforms()
    {
        QFETCH(QString, outer);
        QFETCH(QString, inner);
        QFETCH(QRectF, unitSquare);
        const QString svg =
            QStringLiteral(
                "<g transform=\"%1\"><path class=\"body\" d=\"M 0 0 H 1 V 1 H 0 Z\"%2/>"
                "<circle class=\"landmark\" data-name=\"脐\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\"%2/></g>")
                .arg(outer, inner.isEmpty() ? QString() : QStringLiteral(" transform=\"%1\"").arg(inner));
        const FigureGeometry g =
            FigureGeometry::fromSvg(drawing(svg.toUtf8().constData()), QStringLiteral("test.svg"));
        const auto near = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-9; };
        const QRectF got = g.body.boundingRect();
        QVERIFY2(near(got.topLeft(), unitSquare.topLeft()) &&
                     near(got.bottomRight(), unitSquare.bottomRight()),
                 qPrintable(QStringLiteral("(%1, %2, %3, %4)")
                                .arg(got.x())
                                .arg(got.y())
                                .arg(got.width())
                                .arg(got.height())));
        QCOMPARE(g.landmarks.size(), size_t(1));
        QVERIFY(!g.landmarks[0].line);
        QVERIFY(near(g.landmarks[0].anchor, unitSquare.center()));
    }

    void landmarksAndMidline()
    {
        const FigureGeometry g =
            FigureGeometry::fromSvg(drawing(R"(<path class="body outline" d="M 0 0 H 100 V 100 H 0 Z"/>
                       <g id="landmarks" display="none">
                         <line id="midline" x1="50" y1="0" x2="50" y2="529"/>
                         <path class="landmark" data-name="肘横纹" d="M 10 20 L 30 20 L 30 40"/>
                         <circle class="landmark" data-name="脐" cx="50" cy="60" r="2"/>
                       </g>)"),
                                    QStringLiteral("test.svg"));
        QVERIFY(g.midline && *g.midline == 50);
        QCOMPARE(g.landmarks.size(), size_t(2));
        QCOMPARE(g.landmarks[0].name, QStringLiteral("肘横纹"));
        QVERIFY(g.landmarks[0].line);
        QCOMPARE(g.landmarks[0].anchor, QPointF(30, 20)); // halfway along
        QCOMPARE(g.landmarks[1].name, QStringLiteral("脐"));
        QVERIFY(!g.landmarks[1].line);
        QCOMPARE(g.landmarks[1].anchor, QPointF(50, 60));
        QVERIFY(g.body.contains(QPointF(99, 99)) && !g.body.contains(QPointF(101, 50)));
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<QString>("says");
        const char* body = R"(<path class="body" d="M 0 0 H 9 V 9 Z"/>)";
        const auto row = [&](const char* name, const QByteArray& svg, const char* says) {
            QTest::newRow(name) << svg << QString::fromUtf8(says);
        };
        row("letter for a number", drawing(R"(<path class="body" d="M 10 10 L 20 x"/>)"),
            "a number expected");
        row("coordinate missing", drawing(R"(<path class="body" d="M 10"/>)"), "a number expected");
        row("unknown command", drawing(R"(<path class="body" d="M 10 10 K 5 5"/>)"), "unknown path command");
        row("arc", drawing(R"(<path class="body" d="M 0 0 A 5 5 0 0 1 10 10"/>)"), "arcs");
        row("no move first", drawing(R"(<path class="body" d="L 10 10"/>)"), "must start with M");
        row("command without numbers", drawing(R"(<path class="body" d="M 0 0 L Z"/>)"), "numbers expected");
        row("empty path", drawing(R"(<path class="body" d=""/>)"), "empty path data");
        row("radius not a number",
            drawing(QByteArray(body) + R"(<circle class="landmark" data-name="脐" cx="1" cy="1" r="2px"/>)"),
            "r is not a number");
        row("landmark without a name",
            drawing(QByteArray(body) + R"(<circle class="landmark" cx="1" cy="1" r="2"/>)"),
            "without data-name");
        row("landmark with a blank name",
            drawing(QByteArray(body) + R"(<path class="landmark" data-name=" " d="M 1 1 L 2 2"/>)"),
            "without data-name");
        row("no body", drawing(R"(<circle class="landmark" data-name="脐" cx="1" cy="1" r="2"/>)"),
            "no body");
        row("unknown transform", drawing(R"x(<g transform="skew(3)">)x" + QByteArray(body) + "</g>"),
            "unknown transform");
        row("transform with too few values",
            drawing(R"x(<g transform="matrix(1 0 0 1)">)x" + QByteArray(body) + "</g>"),
            "wrong number of values");
        row("slanted midline",
            drawing(QByteArray(body) + R"(<line id="midline" x1="1" y1="0" x2="2" y2="529"/>)"),
            "not vertical");
        row("two midlines",
            drawing(QByteArray(body) + R"(<line id="midline" x1="1" y1="0" x2="1" y2="529"/>)" +
                    R"(<line id="midline" x1="2" y1="0" x2="2" y2="529"/>)"),
            "a second midline");
        row("text as body", drawing(R"(<text class="body">体</text>)"), "cannot be a body");
        row("not XML",
            QByteArray(
                "<svg xmlns=\"http://www.w3.org/2000/svg\"><path class=\"body\" d=\"M 0 0 H 9 V 9 Z\""),
            "not well-formed");
        row("not SVG", QByteArray("<html/>"), "not an SVG drawing");
    }

    void malformed()
    {
        QFETCH(QByteArray, svg);
        QFETCH(QString, says);
        try {
            FigureGeometry::fromSvg(svg, QStringLiteral("figNN.svg"));
            QFAIL("read without complaint");
        } catch (const platform::Error& e) {
            QVERIFY2(e.message().startsWith(u"figNN.svg:") && e.message().contains(says),
                     qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestFigureGeometry)
#include "tst_figuregeometry.moc"
