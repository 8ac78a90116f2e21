#include "app/printout.h"
#include "app/windowset.h"
#include "atlas/atlasview.h"
#include "charts/chartview.h"
#include "conditions/conditionview.h"
#include "platform/datadir.h"
#include "records/nameview.h"
#include "search/searchview.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The data directory with the treatments of tests/data/conditions.tsv.
bool useDataWithFixture(const QTemporaryDir& copy)
{
    QDirIterator it(QStringLiteral(MZ_DATA_DIR), QDir::Files);
    while (it.hasNext()) {
        it.next();
        if (!QFile::copy(it.filePath(), copy.filePath(it.fileName()))) return false;
    }
    QFile::remove(copy.filePath(QStringLiteral("conditions.tsv")));
    if (!QFile::copy(QStringLiteral(MZ_SOURCE_DIR "/tests/data/conditions.tsv"),
                     copy.filePath(QStringLiteral("conditions.tsv"))))
        return false;
    platform::setDataDirectory(copy.path());
    return QDir::setCurrent(copy.path());
}

int redPixels(const QImage& image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixel(x, y) == qRgb(255, 0, 0);
    return red;
}

QStringList visibleConditions(QTreeWidget* list)
{
    QStringList out;
    for (int d = 0; d < list->topLevelItemCount(); ++d)
        for (int c = 0; c < list->topLevelItem(d)->childCount(); ++c)
            if (!list->topLevelItem(d)->child(c)->isHidden())
                out << list->topLevelItem(d)->child(c)->data(0, Qt::UserRole).toString();
    return out;
}

} // namespace

// The window 病证配穴 in the program: created on first use from the menu,
// filtered as one types, a condition's treatment with its points leading to
// the other views, marked on the atlas and printed as a one-page handout; the
// search's treatment leads to it; standard names in the name boxes.
class TestConditionView : public QObject {
    Q_OBJECT

    QTemporaryDir data_;
    std::unique_ptr<app::WindowSet> windows_;
    conditions::ConditionView* view_ = nullptr;

    QWidget* window(const char* name) const { return windows_->find(QString::fromLatin1(name)); }
    atlas::TForm18* atlas() const { return qobject_cast<atlas::TForm18*>(window("TForm18")); }

private slots:
    void initTestCase() { QVERIFY(useDataWithFixture(data_)); }

