#include "atlas/atlasview.h"
#include "platform/datadir.h"
#include "records/completion.h"
#include "records/nameview.h"
#include "records/pointindex.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QTest>

using records::PointCompletion;
using records::PointIndex;

// Completion by name, pinyin, initials and code, over the real table.
class TestCompletion : public QObject {
    Q_OBJECT

    std::optional<PointIndex> index_;

    static QAbstractItemView* popup(QLineEdit* box)
    {
        return box->findChild<PointCompletion*>()->completer()->popup();
    }
    static QString notFoundText() { return records::TForm2::kNotFound; }
    static QString firstShown(QLineEdit* box) { return popup(box)->model()->index(0, 0).data().toString(); }
    // Types `text` into the box of a shown view; the candidate list is open.
    static QAbstractItemView* type(QWidget* view, QLineEdit* box, const QString& text)
    {
        view->show();
        if (!QTest::qWaitForWindowActive(view)) return nullptr;
        QTest::keyClicks(box, text);
        QAbstractItemView* list = popup(box);
        return list->isVisible() ? list : nullptr;
    }

private slots:
    void initTestCase()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QDir::setCurrent(QStringLiteral(MZ_DATA_DIR));
        index_ = PointIndex::fromTable();
    }

    void bestMatchesFirst_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("first");
        QTest::newRow("pinyin") << "hegu"
                                << "合谷";
        QTest::newRow("pinyin with spaces") << "zu san li"
                                            << "足三里";
        QTest::newRow("pinyin prefix") << "zusan"
                                       << "足三里";
        QTest::newRow("initials") << "zsl"
                                  << "足三里";
        QTest::newRow("code, lower case") << "st36"
                                          << "足三里";
        QTest::newRow("code, upper case") << "LI4"
                                          << "合谷";
        QTest::newRow("extra-point code") << "EX-HN1"
                                          << "四神聪";
        QTest::newRow("extra-point code without hyphen") << "exhn1"
                                                         << "四神聪";
        QTest::newRow("exact code before longer codes") << "lu1"
                                                        << "中府";
        QTest::newRow("Chinese prefix, standard order") << "足"
                                                        << "足三里";
        QTest::newRow("whole Chinese name") << "譩譆"
                                            << "譩譆";
        QTest::newRow("ü as u") << "zhonglushu"
                                << "中膂俞";
        QTest::newRow("no match") << "xyzq"
                                  << "";
    }
    void bestMatchesFirst()
    {
        QFETCH(QString, typed);
        QFETCH(QString, first);
        const auto found = index_->candidates(typed, PointCompletion::kMaxCandidates);
        QCOMPARE(found.empty() ? QString() : found.front()->name(), first);
        QVERIFY(found.size() <= PointCompletion::kMaxCandidates);
    }

    // Choosing a candidate, by Enter on a highlighted row or by a click, shows the
    // point at once.
    void choosingShowsThePointAtOnce()
    {
        records::TForm2 view;
        QAbstractItemView* list = type(&view, view.Edit6, QStringLiteral("zusanli"));
        QVERIFY(list);
        QCOMPARE(firstShown(view.Edit6), QStringLiteral("足三里  zúsānlǐ  ST36"));
        // The list is as wide as its entries.
        QVERIFY(list->width() >= list->fontMetrics().horizontalAdvance(firstShown(view.Edit6)));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return); // chooses
        QCOMPARE(view.Edit6->text(), QStringLiteral("足三里"));
        QVERIFY(!list->isVisible());
        QCOMPARE(view.panel().rows()[0].value->text(), QStringLiteral("足阳明胃经"));

        view.Edit6->clear();
        list = type(&view, view.Edit6, QStringLiteral("hegu"));
        QVERIFY(list);
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(view.Edit6->text(), QStringLiteral("合谷"));
        QCOMPARE(view.panel().rows()[0].value->text(), QStringLiteral("手阳明大肠经"));
    }

    void enterWithoutChoosingIsTheUsualEnter()
    {
        records::TForm2 view;
        QAbstractItemView* list = type(&view, view.Edit6, QStringLiteral("heg"));
        QVERIFY(list);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QCOMPARE(view.Edit6->text(), QStringLiteral("heg"));
        QCOMPARE(view.panel().rows()[0].value->text(), records::TForm2::kNotFound);

        QTest::keyClicks(view.Edit6, QStringLiteral("x"));
        QVERIFY(!list->isVisible()); // "hegx" matches nothing
        QTest::keyClick(view.Edit6, Qt::Key_Backspace);
        QTest::keyClicks(view.Edit6, QStringLiteral("u"));
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QCOMPARE(view.Edit6->text(), QStringLiteral("hegu"));
    }

    // Enter on a text that is no name: the one point whose code or full pinyin it
    // is; a name, or a text that fits several points or none, as before.
    void enterOnCodeOrPinyin_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");      // the box afterwards
        QTest::addColumn<QString>("meridian"); // the first field afterwards
        const QString st = QStringLiteral("足阳明胃经");
        const QString notFound = records::TForm2::kNotFound;
        QTest::newRow("code") << "ST36"
                              << "ST36" << st;
        QTest::newRow("code, lower case") << "st36"
                                          << "st36" << st;
        QTest::newRow("extra-point code") << "EX-HN3"
                                          << "EX-HN3"
                                          << "经外奇穴";
        QTest::newRow("full pinyin") << "zusanli"
                                     << "zusanli" << st;
        QTest::newRow("full pinyin with blanks") << "zu san li"
                                                 << "zu san li" << st;
        QTest::newRow("a name") << "足三里"
                                << "足三里" << st;
        QTest::newRow("part of two points' pinyin") << "sanli"
                                                    << "sanli" << notFound;
        QTest::newRow("pinyin of two points") << "zhongdu"
                                              << "zhongdu" << notFound;
        QTest::newRow("initials are not enough") << "zsl"
                                                 << "zsl" << notFound;
        QTest::newRow("no point") << "xyz"
                                  << "xyz" << notFound;
    }
    void enterOnCodeOrPinyin()
    {
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(QString, meridian);
        records::TForm2 view;
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        testsupport::commitText(view.Edit6, typed);
        QTest::keyClick(view.Edit6, Qt::Key_Return);
        QCOMPARE(view.Edit6->text(), box);
        QCOMPARE(view.panel().rows()[0].value->text(), meridian);

        atlas::TForm18 atlasView;
        atlasView.show();
        QVERIFY(QTest::qWaitForWindowActive(&atlasView));
        testsupport::commitText(atlasView.Edit1, typed);
        QTest::keyClick(atlasView.Edit1, Qt::Key_Return);
        QCOMPARE(atlasView.Edit1->text(), box);
        QCOMPARE(atlasView.panel().rows()[0].value->text(),
                 meridian == notFoundText() ? atlas::TForm18::kNotFound : meridian);
    }

    void atlasCodeBringsUpTheFigure()
    {
        atlas::TForm18 view;
        QAbstractItemView* list = type(&view, view.Edit1, QStringLiteral("LI4"));
        QVERIFY(list);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(view.Edit1->text(), QStringLiteral("合谷"));
        QCOMPARE(view.CurrentFigure, 6); // 上肢外侧部
        int red = 0;
        const QImage& image = view.Image1->image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += image.pixel(x, y) == qRgb(255, 0, 0);
        QCOMPARE(red, 52);
    }
};

QTEST_MAIN(TestCompletion)
#include "tst_completion.moc"
