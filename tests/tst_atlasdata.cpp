#include "atlas/atlasview.h"
#include "atlas/figures.h"
#include "atlas/searchmarks.h"
#include "platform/datadir.h"
#include "platform/picture.h"
#include "platform/table.h"
#include "platform/text.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <map>

// The atlas as built: every point placed, every blue dot where the table says,
// no two points sharing a hit.
class TestAtlasData : public QObject {
    Q_OBJECT

    struct Dot {
        QString name;
        int x, y;
    };
    std::map<int, std::vector<Dot>> dots_; // figure -> rows and fixed marks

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
