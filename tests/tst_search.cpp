#include "app/windowset.h"
#include "atlas/atlasview.h"
#include "meridians/pageview.h"
#include "platform/datadir.h"
#include "platform/error.h"
#include "records/nameview.h"
#include "search/searchcore.h"
#include "search/searchview.h"
#include "testsupport.h"

#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <optional>

using search::Searcher;

namespace {

QStringList names(const search::Result& r, size_t first = 1000)
{
    QStringList out;
    for (size_t i = 0; i < r.hits.size() && i < first; ++i)
        out << r.hits[i].point->name();
    return out;
}

QStringList split(const char* s)
{
    return QString::fromUtf8(s).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// The search over the real points and synonyms.
class TestSearch : public QObject {
    Q_OBJECT

    std::optional<Searcher> searcher_;

private slots:
    void initTestCase()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QVERIFY(QDir::setCurrent(QStringLiteral(MZ_DATA_DIR)));
        const auto index = records::PointIndex::shared();
        QVERIFY(index);
        searcher_.emplace(index, search::Synonyms::fromDataDirectory());
        QVERIFY(searcher_->synonyms().groups().size() > 200);
    }

    // Queries and the points that must, and must not, be among the first results.
    void queriesFindWhatTheyShould_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("first");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("notFound");
        QTest::newRow("a complaint") << "牙痛" << 30 << split("合谷 颊车 下关 内庭") << split("足三里 中府");
        QTest::newRow("a classical word, through its synonym")
            << "不寐" << 15 << split("神门 百会 安眠") << QStringList{};
        QTest::newRow("an everyday word")
            << "拉肚子" << 40 << split("天枢 足三里 阴陵泉 上巨虚") << split("少商");
        QTest::newRow("two terms: both must match")
            << "头痛 失眠" << 10 << split("安眠 百会") << split("合谷 少商");
        QTest::newRow("a category") << "募穴" << 12
                                    << split("中府 天枢 日月 京门 章门 期门 中极 关元 石门 中脘 巨阙 膻中")
                                    << QStringList{};
        QTest::newRow("the eight meeting points")
            << "八会穴" << 8 << split("章门 中脘 膻中 膈俞 阳陵泉 大杼 悬钟 太渊") << QStringList{};
        QTest::newRow("a meridian and a complaint") << "肺经 咳嗽" << 5 << split("中府") << split("合谷");
        QTest::newRow("a code, any case") << "st36" << 1 << split("足三里") << QStringList{};
        QTest::newRow("pinyin") << "zusanli" << 1 << split("足三里") << split("手三里");
        QTest::newRow("pinyin with blanks") << "zu san li" << 1 << split("足三里") << QStringList{};
        QTest::newRow("initials") << "zsl" << 1 << split("足三里") << QStringList{};
        QTest::newRow("part of a name") << "三里" << 2 << split("足三里 手三里") << QStringList{};
        QTest::newRow("a region word") << "膝盖" << 40 << split("犊鼻 鹤顶 膝眼") << QStringList{};
        QTest::newRow("a miss") << "xyzzy" << 10 << QStringList{} << split("足三里");
    }
    void queriesFindWhatTheyShould()
    {
        QFETCH(QString, query);
        QFETCH(int, first);
        QFETCH(QStringList, found);
        QFETCH(QStringList, notFound);
        const search::Result r = searcher_->search(query);
        const QStringList top = names(r, size_t(first));
        for (const QString& n : found)
            QVERIFY2(top.contains(n), qPrintable(n + u' ' + top.join(u',')));
        for (const QString& n : notFound)
            QVERIFY2(!names(r).contains(n), qPrintable(n));
        if (found.isEmpty() && notFound.contains(QStringLiteral("足三里"))) QVERIFY(r.hits.empty());
        // Every hit matches every term.
        for (const search::Hit& h : r.hits)
            QCOMPARE(h.matches.size(), size_t(r.terms.size()));
    }

