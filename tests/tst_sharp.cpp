#include "app/aboutbox.h"
#include "app/mainwindow.h"
#include "app/printout.h"
#include "app/windowset.h"
#include "search/searchview.h"
#include "atlas/atlasview.h"
#include "atlas/figures.h"
#include "course/courseview.h"
#include "platform/datadir.h"
#include "platform/picture.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>
#include <QTest>
#include <QTimer>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The pictures as shown at a scale of 1, fingerprinted by their pixels.
QString fingerprint(const QImage& shown)
{
    const QImage image = shown.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()));
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4));
    return QString::fromLatin1(hash.result().toHex());
}

// How far a detailed picture brought down to `one`'s size is from it: the mean
// difference per channel, 0 to 255.
double meanDifference(const QImage& one, const QImage& detail)
{
    const QImage a = one.convertToFormat(QImage::Format_RGB32);
    const QImage b = detail.scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return double(total) / (double(a.width()) * a.height() * 3);
}

QImage grabbed(QWidget* w)
{
    return w->grab().toImage();
}

} // namespace

// What the pictures show: at a scale of 1 exactly what they showed before
// zoom and high-density sources were added; above 1, from sharper sources.
class TestSharp : public QObject {
    Q_OBJECT

    std::map<QString, QString> shownAtOne(atlas::TForm18& atlas, course::TForm19& course, app::TForm1& main)
    {
        std::map<QString, QString> out;
        out[QStringLiteral("emblem")] = fingerprint(grabbed(main.findChild<QLabel*>(QStringLiteral("Image1"))));
        atlas.Edit1->setText(QStringLiteral("合谷"));
        QTest::keyClick(atlas.Edit1, Qt::Key_Return);
        out[QStringLiteral("atlas 合谷")] = fingerprint(grabbed(atlas.Image1));
        atlas.LoadFigure(19);
        atlas.Image1MouseDown(169, 183); // 十宣's fixed mark
        out[QStringLiteral("atlas figure 19 pressed")] = fingerprint(grabbed(atlas.Image1));
        course.ComboBox1->setCurrentIndex(2);
        course.ComboBox1Click();
        course.Timer1->stop();
        for (int tick = 0; tick < 40; ++tick)
            course.Timer1Timer();
        out[QStringLiteral("course 40 strokes")] = fingerprint(grabbed(course.Image1));
        return out;
    }

private slots:
    void initTestCase()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QVERIFY(QDir::setCurrent(QStringLiteral(MZ_DATA_DIR)));
    }

    // The fingerprints in pixels-1x.tsv were taken from the program before any
    // of this was built; MZ_WRITE_PIXELS=file writes them anew.
    void unchangedAtScaleOne()
    {
        if (qApp->devicePixelRatio() != 1.0) QSKIP("run at a scale of 1");
        atlas::TForm18 atlas;
        course::TForm19 course;
        app::TForm1 main([] {});
        for (QWidget* w : std::initializer_list<QWidget*>{&atlas, &course, &main})
            w->show();
        QCOMPARE(atlas.Image1->devicePixelRatioF(), 1.0);
        const auto shown = shownAtOne(atlas, course, main);
        if (const QString out = qEnvironmentVariable("MZ_WRITE_PIXELS"); !out.isEmpty()) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
            for (const auto& [what, print] : shown)
                f.write((what + u'\t' + print + u'\n').toUtf8());
            return;
        }
        QFile f(QStringLiteral(MZ_SOURCE_DIR "/tests/pixels-1x.tsv"));
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        std::map<QString, QString> expected;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
            if (!line.startsWith(u'#')) expected[line.section(u'\t', 0, 0)] = line.section(u'\t', 1, 1);
        QCOMPARE(shown.size(), expected.size());
        for (const auto& [what, print] : shown)
            QVERIFY2(expected[what] == print, qPrintable(what));
    }

    // At twice the density (the test run again with QT_SCALE_FACTOR=2): the
    // figure comes from its detailed source, a dot's centre lands on twice its
    // logical coordinates, drawn smooth, and a press at the logical centre
    // selects it and marks it red at the device's resolution.
    void sharpAtScaleTwo()
    {
        if (qApp->devicePixelRatio() != 2.0) QSKIP("run with QT_SCALE_FACTOR=2");
        atlas::TForm18 atlas;
        atlas.show();
        atlas.LoadFigure(6);
        const QPoint hegu(317, 422);
        const QImage shown = grabbed(atlas.Image1);
        QCOMPARE(shown.size(), atlas.Image1->size() * 2);
        const QRgb blue = qRgb(0, 0, 255);
        for (QPoint d : {QPoint(0, 0), QPoint(-1, -1), QPoint(-6, 0), QPoint(5, 0), QPoint(0, 5)})
            QCOMPARE(shown.pixel(hegu * 2 + d), blue);
        QVERIFY(shown.pixel(hegu * 2 + QPoint(10, 0)) != blue);
        // Smooth: the disc's rim holds shades between blue and the ground,
        // which a 1x dot blown up would not.
        QSet<QRgb> shades;
        for (int x = -10; x <= 10; ++x)
            for (int y = -10; y <= 10; ++y)
                shades.insert(shown.pixel(hegu * 2 + QPoint(x, y)));
        QVERIFY2(shades.size() > 6, qPrintable(QString::number(shades.size())));

        QTest::mouseClick(atlas.Image1, Qt::LeftButton, {}, hegu);
        QCOMPARE(atlas.Edit1->text(), QStringLiteral("合谷"));
        const QImage marked = grabbed(atlas.Image1);
        QCOMPARE(marked.pixel(hegu * 2), qRgb(255, 0, 0));
        QCOMPARE(marked.pixel(hegu * 2 + QPoint(-7, 0)), qRgb(255, 0, 0));
    }

    // Every detailed source is its 1x picture three times as large: brought
    // down to 1x it differs from it only where the smooth and the hard-edged
    // drawing of lines and dots differ.
    void detailMatchesThePicture_data()
    {
        QTest::addColumn<QString>("file");
        for (const atlas::AtlasFigure& f : atlas::kAtlasFigureTable)
            QTest::newRow(f.file.data()) << QString::fromLatin1(f.file.data(), qsizetype(f.file.size()));
        for (const QString& course : QDir(QStringLiteral(MZ_DATA_DIR)).entryList({QStringLiteral("qmf*a.bmp")}))
            QTest::newRow(qPrintable(course)) << course;
    }
    void detailMatchesThePicture()
    {
        QFETCH(QString, file);
        platform::Picture picture;
        picture.loadFromFile(file);
        const QImage detail = picture.detail();
        QCOMPARE(detail.size(), picture.image().size() * platform::Picture::kDetail);
        const double mean = meanDifference(picture.image(), detail);
        QVERIFY2(mean < 4.0, qPrintable(QString::number(mean)));
    }

    // The emblem's sources for twice and three times the density, which Qt
    // picks by their names, show the same taiji.
    void emblemAtEveryScale()
    {
        app::emblem(); // registers the built-in pictures
        const QImage one(QStringLiteral(":/emblem/taiji.png"));
        QVERIFY(!one.isNull());
        for (int k : {2, 3}) {
            const QImage detail(QStringLiteral(":/emblem/taiji@%1x.png").arg(k));
            QCOMPARE(detail.size(), one.size() * k);
            QVERIFY2(meanDifference(one, detail) < 4.0, qPrintable(QString::number(k)));
        }
    }

    // The about box's emblem at the screen's density (the test runs at 1, 1.5
    // and 2): as sharp as its most detailed source brought down to those pixels.
    void aboutBoxEmblemIsSharp()
    {
        app::TAboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const qreal ratio = box.ProgramIcon->devicePixelRatioF();
        const QImage shown = grabbed(box.ProgramIcon);
        QCOMPARE(shown.size(), QSize(qRound(65 * ratio), qRound(64 * ratio)));
        const double mean = meanDifference(shown, QImage(QStringLiteral(":/emblem/taiji@3x.png")));
        QVERIFY2(mean < 1.0, qPrintable(QString::number(mean)));
    }

    // Zoom: the same point is hit at 100 %, 250 % and 400 %; what lies under
    // the pointer stays there; another figure returns to 100 %.
    void zoomKeepsHits_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("at");
        for (double z : {1.0, 2.5, 4.0}) {
            const QByteArray row = QByteArray::number(int(z * 100)) + " %";
            QTest::newRow(row + " 中魁") << z << QStringLiteral("中魁") << QPoint(179, 218);
            QTest::newRow(row + " 八邪 (fixed mark)") << z << QStringLiteral("八邪") << QPoint(192, 247);
            QTest::newRow(row + " 落枕穴, off centre") << z << QStringLiteral("落枕穴") << QPoint(175, 285);
        }
    }
    void zoomKeepsHits()
    {
        QFETCH(double, zoom);
        QFETCH(QString, name);
        QFETCH(QPoint, at);
        atlas::TForm18 atlas;
        atlas.show();
        atlas.LoadFigure(20);
        // Zoomed about the point itself, it stays under the pointer.
        const QPointF before = atlas.Image1->toControl(at);
        atlas.Image1->setZoom(zoom, before);
        QCOMPARE(atlas.Image1->zoom(), zoom);
        // Within the pixel's square on screen (at 100 % its own position).
        const QPointF there = atlas.Image1->toControl(at) + (zoom > 1 ? QPointF(zoom / 2, zoom / 2) : QPointF());
        QVERIFY(std::abs(there.x() - before.x()) <= zoom && std::abs(there.y() - before.y()) <= zoom);
        QCOMPARE(atlas.Image1->toImage(there), at);
        QTest::mouseClick(atlas.Image1, Qt::LeftButton, {}, there.toPoint());
        QCOMPARE(atlas.Edit1->text(), name);
        QCOMPARE(atlas.Image1->image().pixel(at), qRgb(255, 0, 0)); // marked in figure pixels
        QCOMPARE(atlas.Image1->zoom(), zoom);                       // a press keeps the zoom
        // A name searched on the zoomed figure is brought into view.
        atlas.Image1->scrollTo(QPoint());
        atlas.Edit1->setText(QStringLiteral("腰痛穴"));
        QTest::keyClick(atlas.Edit1, Qt::Key_Return);
        const QPointF mark = atlas.Image1->toControl(QPoint(212, 320));
        QVERIFY(atlas.Image1->rect().contains(mark.toPoint()));
        atlas.LoadFigure(19);
        QCOMPARE(atlas.Image1->zoom(), 1.0);
        QCOMPARE(atlas.Image1->scrollOffset(), QPoint());
    }

    // Printing: the views with something to take away carry "打印…" (Ctrl+P)
    // and "导出 PDF…"; the atlas prints its figure on show with its marks,
    // sharp, and the selected point's card; the search its results.
    void printouts()
    {
        app::WindowSet windows;
        windows.create();
        auto items = [&](const QString& view) {
            QStringList names;
            for (QAction* a : windows.find(view)->findChildren<QAction*>())
                if (a->objectName() == u"PrintItem" || a->objectName() == u"PdfItem") names << a->objectName();
            return names;
        };
        QCOMPARE(items(QStringLiteral("TForm2")).size(), 2);
        QCOMPARE(items(QStringLiteral("TForm18")).size(), 2);
        QCOMPARE(items(QStringLiteral("TForm5")).size(), 2); // a meridian page
        QVERIFY(items(QStringLiteral("TForm19")).isEmpty());
        for (QAction* a : windows.find(u"TForm2")->findChildren<QAction*>())
            if (a->objectName() == u"PrintItem") QCOMPARE(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

        auto* atlasView = qobject_cast<atlas::TForm18*>(windows.find(u"TForm18"));
        QVERIFY(app::printoutOf(atlasView).html.contains(QStringLiteral("图1")));
        atlasView->Edit1->setText(QStringLiteral("合谷"));
        QTest::keyClick(atlasView->Edit1, Qt::Key_Return);
        const app::Printout atlasPrint = app::printoutOf(atlasView);
        QCOMPARE(atlasPrint.images.size(), size_t(1));
        const QImage& figure = atlasPrint.images[0].second;
        QCOMPARE(figure.size(), QSize(378, 529) * platform::Picture::kDetail);
        QCOMPARE(figure.pixel(QPoint(317, 422) * platform::Picture::kDetail) & 0xffffff, 0xff0000u); // 合谷's mark
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("atlas.pdf"));
        app::writePdf(atlasPrint, file);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString read = QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY(read.contains(QStringLiteral("图6上肢外侧部")));
        QVERIFY(read.contains(QStringLiteral("合谷hégǔLI4")));

        auto* search = qobject_cast<search::SearchView*>(windows.find(u"SearchView"));
        search->searchFor(QStringLiteral("募穴"));
        const app::Printout list = app::printoutOf(search);
        QCOMPARE(list.html.count(QStringLiteral("<h2>")), int(search->currentResult().hits.size()));
        QVERIFY(list.html.contains(QStringLiteral("中府")));
        QVERIFY(app::printoutOf(windows.find(u"TForm2")).empty()); // no point shown yet
    }

    // Zoomed, the scroll bars stand wholly inside the view's client area, below
    // the menu bar, though the figure starts above it.
    void zoomScrollBarsAreWhole()
    {
        atlas::TForm18 atlas;
        atlas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&atlas));
        atlas.Image1->setZoom(2.0);
        for (const char* name : {"ZoomVertical", "ZoomHorizontal"}) {
            auto* bar = atlas.Image1->findChild<QScrollBar*>(QLatin1String(name));
            QVERIFY(bar->isVisible());
            const QRect inClient(bar->mapTo(atlas.client(), QPoint(0, 0)), bar->size());
            QVERIFY2(atlas.client()->rect().contains(inClient), name);
        }
    }

    // The ways in: Ctrl + wheel, the keys, and a drag with the middle button.
    void zoomByWheelKeysAndDrag()
    {
        atlas::TForm18 atlas;
        atlas.show();
        QVERIFY(QTest::qWaitForWindowActive(&atlas));
        atlas.LoadFigure(20);
        platform::Picture* figure = atlas.Image1;
        const QPointF pointer(180, 220);
        const QPoint under = figure->toImage(pointer);
        QWheelEvent wheel(pointer, figure->mapToGlobal(pointer), {}, QPoint(0, 240), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(figure, &wheel);
        QCOMPARE(figure->zoom(), 1.25 * 1.25);
        QVERIFY((figure->toImage(pointer) - under).manhattanLength() <= 1);
        QVERIFY(figure->findChild<QScrollBar*>(QStringLiteral("ZoomVertical"))->isVisible());

        QTest::keyClick(&atlas, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(figure->zoom(), 1.25 * 1.25 * 1.25);
        QTest::keyClick(&atlas, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(figure->zoom(), 1.25 * 1.25);
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(&atlas, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(figure->zoom(), platform::Picture::kMaxZoom);

        const QPoint from = figure->scrollOffset();
        QTest::mousePress(figure, Qt::MiddleButton, {}, QPoint(200, 200));
        QMouseEvent drag(QEvent::MouseMove, QPointF(150, 170), figure->mapToGlobal(QPointF(150, 170)),
                         Qt::NoButton, Qt::MiddleButton, {});
        QApplication::sendEvent(figure, &drag);
        QTest::mouseRelease(figure, Qt::MiddleButton, {}, QPoint(150, 170));
        QCOMPARE(figure->scrollOffset(), from + QPoint(50, 30));
        QVERIFY(atlas.Edit1->text().isEmpty()); // the drag selected nothing

        QTest::keyClick(&atlas, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(figure->zoom(), 1.0);
        QVERIFY(!figure->findChild<QScrollBar*>(QStringLiteral("ZoomVertical"))->isVisible());
    }
};

QTEST_MAIN(TestSharp)
#include "tst_sharp.moc"
