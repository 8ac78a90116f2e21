#include "charts/chartview.h"

#include <QLabel>
#include <QListView>
#include <QTest>
#include <QTextBrowser>

// The chart window driven as a user drives it: a click on a dot, then ← and →
// along the meridian, from figure to figure.
class TestChartView : public QObject {
    Q_OBJECT

    // Clicks the dot of `name` on the chart on show.
    static void clickPoint(charts::ChartView& view, const QString& name)
    {
        charts::ChartCanvas* canvas = view.canvas();
        const charts::Scene& s = canvas->scene();
        const auto it = std::find_if(s.dots.begin(), s.dots.end(), [&](const auto& d) { return d.name == name; });
        QVERIFY2(it != s.dots.end(), qPrintable(name));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(it->pos).toPoint());
    }

private slots:
    void arrowsFollowTheMeridian_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("reached");
        QTest::addColumn<int>("reachedFigure");
        QTest::newRow("云门 → 天府, to the arm") << 2 << QStringLiteral("云门") << int(Qt::Key_Right) << QStringLiteral("天府") << 5;
        QTest::newRow("天府 ← 云门, back to the chest") << 5 << QStringLiteral("天府") << int(Qt::Key_Left) << QStringLiteral("云门") << 2;
        QTest::newRow("中府 → 云门, the same figure") << 2 << QStringLiteral("中府") << int(Qt::Key_Right) << QStringLiteral("云门") << 2;
        QTest::newRow("少商 →, the last point stays") << 5 << QStringLiteral("少商") << int(Qt::Key_Right) << QStringLiteral("少商") << 5;
    }
    void arrowsFollowTheMeridian()
    {
        QFETCH(int, figure);
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, reached);
        QFETCH(int, reachedFigure);
        charts::ChartView view({});
        charts::ChartState state;
        state.figure = figure;
        view.setState(state);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        clickPoint(view, start);
        QCOMPARE(view.state().selected, start);
        QVERIFY(view.card()->toPlainText().contains(start));

        view.canvas()->setFocus();
        QTest::keyClick(view.canvas(), Qt::Key(key));
        // Everything shown follows the one state: the figure, the list, the
        // title print and export take, the card.
        QCOMPARE(view.state().selected, reached);
        QCOMPARE(view.state().figure, reachedFigure);
        QCOMPARE(view.request().figures, std::vector<int>{reachedFigure});
        QCOMPARE(view.figureList()->currentIndex().row(), reachedFigure - 1);
        QVERIFY(view.request().title.startsWith(QStringLiteral("图%1 ").arg(reachedFigure)));
        QVERIFY(view.card()->toPlainText().contains(reached));
        QCOMPARE(view.canvas()->pointAt(view.canvas()->toWidget([&] {
            const charts::Scene& s = view.canvas()->scene();
            return std::find_if(s.dots.begin(), s.dots.end(), [&](const auto& d) { return d.name == reached; })->pos;
        }())),
                 reached);
    }

    // Ctrl+= puts the figure up at the new zoom at once, from the old tiles
    // scaled; the new tiles come in afterwards with the names placed; Ctrl+-
    // goes back to the frame shown before, whole at once.
    void zoomShowsAtOnce()
    {
        charts::ChartView view({});
        // The arm: at 100 % it fits the window, so a zoom there and back
        // ends where it began.
        charts::ChartState state;
        state.figure = 5;
        view.setState(state);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        charts::ChartCanvas* canvas = view.canvas();
        canvas->setFocus();
        const QImage before = canvas->grab().toImage();
        auto* zoom = view.findChild<QLabel*>(QStringLiteral("ChartZoom"));
        QVERIFY(zoom);

        QTest::keyClick(canvas, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(zoom->text(), QStringLiteral("125%"));
        QVERIFY(canvas->tilesToDraw() > 0);
        const QImage standIn = canvas->grab().toImage();
        QTRY_COMPARE(canvas->tilesToDraw(), 0);
        const QImage sharp = canvas->grab().toImage();
        QCOMPARE(standIn.size(), sharp.size());

        // At the centre of each dot in view the frame put up at once already
        // shows what the sharp one shows; the frame before did not.
        auto alike = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
        };
        const QRect inner = sharp.rect().adjusted(4, 4, -4, -4);
        int dots = 0, shownAtOnce = 0, shownBefore = 0;
        for (const auto& d : canvas->scene().dots) {
            const QPoint at = canvas->toWidget(d.pos).toPoint();
            if (!inner.contains(at)) continue;
            ++dots;
            shownAtOnce += alike(standIn.pixelColor(at), sharp.pixelColor(at));
            shownBefore += alike(before.pixelColor(at), sharp.pixelColor(at));
        }
        QVERIFY(dots >= 10);
        QVERIFY2(shownAtOnce * 10 >= dots * 9, qPrintable(QStringLiteral("%1 of %2").arg(shownAtOnce).arg(dots)));
        QVERIFY2(shownBefore * 2 < dots, qPrintable(QStringLiteral("%1 of %2").arg(shownBefore).arg(dots)));
        for (const charts::Scene::Label& l : canvas->scene().labels)
            QVERIFY2(!l.rect.isEmpty(), qPrintable(l.text));

        QTest::keyClick(canvas, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(zoom->text(), QStringLiteral("100%"));
        QCOMPARE(canvas->tilesToDraw(), 0);
        QCOMPARE(canvas->grab().toImage(), before);
    }
};

QTEST_MAIN(TestChartView)
#include "tst_chartview.moc"