    void init()
    {
        windows_ = std::make_unique<app::WindowSet>();
        windows_->create();
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QStringLiteral("ConditionView"));
        const QList<QAction*> items = window("TForm12")->findChild<QMenuBar*>()->actions();
        QCOMPARE(items[1]->objectName(), QStringLiteral("SearchItem"));
        QCOMPARE(items[2]->objectName(), QStringLiteral("ConditionItem"));
        QCOMPARE(items[2]->text(), QStringLiteral("病证配穴"));
        items[2]->trigger();
        view_ = qobject_cast<conditions::ConditionView*>(window("ConditionView"));
        QVERIFY(view_ && view_->isVisible());
    }
    void cleanup() { windows_.reset(); }

    // By department, in the chapters' order; the filter takes names, other
    // names, pinyin and English, and Enter shows the first left.
    void theListFiltersAsOneTypes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("nothing") << "" << QStringLiteral("头痛 不寐 便秘 腰痛 扭伤 晕厥").split(u' ');
        QTest::newRow("a name") << "便秘" << QStringList{QStringLiteral("便秘")};
        QTest::newRow("another name") << "失眠" << QStringList{QStringLiteral("不寐")};
        QTest::newRow("English") << "insomnia" << QStringList{QStringLiteral("不寐")};
        QTest::newRow("pinyin") << "bianmi" << QStringList{QStringLiteral("便秘")};
        QTest::newRow("pinyin of another name") << "shimian" << QStringList{QStringLiteral("不寐")};
        QTest::newRow("initials") << "yt" << QStringList{QStringLiteral("腰痛")};
        QTest::newRow("a word of two") << "腰" << QStringLiteral("腰痛 扭伤").split(u' ');
    }
    void theListFiltersAsOneTypes()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, left);
        QTreeWidget* list = view_->list();
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("内科（4）"));
        view_->filter()->setFocus();
        if (typed.isEmpty() || typed.front().unicode() < 0x80)
            QTest::keyClicks(view_->filter(), typed);
        else
            QTest::sendKeyEvent(QTest::Click, view_->filter(), Qt::Key_unknown, typed, Qt::NoModifier);
        QCOMPARE(visibleConditions(list), left);
        QTest::keyClick(view_->filter(), Qt::Key_Return);
        QCOMPARE(view_->shownCondition()->name, left.front());
    }

    // The treatment whole: 主穴, 配穴 by pattern, 操作, 方义; each point a link
    // to the three jumps.
    void aConditionShowsItsTreatment()
    {
        QVERIFY(!view_->markButton()->isEnabled() && !view_->printButton()->isEnabled());
        QVERIFY(view_->showCondition(QStringLiteral("insomnia")));
        const QString text = view_->detail()->toPlainText();
        for (const char* part : {"不寐", "主穴", "百会、安眠、神门、三阴交、照海、申脉", "配穴", "证型",
                                 "心脾两虚", "心俞、脾俞", "操作", "照海用补法", "方义", "insomnia"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        QVERIFY(view_->detail()->toHtml().contains(QStringLiteral("point:神门")));
        // A standard name shows the table's name beside it.
        QVERIFY(view_->showCondition(QStringLiteral("晕厥")));
        QVERIFY(view_->detail()->toPlainText().contains(QStringLiteral("水沟（人中）")));
        QVERIFY(view_->detail()->toHtml().contains(QStringLiteral("point:人中")));

        std::unique_ptr<QMenu> menu(view_->createPointMenu(QStringLiteral("人中")));
        auto* toAtlas = menu->findChild<QAction*>(QStringLiteral("JumpToAtlas"));
        QVERIFY(toAtlas && menu->findChild<QAction*>(QStringLiteral("JumpToPage")) &&
                menu->findChild<QAction*>(QStringLiteral("JumpToNameQuery")));
        toAtlas->trigger();
        QCOMPARE(atlas()->Edit1->text(), QStringLiteral("人中"));
        QVERIFY(atlas()->isVisible());
    }

    // 在图上标出: the figure that holds most of the 主穴, every point of the
    // treatment on it marked; the arrow offers every figure that holds some.
    void itsPointsGoOntoTheAtlas()
    {
        QVERIFY(view_->showCondition(QStringLiteral("头痛")));
        const auto figures = view_->figures();
        QVERIFY(!figures.empty());
        QVERIFY(view_->markButton()->isEnabled());
        QTest::mouseClick(view_->markButton(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(atlas()->CurrentFigure, figures.front().first);
        QVERIFY(figures.front().second.contains(QStringLiteral("百会")) ||
                figures.front().second.contains(QStringLiteral("风池")));
        QVERIFY(redPixels(atlas()->Image1->image()) >= 40 * int(figures.front().second.size()));

        const QList<QAction*> offered = view_->markButton()->menu()->actions();
        QCOMPARE(offered.size(), qsizetype(figures.size()));
        offered.back()->trigger();
        QCOMPARE(atlas()->CurrentFigure, figures.back().first);
        QVERIFY(redPixels(atlas()->Image1->image()) >= 40);
    }

    // 在图上标出 marks the condition's points as the condition's: the atlas's
    // PDF is offered under its name, and the wall charts, when open, show the
    // same figure with the points ringed; closed, they are not opened for it.
    void marksReachTheOpenCharts()
    {
        QVERIFY(view_->showCondition(QStringLiteral("头痛")));
        const auto figures = view_->figures();
        QVERIFY(figures.size() >= 2);
        QTest::mouseClick(view_->markButton(), Qt::LeftButton, {}, QPoint(5, 5));
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QStringLiteral("ChartView"));
        QCOMPARE(atlas()->showing().markedAs, QStringLiteral("头痛"));
        QCOMPARE(exporting::fileNameFor(app::printoutOf(atlas()).title),
                 QStringLiteral("头痛_图%1.pdf").arg(figures.front().first));

        // The charts opened from the menu, and back to the treatment.
        view_->findChild<QAction*>(QStringLiteral("ChartItem"))->trigger();
        auto* chart = qobject_cast<charts::ChartView*>(window("ChartView"));
        QVERIFY(chart && chart->isVisible());
        chart->findChild<QAction*>(QStringLiteral("ConditionItem"))->trigger();
        for (const auto& [figure, names] : {figures.front(), figures.back()}) {
            if (figure == figures.front().first)
                QTest::mouseClick(view_->markButton(), Qt::LeftButton, {}, QPoint(5, 5));
            else
                view_->markButton()->menu()->actions().back()->trigger();
            QCOMPARE(atlas()->CurrentFigure, figure);
            QCOMPARE(chart->state().filter, charts::ChartState::Filter::Marked);
            const charts::ChartRequest r = chart->request();
            QCOMPARE(r.figures, std::vector<int>{figure});
            QCOMPARE(r.focus.marked, QSet<QString>(names.begin(), names.end()));
            QVERIFY2(r.title.endsWith(QStringLiteral("（头痛）")), qPrintable(r.title));
            QCOMPARE(chart->findChild<QComboBox*>(QStringLiteral("ChartFilter"))->currentText(),
                     QStringLiteral("标出的穴位"));
        }
    }

    // 打印 and 导出 PDF: the treatment and the cards of its 主穴 on one page.
    void theHandoutIsOnePage()
    {
        QTemporaryDir out;
        for (const char* name : {"头痛", "不寐", "扭伤", "晕厥"}) {
            QVERIFY(view_->showCondition(QString::fromUtf8(name)));
            const app::Printout printout = app::printoutOf(view_);
            QVERIFY(!printout.empty());
            const QString file = out.filePath(QStringLiteral("handout.pdf"));
            app::writePdf(printout, file);
            QProcess p;
            p.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
            QVERIFY(p.waitForFinished(60000));
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY2(!text.isEmpty(), "pdftotext (poppler-utils) read nothing");
            QCOMPARE(text.count(u'\f'), 1); // one page
            const QString flat = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
            QVERIFY(flat.contains(QString::fromUtf8(name)));
            for (const char* part : {"主穴", "操作", "方义", "定位"})
                QVERIFY2(flat.contains(QString::fromUtf8(part)), part);
            for (const conditions::PointLine& line : view_->shownCondition()->main)
                for (const QString& written : line.points)
                    QVERIFY2(flat.contains(written), qPrintable(written));
        }
        QVERIFY(app::prints(view_));
    }

    // The search's treatment leads here; its points lead to their rows.
    void theSearchLeadsHere()
    {
        auto* search = qobject_cast<search::SearchView*>(window("SearchView"));
        QVERIFY(search);
        search->searchFor(QStringLiteral("腰疼"));
        const QString shown = search->treatment()->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("腰痛")) && shown.contains(QStringLiteral("肾俞")),
                 qPrintable(shown));
        QCOMPARE(search->results()->model()->index(0, 0).data(Qt::UserRole).toString(),
                 QStringLiteral("肾俞"));
        emit search->treatment()->anchorClicked(QUrl(QStringLiteral("point:委中")));
        QCOMPARE(search->chosen(), QStringLiteral("委中"));
        emit search->treatment()->anchorClicked(QUrl(QStringLiteral("condition:腰痛")));
        QVERIFY(view_->isVisible());
        QCOMPARE(view_->shownCondition()->name, QStringLiteral("腰痛"));
        search->searchFor(QStringLiteral("合谷"));
        QVERIFY(!search->treatment()->toPlainText().contains(QStringLiteral("主穴 ")));
    }

    // A standard name in the name query and the atlas name box finds the
    // table's point (水沟 -> 人中).
    void standardNamesInTheNameBoxes()
    {
        auto* names = qobject_cast<records::TForm2*>(window("TForm2"));
        names->Edit6->setText(QStringLiteral("水沟"));
        names->Edit6KeyPress(QChar(13));
        QCOMPARE(names->panel().rows()[0].value->text(), QStringLiteral("督脉"));
        atlas::TForm18 reference;
        reference.Edit1->setText(QStringLiteral("人中"));
        reference.Edit1KeyPress(QChar(13));
        atlas()->Edit1->setText(QStringLiteral("水沟"));
        atlas()->Edit1KeyPress(QChar(13));
        QCOMPARE(atlas()->CurrentFigure, reference.CurrentFigure);
        QCOMPARE(atlas()->Image1->image(), reference.Image1->image());
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestConditionView t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_conditionview.moc"