    void theSynonymsAddedAreSaid()
    {
        const search::Result r = searcher_->search(QStringLiteral("不寐"));
        QCOMPARE(r.added.size(), size_t(1));
        QCOMPARE(r.added[0].first, QStringLiteral("不寐"));
        QVERIFY(r.added[0].second.contains(QStringLiteral("失眠")));
        // Found through 失眠, which the text holds.
        const auto it = std::find_if(r.hits.begin(), r.hits.end(), [](const search::Hit& h) {
            return h.point->name() == QStringLiteral("神门");
        });
        QVERIFY(it != r.hits.end());
        QVERIFY(it->matches[0].synonym);
        QCOMPARE(it->matches[0].column, records::Column::Indications);
    }

    // Among the points whose indications name a term: those that name it in
    // their first group before the rest, the term itself before a synonym;
    // within each, the commonly chosen before the rare, then earlier in the
    // text. A category's members above them all, a code's point first.
    void rankingFollowsWhereTheMatchIs()
    {
        const search::Result r = searcher_->search(QStringLiteral("井穴"));
        QCOMPARE(r.hits.front().matches[0].tier, search::Tier::Category);
        const search::Result pain = searcher_->search(QStringLiteral("齿痛"));
        std::tuple<bool, bool, int, int> last{false, false, -1000, -1};
        for (const search::Hit& h : pain.hits) {
            const search::Match& m = h.matches[0];
            if (m.role != search::Role::None) continue; // the condition's own points come first
            if (m.tier != search::Tier::Indications) break;
            const QString& text = h.point->text(records::Column::Indications);
            const bool late = text.indexOf(u'；') >= 0 && m.start > text.indexOf(u'；');
            const std::tuple<bool, bool, int, int> now{m.synonym, late, -searcher_->commonness(*h.point),
                                                       m.start};
            QVERIFY2(now >= last, qPrintable(h.point->name()));
            last = now;
        }
        QCOMPARE(searcher_->search(QStringLiteral("LI4")).hits.front().matches[0].tier, search::Tier::Name);
    }

    void badInputFindsNothingAndNeverFails_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("empty") << "";
        QTest::newRow("only blanks") << " 　\t ";
        QTest::newRow("10000 characters") << QString(10000, u'穴');
        QTest::newRow("SQL") << "' OR 1=1 --";
        QTest::newRow("control characters") << QStringLiteral("\x01\x7f");
        QTest::newRow("emoji") << QStringLiteral("\U0001F600");
        QTest::newRow("a lone surrogate") << QString(QChar(0xD800));
    }
    void badInputFindsNothingAndNeverFails()
    {
        QFETCH(QString, query);
        QVERIFY(searcher_->search(query).hits.empty());
        QVERIFY(searcher_->search(query + u' ' + query).hits.empty());
    }

    void synonymsAreParsedStrictly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("says");
        QTest::newRow("no header") << "头痛\t头疼\n"
                                   << "表头";
        QTest::newRow("one column") << "规范词\t同义词\n头痛\n"
                                    << "第 2 行";
        QTest::newRow("a blank in a word") << "规范词\t同义词\n头痛\t头 疼\n"
                                           << "空白";
        QTest::newRow("twice in a line") << "规范词\t同义词\n头痛\t头疼、头疼\n"
                                         << "两次";
        // The limits of every text source.
        QStringList words;
        for (int i = 0; i < 64; ++i)
            words << QStringLiteral("词%1").arg(i);
        QTest::newRow("a group of 65 words")
            << QStringLiteral("规范词\t同义词\n头痛\t%1\n").arg(words.join(u'、'))
            << "一组有 65 个词，最多 64 个";
        QTest::newRow("a word in groups of 66 words together")
            << QStringLiteral("规范词\t同义词\n头痛\t%1\n头痛\t%2\n")
                   .arg(words.mid(0, 32).join(u'、'), words.mid(32).join(u'、'))
            << "第 3 行：“头痛”所在的各组共有 66 个词";
        QTest::newRow("a line of 4097 characters")
            << QStringLiteral("规范词\t同义词\n头痛\t%1\n").arg(QString(4094, u'疼'))
            << "第 2 行：这一行有 4097 个字符";
    }
    void synonymsAreParsedStrictly()
    {
        QFETCH(QString, text);
        QFETCH(QString, says);
        try {
            search::Synonyms::parse(text, QStringLiteral("s.tsv"));
            QFAIL("accepted");
        } catch (const platform::Error& e) {
            QVERIFY2(e.message().contains(says), qPrintable(e.message()));
        }
    }
};

