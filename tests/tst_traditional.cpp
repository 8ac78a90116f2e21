#include "app/windowset.h"
#include "atlas/atlasview.h"
#include "course/courseview.h"
#include "export/printout.h"
#include "export/viewprint.h"
#include "meridians/catalogue.h"
#include "meridians/pageview.h"
#include "platform/datadir.h"
#include "platform/help.h"
#include "platform/shown.h"
#include "platform/text.h"
#include "practice/practiceview.h"
#include "records/completion.h"
#include "records/nameview.h"
#include "records/pointindex.h"
#include "search/lists.h"
#include "search/searchcore.h"
#include "search/searchview.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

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

    // The traps of a conversion that goes character by character or misses a
    // phrase, each where it shows: a search row, the search's status line, a
    // practice prompt and verdict, a printout, the command line (in a zh_TW or
    // zh_HK locale), the help and a message made at run time. The right form in each
    // script, never the wrong one.
    void everyDisplayPathShowsTheRightForms_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("input");    // a query, a point, arguments or a message
        QTest::addColumn<QString>("taiwan");   // what the text holds in Taiwan forms
        QTest::addColumn<QString>("hongKong"); // and in Hong Kong forms
        QTest::addColumn<QString>("wrong");    // forms it never holds, separated by "|"
        QTest::newRow("row: 髮際") << "row"
                                   << "发际"
                                   << "前髮際"
                                   << "前髮際"
                                   << "發際";
        QTest::newRow("row: 繫帶") << "row"
                                   << "上唇系带"
                                   << "上唇繫帶"
                                   << "上唇繫帶"
                                   << "系帶";
        QTest::newRow("row: 臟躁") << "row"
                                   << "脏躁"
                                   << "臟躁"
                                   << "臟躁"
                                   << "髒躁";
        QTest::newRow("row: 完穀") << "row"
                                   << "完谷不化"
                                   << "完穀不化"
                                   << "完穀不化"
                                   << "完谷";
        QTest::newRow("row: 附註") << "row"
                                   << "著称"
                                   << "附註："
                                   << "附註："
                                   << "附注";
        QTest::newRow("status: 泄瀉") << "status"
                                      << "泄泻"
                                      << "泄瀉"
                                      << "泄瀉"
                                      << "洩瀉";
        QTest::newRow("status: 咽乾") << "status"
                                      << "咽干"
                                      << "咽乾"
                                      << "咽乾"
                                      << "咽幹";
        QTest::newRow("status: 口乾") << "status"
                                      << "口干"
                                      << "口乾"
                                      << "口乾"
                                      << "口幹";
        QTest::newRow("status: 歇斯底里") << "status"
                                          << "癔症"
                                          << "歇斯底里"
                                          << "歇斯底里"
                                          << "歇斯底裡|歇斯底裏";
        QTest::newRow("status: 鬧肚子") << "status"
                                        << "腹泻"
                                        << "鬧肚子"
                                        << "鬧肚子"
                                        << "闹";
        QTest::newRow("practice: 足三里") << "practice"
                                          << "足三里"
                                          << "紅點是足三里"
                                          << "紅點是足三里"
                                          << "足三裡|足三裏";
        QTest::newRow("practice: 後谿") << "practice"
                                        << "后溪"
                                        << "請在圖上點出：後谿"
                                        << "請在圖上點出：後谿"
                                        << "後溪";
        QTest::newRow("printout: 放鬆") << "printout"
                                        << "哑门"
                                        << "放鬆"
                                        << "放鬆"
                                        << "放松";
        QTest::newRow("printout: 分鐘") << "printout"
                                        << "至阴"
                                        << "分鐘"
                                        << "分鐘"
                                        << "分鍾";
        QTest::newRow("command line: 捲趾") << "command"
                                            << "--show 涌泉"
                                            << "屈足捲趾"
                                            << "屈足捲趾"
                                            << "卷趾";
        QTest::newRow("command line: 附註") << "command"
                                            << "--show 合谷"
                                            << "附註: "
                                            << "附註: "
                                            << "附注";
        QTest::newRow("command line: 髮際") << "command"
                                            << "--search 发际"
                                            << "前髮際"
                                            << "前髮際"
                                            << "發際";
        QTest::newRow("command line: a treatment") << "command"
                                                   << "--search 泄泻"
                                                   << "慢性泄瀉：神闕、天樞、足三里"
                                                   << "慢性泄瀉：神闕、天樞、足三里"
                                                   << "洩瀉|足三裡|足三裏";
        QTest::newRow("help: 足三里's 里") << "help"
                                           << ""
                                           << "足三里的“里”不作“裡面”講"
                                           << "足三里的“里”不作“裏面”講"
                                           << "足三裡的|足三裏的";
        QTest::newRow("help: 头痛 beside 頭痛") << "help"
                                                << ""
                                                << "檢索“头痛”與“頭痛”結果相同"
                                                << "檢索“头痛”與“頭痛”結果相同"
                                                << "“頭痛”與“頭痛”";
        QTest::newRow("message: 唯讀, 只讀") << "message"
                                             << "数据表 xwsjk.DB 是只读的，字段“穴名”不能赋值"
                                             << "是唯讀的"
                                             << "是只讀的"
                                             << "隻讀";
    }
    void everyDisplayPathShowsTheRightForms()
    {
        QFETCH(QString, path);
        QFETCH(QString, input);
        QFETCH(QString, taiwan);
        QFETCH(QString, hongKong);
        QFETCH(QString, wrong);
        for (const Script s : {Script::Taiwan, Script::HongKong}) {
            platform::showIn(s);
            QString text;
            if (path == u"row" || path == u"status" || path == u"printout") {
                search::SearchView view({});
                view.searchFor(input);
                if (path == u"row")
                    for (int r = 0; r < view.results()->model()->rowCount(); ++r)
                        text += view.results()->model()->index(r, 0).data().toString() + u'\n';
                else if (path == u"status")
                    text = view.status()->text();
                else
                    text = exporting::printoutOf(&view, false).html;
            } else if (path == u"practice") {
                QTemporaryDir dir;
                practice::PracticeView view(dir.filePath(QStringLiteral("practice.db")));
                view.startRound(practice::Mode::Find, {input});
                text = view.prompt()->text();
                view.pressAt(QPoint(2, 2)); // far from any point: wrong
                text += u'\n' + view.verdict()->text();
            } else if (path == u"command") {
                QProcess p;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "DISPLAY", "WAYLAND_DISPLAY"})
                    env.remove(QString::fromLatin1(v));
                env.insert(QStringLiteral("LANG"), s == Script::Taiwan ? QStringLiteral("zh_TW.UTF-8")
                                                                       : QStringLiteral("zh_HK.UTF-8"));
                p.setProcessEnvironment(env);
                p.start(QStringLiteral(MZ_BIN_DIR "/mingzhen"), input.split(u' '));
                QVERIFY(p.waitForFinished(60000));
                text = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
            } else if (path == u"help") {
                platform::help::setFile(QStringLiteral("qmhelp.hlp"));
                platform::help::command(platform::help::Contents);
                text = platform::help::viewer()->toPlainText();
                platform::help::command(platform::help::Quit);
            } else {
                text = platform::shown(input);
            }
            const QString& right = s == Script::Taiwan ? taiwan : hongKong;
            QVERIFY2(text.contains(right), qPrintable(right + u'\n' + text.left(2000)));
            for (const QString& w : wrong.split(u'|'))
                QVERIFY2(!text.contains(w), qPrintable(w + u'\n' + text.left(2000)));
        }
    }

    // Whatever form a name or word is typed or copied in (simplified, Taiwan,
    // Hong Kong, a common variant), the search finds its point; a name in any
    // form offers the jumps of the name box's menu.
    void inputInAnyFormFindsItsPoint_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("point");
        QTest::addColumn<bool>("name");
        QTest::newRow("灵台, simplified") << "灵台"
                                          << "灵台" << true;
        QTest::newRow("靈臺") << "靈臺"
                              << "灵台" << true;
        QTest::newRow("口眼喎斜") << "口眼喎斜"
                                  << "合谷" << false;
        QTest::newRow("口眼㖞斜") << "口眼㖞斜"
                                  << "合谷" << false;
        QTest::newRow("著称") << "著称"
                              << "膏肓" << false;
        QTest::newRow("着称") << "着称"
                              << "膏肓" << false;
        QTest::newRow("沖陽, a variant") << "沖陽"
                                         << "冲阳" << true;
        QTest::newRow("衝陽") << "衝陽"
                              << "冲阳" << true;
        QTest::newRow("後谿, reviewed") << "後谿"
                                        << "后溪" << true;
        QTest::newRow("後溪, converted") << "後溪"
                                         << "后溪" << true;
        QTest::newRow("裡內庭") << "裡內庭"
                                << "里内庭" << true;
        QTest::newRow("裏內庭") << "裏內庭"
                                << "里内庭" << true;
        QTest::newRow("懸鍾, a variant") << "懸鍾"
                                         << "悬钟" << true;
    }
    void inputInAnyFormFindsItsPoint()
    {
        QFETCH(QString, typed);
        QFETCH(QString, point);
        QFETCH(bool, name);
        const search::Searcher searcher(records::PointIndex::shared(), search::Synonyms::fromDataDirectory(),
                                        search::Lists::fromDataDirectory());
        const search::Result result = searcher.search(typed);
        QVERIFY2(std::any_of(result.hits.begin(), result.hits.end(),
                             [&](const search::Hit& h) { return h.point->name() == point; }),
                 qPrintable(QString::number(result.hits.size())));
        if (!name) return;
        app::WindowSet windows;
        windows.create();
        auto* names = qobject_cast<records::TForm2*>(windows.find(u"TForm2"));
        names->Edit6->setText(typed);
        std::unique_ptr<QMenu> menu(names->createBoxMenu(names->Edit6));
        auto* jump = menu->findChild<QAction*>(QStringLiteral("JumpToNameQuery"));
        QVERIFY(jump);
        names->Edit6->clear();
        jump->trigger();
        QCOMPARE(names->panel().shownPoint(), point);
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
