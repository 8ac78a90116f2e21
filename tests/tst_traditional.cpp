#include "app/windowset.h"
#include "atlas/atlasview.h"
#include "course/courseview.h"
#include "meridians/catalogue.h"
#include "meridians/pageview.h"
#include "platform/datadir.h"
#include "platform/shown.h"
#include "platform/text.h"
#include "records/completion.h"
#include "records/nameview.h"
#include "records/pointindex.h"
#include "search/searchview.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QListView>
#include <QMenuBar>
#include <QTest>

using platform::Script;

// 繁體: every text shown in traditional characters, point names in their
// reviewed forms, names and words typed in traditional characters found; in
// 简体 nothing changes.
class TestTraditional : public QObject {
    Q_OBJECT

    // The window as it looks in front, active.
    static QImage picture(QWidget& w)
    {
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w)) return {};
        return w.grab().toImage();
    }

private slots:
    void initTestCase()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QVERIFY(QDir::setCurrent(QStringLiteral(MZ_DATA_DIR)));
        platform::installFontSubstitutions();
        QApplication::setCursorFlashTime(0); // a blinking caret would make two pictures differ
    }
    void cleanup() { platform::showIn(Script::Simplified); }

    // A name typed in traditional characters finds the point its simplified form
    // finds, whichever script is on screen.
    void namesTypedInTraditionalAreFound_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("point");
        QTest::addColumn<int>("script");
        QTest::newRow("陰陵泉") << "陰陵泉"
                                << "阴陵泉" << int(Script::Simplified);
        QTest::newRow("後谿, a reviewed form") << "後谿"
                                               << "后溪" << int(Script::Taiwan);
        QTest::newRow("後溪, as a converter would write it") << "後溪"
                                                             << "后溪" << int(Script::Simplified);
        QTest::newRow("魚際") << "魚際"
                              << "鱼际" << int(Script::Taiwan);
        QTest::newRow("膻中, unchanged") << "膻中"
                                         << "膻中" << int(Script::Taiwan);
        QTest::newRow("足三里, 里 unchanged") << "足三里"
                                              << "足三里" << int(Script::Taiwan);
        QTest::newRow("顖會") << "顖會"
                              << "顖会" << int(Script::HongKong);
        QTest::newRow("譩譆") << "譩譆"
                              << "譩譆" << int(Script::Taiwan);
        QTest::newRow("裡內庭 (Taiwan)") << "裡內庭"
                                         << "里内庭" << int(Script::Taiwan);
        QTest::newRow("裏內庭 (Hong Kong)") << "裏內庭"
                                            << "里内庭" << int(Script::HongKong);
        QTest::newRow("靈臺") << "靈臺"
                              << "灵台" << int(Script::Taiwan);
    }
    void namesTypedInTraditionalAreFound()
    {
        QFETCH(QString, typed);
        QFETCH(QString, point);
        QFETCH(int, script);
        platform::showIn(Script(script));
        records::TForm2 view;
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        testsupport::commitText(view.Edit6, typed);
        QTest::keyClick(view.Edit6, Qt::Key_Return);
        QCOMPARE(view.panel().shownPoint(), point);
        QCOMPARE(view.Edit6->text(), typed); // the box keeps what was typed
        // The candidate list offers it too.
        auto* list = view.findChild<records::PointCompletion*>()->completer()->popup();
        view.Edit6->clear();
        testsupport::commitText(view.Edit6, typed);
        emit view.Edit6->textEdited(typed);
        QVERIFY(list->model()->rowCount() > 0);
        QCOMPARE(list->model()->index(0, 0).data(Qt::UserRole).toString(), point);
    }

    // Every name shows in its reviewed form, also where a converter would write
    // it otherwise (後谿, not 後溪).
    void namesShowInTheirReviewedForms()
    {
        platform::showIn(Script::Taiwan);
        const auto index = records::PointIndex::shared();
        QStringList differ;
        for (const auto& p : index->points()) {
            QCOMPARE(platform::shown(p.name()), p.text(records::Column::Traditional));
            QString byCharacter;
            for (QChar c : p.name())
                byCharacter += platform::shown(QString(c));
            if (byCharacter != p.text(records::Column::Traditional)) differ << p.name();
        }
        QVERIFY2(differ.contains(QStringLiteral("后溪")) && differ.contains(QStringLiteral("足三里")),
                 qPrintable(differ.join(u' ')));
        platform::showIn(Script::HongKong);
        QCOMPARE(platform::shown(QStringLiteral("里内庭")), QStringLiteral("裏內庭"));
        QCOMPARE(platform::shown(QStringLiteral("灵台")), QStringLiteral("靈台"));
    }

    // A field, a course text and a menu in 繁體; back in 简体 as they were.
    void aFieldACourseTextAndAMenu()
    {
        app::WindowSet windows;
        windows.create();
        auto* page = qobject_cast<meridians::MeridianPageView*>(windows.find(u"TForm8"));
        QLabel* houxi = nullptr;
        for (QLabel* l : page->nameLabels())
            if (platform::sourceText(l) == QStringLiteral("后溪")) houxi = l;
        page->PointNameClick(houxi);
        const QString simplifiedField = page->panel().rows()[3].value->text();
        QVERIFY(simplifiedField.contains(QStringLiteral("八脉交会穴")));
        auto* course = qobject_cast<course::TForm19*>(windows.find(u"TForm19"));
        course->ComboBox1->setCurrentIndex(5);
        course->ComboBox1Click();
        const QString simplifiedText = course->Memo1->toPlainText();
        auto* menu =
            windows.find(u"TForm2")->findChild<QMenuBar*>()->findChild<QAction*>(QStringLiteral("N1"));

        windows.find(u"TForm9")->findChild<QAction*>(QStringLiteral("ScriptTaiwan"))->trigger();
        QCOMPARE(platform::script(), Script::Taiwan);
        QCOMPARE(page->windowTitle(), QStringLiteral("明針圖錄綠色版（開發組整理）"));
        QCOMPARE(houxi->text(), QStringLiteral("後谿"));
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("Label20"))->text(), QStringLiteral("手太陽小腸經"));
        QVERIFY(page->panel().rows()[3].value->text().contains(QStringLiteral("八脈交會穴")));
        QCOMPARE(menu->text(), QStringLiteral("經絡查詢"));
        QVERIFY(course->Memo1->toPlainText().contains(QStringLiteral("手太陽小腸經")));
        QCOMPARE(course->Label3->text(), QStringLiteral("由手走頭"));
        QCOMPARE(course->ComboBox1->currentText(), QStringLiteral("手太陽小腸經"));
        // The key of a click stays simplified.
        page->PointNameClick(houxi);
        QCOMPARE(page->markedName(), QStringLiteral("后溪"));

        windows.find(u"TForm9")->findChild<QAction*>(QStringLiteral("ScriptSimplified"))->trigger();
        QCOMPARE(houxi->text(), QStringLiteral("后溪"));
        QCOMPARE(page->panel().rows()[3].value->text(), simplifiedField);
        QCOMPARE(course->Memo1->toPlainText(), simplifiedText);
        QCOMPARE(menu->text(), QStringLiteral("经络查询"));
    }

    // The pages keep their geometry in 繁體 and no name is cut.
    void everyPageInTraditionalShowsEveryNameWhole()
    {
        platform::showIn(Script::Taiwan);
        for (const meridians::MeridianPage& page : meridians::kMeridianCatalogue) {
            meridians::MeridianPageView view(page);
            for (QLabel* l : view.nameLabels()) {
                const QSize size = meridians::nameLabelSize(page, platform::sourceText(l));
                QCOMPARE(l->size(), size);
                const QFontMetrics fm(l->font());
                const QRect ink = fm.tightBoundingRect(l->text());
                QVERIFY2(fm.horizontalAdvance(l->text()) <= size.width() && ink.right() < size.width(),
                         qPrintable(l->text()));
                for (QChar c : l->text())
                    QVERIFY2(fm.inFont(c), qPrintable(l->text()));
            }
        }
    }

    // Switched on and off again, the views are as they were, pixel for pixel.
    void offMeansUnchanged()
    {
        records::TForm2 names;
        meridians::MeridianPageView page(meridians::kMeridianCatalogue[10]);
        testsupport::commitText(names.Edit6, QStringLiteral("中府"));
        QTest::keyClick(names.Edit6, Qt::Key_Return);
        const QImage beforeNames = picture(names), beforePage = picture(page);
        QVERIFY(!beforeNames.isNull() && !beforePage.isNull());
        platform::showIn(Script::Taiwan);
        QVERIFY(picture(names) != beforeNames);
        platform::showIn(Script::Simplified);
        QCOMPARE(picture(names), beforeNames);
        QCOMPARE(picture(page), beforePage);
    }

    void theSearchTakesTraditionalWords()
    {
        search::SearchView view({});
        view.searchFor(QStringLiteral("頭痛 失眠"));
        QVERIFY(view.results()->model()->rowCount() > 0);
        view.searchFor(QStringLiteral("頭痛"));
        const int traditional = view.results()->model()->rowCount();
        view.searchFor(QStringLiteral("头痛"));
        QCOMPARE(view.results()->model()->rowCount(), traditional);
    }
};

QTEST_MAIN(TestTraditional)
#include "tst_traditional.moc"