// The search view in the program: created on first use, results as one types,
// and one step from a result to the other views.
class TestSearchView : public QObject {
    Q_OBJECT

    std::unique_ptr<app::WindowSet> windows_;
    search::SearchView* view_ = nullptr;

    QWidget* window(const char* name) const { return windows_->find(QString::fromLatin1(name)); }

private slots:
    void init()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QDir::setCurrent(QStringLiteral(MZ_DATA_DIR));
        windows_ = std::make_unique<app::WindowSet>();
        windows_->create();
        // Not made at start-up: the menu item makes it.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QStringLiteral("SearchView"));
        auto* item =
            window("TForm9")->findChild<QMenuBar*>()->findChild<QAction*>(QStringLiteral("SearchItem"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("穴位检索"));
        item->trigger();
        view_ = qobject_cast<search::SearchView*>(window("SearchView"));
        QVERIFY(view_ && view_->isVisible());
    }
    void cleanup() { windows_.reset(); }

    // The item stands right after "穴名查询" on every view, "病证配穴" after it,
    // the forms' items in their order.
    void theMenuItemStandsAfterTheNameQuery()
    {
        for (const char* name : {"TForm2", "TForm3", "TForm18", "TForm19", "SearchView"}) {
            const QList<QAction*> items = window(name)->findChild<QMenuBar*>()->actions();
            QCOMPARE(items[0]->text(), QStringLiteral("穴名查询"));
            QCOMPARE(items[1]->objectName(), QStringLiteral("SearchItem"));
            QCOMPARE(items[2]->objectName(), QStringLiteral("ConditionItem"));
            QCOMPARE(items[3]->text(), QStringLiteral("经络查询"));
        }
    }

    void resultsFollowTheTypingAndAChoiceShowsTheWholePoint()
    {
        testsupport::commitText(view_->query(), QStringLiteral("牙痛"));
        QVERIFY(view_->results()->model()->rowCount() >= 30);
        QVERIFY(view_->status()->text().contains(QStringLiteral("找到")));
        QVERIFY(view_->status()->text().contains(QStringLiteral("齿痛"))); // the synonym it added
        const auto* model = view_->results()->model();
        int jiache = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data(Qt::UserRole).toString() == QStringLiteral("颊车")) jiache = r;
        QVERIFY(jiache >= 0);
        view_->choose(jiache);
        QCOMPARE(view_->chosen(), QStringLiteral("颊车"));
        const QString detail = view_->detail()->toPlainText();
        for (const char* field : {"归经：足阳明胃经", "定位：", "主治：", "操作：", "特定穴：", "附注："})
            QVERIFY2(detail.contains(QString::fromUtf8(field)), field);
    }

    // 在图谱中显示: the atlas on the point's figure with its mark, as its own
    // name search would; 在经络页中显示: the page with the point's fields, as a
    // click on its name would; 在穴名查询中显示: the name query view.
    void theThreeJumps()
    {
        view_->searchFor(QStringLiteral("颊车"));
        QCOMPARE(view_->chosen(), QString()); // nothing until chosen
        QVERIFY(!view_->atlasButton()->isEnabled());
        view_->choose(0);
        QCOMPARE(view_->chosen(), QStringLiteral("颊车"));
        view_->atlasButton()->click();
        auto* atlas = qobject_cast<atlas::TForm18*>(window("TForm18"));
        atlas::TForm18 reference; // the same search by hand
        reference.Edit1->setText(QStringLiteral("颊车"));
        reference.Edit1KeyPress(QChar(13));
        QCOMPARE(atlas->CurrentFigure, reference.CurrentFigure);
        QCOMPARE(atlas->Image1->image(), reference.Image1->image());
        QCOMPARE(atlas->Edit1->text(), QStringLiteral("颊车"));

        view_->activateWindow(); // the shortcut is the search window's
        QVERIFY(QTest::qWaitForWindowActive(view_));
        QTest::keySequence(view_, QKeySequence(Qt::CTRL | Qt::Key_2));
        auto* page = qobject_cast<meridians::MeridianPageView*>(window("TForm5"));
        QVERIFY(page->isVisible());
        QCOMPARE(page->markedName(), QStringLiteral("颊车"));
        QVERIFY(page->panel().rows()[0].value->text().contains(QStringLiteral("下颌角")));

        view_->nameQueryButton()->click();
        auto* names = qobject_cast<records::TForm2*>(window("TForm2"));
        QCOMPARE(names->Edit6->text(), QStringLiteral("颊车"));
        QCOMPARE(names->panel().rows()[0].value->text(), QStringLiteral("足阳明胃经"));
    }

    // The figures that hold the results, with their counts; choosing one marks
    // them all there.
    void allResultsOnTheBody()
    {
        view_->searchFor(QStringLiteral("募穴"));
        const auto counts = view_->figureCounts();
        const auto chest = std::find_if(counts.begin(), counts.end(), [](auto c) { return c.first == 2; });
        QVERIFY(chest != counts.end());
        const std::map<int, QStringList> on = search::figuresOf(
            search::Searcher(records::PointIndex::shared(), {}).search(QStringLiteral("募穴")).hits);
        QCOMPARE(chest->second, int(on.at(2).size()));
        QVERIFY(on.at(2).contains(QStringLiteral("中府")) && on.at(2).contains(QStringLiteral("期门")));
        QListWidget* figures = view_->figures();
        for (int i = 0; i < figures->count(); ++i)
            if (figures->item(i)->data(Qt::UserRole).toInt() == 2)
                emit figures->itemActivated(figures->item(i));
        auto* atlas = qobject_cast<atlas::TForm18*>(window("TForm18"));
        QCOMPARE(atlas->CurrentFigure, 2);
        int red = 0;
        const QImage& image = atlas->Image1->image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += image.pixel(x, y) == qRgb(255, 0, 0);
        QVERIFY2(red >= 52 * chest->second, qPrintable(QString::number(red)));
    }

    // From the other views: a right-click on a page's name, and the name boxes.
    void jumpsFromTheOtherViews()
    {
        auto* page = qobject_cast<meridians::MeridianPageView*>(window("TForm4"));
        QLabel* hegu = nullptr;
        for (QLabel* l : page->nameLabels())
            if (l->text() == QStringLiteral("合谷")) hegu = l;
        std::unique_ptr<QMenu> menu(page->createNameMenu(hegu));
        auto* toAtlas = menu->findChild<QAction*>(QStringLiteral("JumpToAtlas"));
        QVERIFY(toAtlas && menu->findChild<QAction*>(QStringLiteral("JumpToPage")) &&
                menu->findChild<QAction*>(QStringLiteral("JumpToNameQuery")));
        toAtlas->trigger();
        QCOMPARE(qobject_cast<atlas::TForm18*>(window("TForm18"))->Edit1->text(), QStringLiteral("合谷"));

        auto* names = qobject_cast<records::TForm2*>(window("TForm2"));
        names->Edit6->setText(QStringLiteral("st36"));
        menu.reset(names->createBoxMenu(names->Edit6));
        menu->findChild<QAction*>(QStringLiteral("JumpToPage"))->trigger();
        QCOMPARE(qobject_cast<meridians::MeridianPageView*>(window("TForm5"))->markedName(),
                 QStringLiteral("足三里"));
        names->Edit6->setText(QStringLiteral("不是穴位"));
        menu.reset(names->createBoxMenu(names->Edit6));
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("JumpToAtlas")));
    }

    // Over a blue dot the atlas names the point, decided by the hand's own test.
    void aDotNamesItsPoint()
    {
        auto* atlas = qobject_cast<atlas::TForm18*>(window("TForm18"));
        atlas->Edit1->setText(QStringLiteral("足三里"));
        atlas->Edit1KeyPress(QChar(13));
        const auto index = records::PointIndex::shared();
        const auto* p = index->find(QStringLiteral("足三里"));
        const int x = p->text(records::Column::X).toInt(), y = p->text(records::Column::Y).toInt();
        QCOMPARE(atlas->pointTip(x + 3, y - 3), QStringLiteral("足三里 zúsānlǐ ST36"));
        QCOMPARE(atlas->pointTip(x + 40, y), QString());
        atlas->LoadFigure(16);
        QCOMPARE(atlas->pointTip(196, 228), QStringLiteral("华佗夹脊 huátuójiájǐ EX-B2"));
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestSearch a;
    TestSearchView b;
    return QTest::qExec(&a, argc, argv) | QTest::qExec(&b, argc, argv);
}
#include "tst_search.moc"
