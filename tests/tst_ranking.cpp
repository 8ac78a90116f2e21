#include "conditions/treatments.h"
#include "platform/datadir.h"
#include "platform/error.h"
#include "platform/script.h"
#include "search/searchcore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

QStringList split(const char* s)
{
    return QString::fromUtf8(s).split(u' ', Qt::SkipEmptyParts);
}

QStringList names(const search::Result& r, size_t first = 10000)
{
    QStringList out;
    for (size_t i = 0; i < r.hits.size() && i < first; ++i)
        out << r.hits[i].point->name();
    return out;
}

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

std::shared_ptr<const conditions::Treatments> fixture()
{
    return std::make_shared<const conditions::Treatments>(conditions::Treatments::parse(
        {{QStringLiteral("conditions.tsv"),
          readFile(QStringLiteral(MZ_SOURCE_DIR "/tests/data/conditions.tsv"))}},
        conditions::Sites::parse(readFile(QStringLiteral(MZ_DATA_DIR "/sites.tsv")),
                                 QStringLiteral("sites.tsv")),
        {}, true));
}

} // namespace

// The search as a clinician reads it: a condition ranks its 主穴 in order,
// then its 配穴, then the texts; each form a query may take finds what it
// means. Over the real points, categories, regions and readings, with a small
// fixture of treatments (tests/data/conditions.tsv), and over whatever
// treatments the build holds.
class TestRanking : public QObject {
    Q_OBJECT

    std::optional<search::Searcher> searcher_;

private slots:
    void initTestCase()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QVERIFY(QDir::setCurrent(QStringLiteral(MZ_DATA_DIR)));
        search::Lists lists = search::Lists::fromDataDirectory();
        lists.treatments = fixture();
        QCOMPARE(lists.treatments->conditions().size(), size_t(6));
        QVERIFY(!lists.readings.empty() && !lists.categories.all().empty() && !lists.regions.all().empty());
        searcher_.emplace(records::PointIndex::shared(), search::Synonyms::fromDataDirectory(),
                          std::move(lists));
    }

    // A condition's first results are its 主穴 in order, then its 配穴 (those
    // of the line the word names first), then the rest.
    void aConditionRanksItsTreatmentFirst_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("first");
        QTest::newRow("its name") << "头痛" << split("百会 太阳 风池 列缺 太冲 太溪 侠溪");
        QTest::newRow("another name") << "失眠" << split("百会 安眠 神门 三阴交 照海 申脉 心俞 脾俞");
        QTest::newRow("a name for one of its lines: that line's 配穴 first")
            << "偏头痛" << split("百会 太阳 风池 列缺 率谷 外关 足临泣");
        QTest::newRow("a region named: the 主穴 of that region") << "崴脚" << split("申脉 丘墟 解溪");
        QTest::newRow("a standard name in a treatment, as the table names it")
            << "晕厥" << split("人中 百会 内关 足三里");
        QTest::newRow("a Western name shared with another") << "腰椎间盘突出症" << split("肾俞 大肠俞 委中");
    }
    void aConditionRanksItsTreatmentFirst()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, first);
        const search::Result r = searcher_->search(query);
        QCOMPARE(names(r, size_t(first.size())), first);
        QVERIFY(!r.conditions.empty());
    }

    // After the treatment, points whose texts name the term: those that name
    // it first (in the first group of their indications) before the others,
    // the term itself before its synonyms.
    void theTextsRankAfterTheTreatment()
    {
        const search::Result r = searcher_->search(QStringLiteral("便秘"));
        const QStringList main = split("天枢 大肠俞 上巨虚 支沟"), added = split("合谷 曲池");
        QCOMPARE(names(r, 6), main + added);
        int last = 0;
        for (size_t i = 6; i < r.hits.size(); ++i) {
            const search::Match& m = r.hits[i].matches[0];
            QCOMPARE(m.role, search::Role::None);
            const QString& text = r.hits[i].point->text(records::Column::Indications);
            const bool late = m.column != records::Column::Indications ||
                              (text.indexOf(u'；') >= 0 && m.start > text.indexOf(u'；'));
            const int rank = 2 * int(m.synonym) + int(late);
            QVERIFY2(rank >= last || m.column != records::Column::Indications,
                     qPrintable(r.hits[i].point->name()));
            if (m.column == records::Column::Indications) last = rank;
        }
    }

    // One row per form a query may take; the first results it must give.
    void everyFormOfAQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QString>("readAs"); // what the term was read as, when not as typed
        QTest::newRow("no spaces") << "头痛失眠" << split("百会") << "";
        QTest::newRow("no spaces, a joining word") << "腰痛和便秘" << split("大肠俞") << "";
        QTest::newRow("pinyin") << "toutong" << split("百会 太阳") << "头痛";
        QTest::newRow("pinyin with spaces") << "tou tong" << split("百会 太阳") << "头痛";
        QTest::newRow("pinyin with tone marks") << "tóutòng" << split("百会 太阳") << "头痛";
        QTest::newRow("pinyin with tone numbers") << "bian4mi4" << split("天枢") << "便秘";
        QTest::newRow("pinyin of two words run together") << "toutongshimian" << split("百会") << "";
        QTest::newRow("a homophone") << "便密" << split("天枢 大肠俞") << "便秘";
        QTest::newRow("another homophone") << "头通" << split("百会 太阳") << "头痛";
        QTest::newRow("English") << "headache" << split("百会 太阳") << "头痛";
        QTest::newRow("English in several words") << "low back pain" << split("肾俞 大肠俞") << "腰痛";
        QTest::newRow("English in capitals") << "Insomnia" << split("百会 安眠") << "不寐";
        QTest::newRow("code") << "LI4" << split("合谷") << "";
        QTest::newRow("code with a hyphen") << "LI-4" << split("合谷") << "";
        QTest::newRow("code with a space") << "LI 4" << split("合谷") << "";
        QTest::newRow("older code DU") << "DU20" << split("百会") << "";
        QTest::newRow("older code REN") << "REN12" << split("中脘") << "";
        QTest::newRow("older code SJ") << "SJ5" << split("外关") << "";
        QTest::newRow("older code P") << "P6" << split("内关") << "";
        QTest::newRow("older code LIV") << "LIV3" << split("太冲") << "";
        QTest::newRow("a name with 穴") << "足三里穴" << split("足三里") << "";
        QTest::newRow("standard name 水沟") << "水沟" << split("人中") << "";
        QTest::newRow("standard name 囟会") << "囟会" << split("顖会") << "";
        QTest::newRow("standard name 口禾髎") << "口禾髎" << split("口和髎") << "";
        QTest::newRow("standard name 外劳宫") << "外劳宫" << split("落枕穴") << "";
        QTest::newRow("standard name 腰痛点") << "腰痛点" << split("腰痛穴") << "";
        QTest::newRow("standard name 胃脘下俞") << "胃脘下俞" << split("胃管下俞") << "";
        QTest::newRow("standard name 子宫") << "子宫" << split("子宫穴") << "";
        QTest::newRow("a region and a pain word") << "膝痛" << split("犊鼻 膝眼 鹤顶") << "";
        QTest::newRow("an everyday region word") << "脖子疼" << split("风池 天柱") << "";
        QTest::newRow("a term copied from a point's text") << "口眼喎斜" << QStringList{} << "";
        QTest::newRow("traditional characters") << "頭痛" << split("百会 太阳") << "头痛";
    }
    void everyFormOfAQuery()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, first);
        QFETCH(QString, readAs);
        const search::Result r = searcher_->search(query);
        QVERIFY2(!r.hits.empty(), qPrintable(query));
        QCOMPARE(names(r, size_t(first.size())), first);
        if (!readAs.isEmpty()) {
            QCOMPARE(r.parsed.size(), size_t(1));
            QCOMPARE(r.parsed[0].word, readAs);
            QVERIFY(search::notesOf(r).join(QString()).contains(readAs));
        }
        QVERIFY(r.suggestions.empty());
    }

    // Terms run together are read as several; each must match.
    void termsRunTogetherAreSeveral()
    {
        const search::Result r = searcher_->search(QStringLiteral("头痛失眠"));
        QCOMPARE(r.terms, split("头痛 失眠"));
        const search::Result apart = searcher_->search(QStringLiteral("头痛 失眠"));
        QCOMPARE(names(r), names(apart));
    }

    // A category finds exactly its members, from its list, not from words in
    // the texts (合穴 is no 下合穴).
    void categoriesFindTheirMembers_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("outside");
        QTest::newRow("四总穴") << "四总穴" << 4 << split("足三里 委中 列缺 合谷") << QStringList{};
        QTest::newRow("回阳九针") << "回阳九针" << 9
                                  << split("哑门 劳宫 三阴交 涌泉 太溪 中脘 环跳 足三里 合谷")
                                  << QStringList{};
        QTest::newRow("马丹阳天星十二穴")
            << "马丹阳天星十二穴" << 12
            << split("足三里 内庭 曲池 合谷 委中 承山 太冲 昆仑 环跳 阳陵泉 通里 列缺") << QStringList{};
        QTest::newRow("十三鬼穴, those in the table")
            << "十三鬼穴" << 12 << split("人中 少商 隐白 大陵 申脉 风府") << QStringList{};
        QTest::newRow("五输穴") << "五输穴" << 60 << split("少商 鱼际 太渊 经渠 尺泽") << QStringList{};
        QTest::newRow("井穴") << "井穴" << 12 << split("少商 商阳 至阴 涌泉") << QStringList{};
        QTest::newRow("荥穴") << "荥穴" << 12 << split("鱼际 内庭 行间") << QStringList{};
        QTest::newRow("输穴") << "输穴" << 12 << split("太渊 后溪 太冲") << QStringList{};
        QTest::newRow("经穴") << "经穴" << 12 << split("经渠 阳溪 昆仑") << QStringList{};
        QTest::newRow("合穴, not the 下合穴")
            << "合穴" << 12 << split("尺泽 曲池 委中") << split("上巨虚 下巨虚 委阳");
        QTest::newRow("原穴") << "原穴" << 12 << split("太渊 合谷 丘墟") << QStringList{};
        QTest::newRow("络穴, with 大包") << "络穴" << 15 << split("列缺 长强 鸠尾 大包") << QStringList{};
        QTest::newRow("郄穴") << "郄穴" << 16 << split("孔最 梁丘 阳交") << QStringList{};
        QTest::newRow("背俞穴") << "背俞穴" << 12 << split("肺俞 厥阴俞 膀胱俞") << split("膈俞");
        QTest::newRow("募穴") << "募穴" << 12 << split("中府 天枢 膻中") << QStringList{};
        QTest::newRow("下合穴") << "下合穴" << 6 << split("上巨虚 下巨虚 委阳") << QStringList{};
        QTest::newRow("八会穴") << "八会穴" << 8 << split("章门 中脘 膻中 膈俞 阳陵泉 大杼 悬钟 太渊")
                                << QStringList{};
        QTest::newRow("八脉交会穴") << "八脉交会穴" << 8 << split("公孙 内关 后溪 申脉 足临泣 外关 列缺 照海")
                                    << QStringList{};
        QTest::newRow("交会穴, not the 八脉交会穴")
            << "交会穴" << 91 << split("中府 三阴交") << split("公孙");
    }
    void categoriesFindTheirMembers()
    {
        QFETCH(QString, query);
        QFETCH(int, count);
        QFETCH(QStringList, members);
        QFETCH(QStringList, outside);
        const QStringList found = names(searcher_->search(query));
        QCOMPARE(found.size(), qsizetype(count));
        for (const QString& m : members)
            QVERIFY2(found.contains(m), qPrintable(m));
        for (const QString& m : outside)
            QVERIFY2(!found.contains(m), qPrintable(m));
    }

    // "-" before a term leaves out every point it would find.
    void aMinusExcludes()
    {
        const search::Result all = searcher_->search(QStringLiteral("头痛"));
        const search::Result r = searcher_->search(QStringLiteral("头痛 -失眠"));
        const QStringList insomnia = names(searcher_->search(QStringLiteral("失眠")));
        QCOMPARE(r.excluded, split("失眠"));
        QVERIFY(!r.hits.empty() && r.hits.size() < all.hits.size());
        for (const QString& n : names(r))
            QVERIFY2(!insomnia.contains(n), qPrintable(n));
        for (const QString& n : names(all))
            QVERIFY2(insomnia.contains(n) || names(r).contains(n), qPrintable(n));
        QVERIFY(!names(r).contains(QStringLiteral("百会")) && names(r).contains(QStringLiteral("太阳")));
        QVERIFY(searcher_->search(QStringLiteral("-失眠")).hits.empty()); // nothing to exclude from
    }

    // A term that finds nothing is told, with the nearest words.
    void nothingFoundOffersTheNearestWords_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("offered");
        QTest::newRow("one character off") << "失眼"
                                           << "失眠";
        QTest::newRow("pinyin a letter off") << "toutonh"
                                             << "头痛";
    }
    void nothingFoundOffersTheNearestWords()
    {
        QFETCH(QString, query);
        QFETCH(QString, offered);
        const search::Result r = searcher_->search(query);
        QVERIFY(r.hits.empty());
        QCOMPARE(r.suggestions.size(), size_t(1));
        QCOMPARE(r.suggestions[0].first, query);
        QVERIFY2(r.suggestions[0].second.contains(offered), qPrintable(r.suggestions[0].second.join(u',')));
        QVERIFY(search::notesOf(r).join(QString()).contains(QStringLiteral("您是不是要找：")));
    }

    // Every phrase of every point's indications, copied as it stands on the
    // screen in either script, finds that point.
    void everyPhraseOfTheTextsIsFound_data()
    {
        QTest::addColumn<int>("script");
        QTest::newRow("简体") << int(platform::Script::Simplified);
        QTest::newRow("繁體") << int(platform::Script::Taiwan);
    }
    void everyPhraseOfTheTextsIsFound()
    {
        QFETCH(int, script);
        if (platform::Script(script) == platform::Script::Taiwan) // the texts are indeed shown otherwise
            QCOMPARE(platform::shown(QStringLiteral("头痛"), platform::Script::Taiwan), QStringLiteral("頭痛"));
        int phrases = 0;
        for (const auto& p : searcher_->index().points()) {
            const QString text = p.text(records::Column::Indications);
            for (QString item :
                 text.split(QRegularExpression(QStringLiteral("[、，。；]")), Qt::SkipEmptyParts)) {
                if (item.contains(u'等')) item = item.left(item.indexOf(u'等'));
                if (item.size() < 2) continue;
                ++phrases;
                const QString copied = platform::shown(item, platform::Script(script));
                QVERIFY2(names(searcher_->search(copied)).contains(p.name()),
                         qPrintable(p.name() + u' ' + copied));
            }
        }
        QVERIFY(phrases > 1000);
    }

    // The build checks the categories and regions: a fault names the file, the
    // line and the value, and nothing is written.
    void theBuildRefusesFaultyLists_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("says");
        const QString categories = QStringLiteral("类别\t别称\t来源\t成员\n");
        const QString regions = QStringLiteral("部位\t称呼\t局部\t远端\n");
        QTest::newRow("a member that is no point")
            << "categories" << categories + QStringLiteral("四总穴\t\t穴名\t足三里、委中、列却、合谷\n")
            << split("categories.tsv:2: 列却");
        QTest::newRow("an entry no 特定穴 names")
            << "categories" << categories + QStringLiteral("井穴\t\t特定穴\t井穴、泉穴\n")
            << split("categories.tsv:2: 泉穴");
        QTest::newRow("a source of another kind")
            << "categories" << categories + QStringLiteral("井穴\t\t经脉\t井穴\n")
            << split("categories.tsv:2: 经脉");
        QTest::newRow("a name given twice")
            << "categories"
            << categories + QStringLiteral("井穴\t\t特定穴\t井穴\n五输穴\t井穴\t特定穴\t井穴\n")
            << split("categories.tsv:3: 井穴");
        QTest::newRow("a local point that is no point")
            << "regions" << regions + QStringLiteral("膝\t膝盖\t犊鼻、膝限\t\n")
            << split("regions.tsv:2: 膝限");
        QTest::newRow("a word of two regions")
            << "regions" << regions + QStringLiteral("膝\t膝、膝盖\t犊鼻\t\n腘窝\t腘窝、膝盖\t委中\t\n")
            << split("regions.tsv:3: 膝盖");
        QTest::newRow("a column short")
            << "regions" << regions + QStringLiteral("膝\t膝盖\t犊鼻\n") << split("regions.tsv:2:");
    }
    void theBuildRefusesFaultyLists()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QStringList, says);
        QTemporaryDir dir;
        auto write = [&](const QString& name, const QString& content) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::WriteOnly) && f.write(content.toUtf8()) >= 0;
        };
        QVERIFY(write(QStringLiteral("categories.tsv"),
                      file == QStringLiteral("categories")
                          ? text
                          : readFile(QStringLiteral(MZ_SOURCE_DIR "/data/search/categories.tsv"))));
        QVERIFY(write(QStringLiteral("regions.tsv"),
                      file == QStringLiteral("regions")
                          ? text
                          : readFile(QStringLiteral(MZ_SOURCE_DIR "/data/search/regions.tsv"))));
        QDir(dir.path()).mkdir(QStringLiteral("out"));
        QStringList args{dir.filePath(QStringLiteral("out")),
                         dir.filePath(QStringLiteral("categories.tsv")),
                         dir.filePath(QStringLiteral("regions.tsv")),
                         QStringLiteral(MZ_SOURCE_DIR "/data/acupoints/standard-names.tsv"),
                         QStringLiteral(MZ_GO_PINYIN_DICT),
                         QStringLiteral("--points")};
        const QDir sources(QStringLiteral(MZ_SOURCE_DIR "/data/acupoints"));
        for (const QString& f :
             sources.entryList({QStringLiteral("[0-9][0-9]-*.tsv")}, QDir::Files, QDir::Name))
            args << sources.filePath(f);
        QProcess p;
        p.start(QStringLiteral(MZ_BIN_DIR "/build-search-lists"), args);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        for (const QString& s : says)
            QVERIFY2(err.contains(s), qPrintable(err));
        QVERIFY(QDir(dir.filePath(QStringLiteral("out"))).isEmpty());
    }

    // Over the treatments the build holds (they grow): every condition's name
    // lists its 主穴 first, in order, and each of its other names its own
    // condition or one that shares it.
    void everyBuiltConditionRanksItsMainPointsFirst()
    {
        const search::Searcher built(records::PointIndex::shared(), search::Synonyms::fromDataDirectory(),
                                     search::Lists::fromDataDirectory());
        const auto& treatments = built.lists().treatments;
        QVERIFY(treatments);
        if (treatments->conditions().empty()) QSKIP("the build holds no treatments yet");
        for (const conditions::Condition& c : treatments->conditions()) {
            const QStringList main = treatments->mainPoints(c, built.index());
            const search::Result r = built.search(c.name);
            QVERIFY2(!r.conditions.empty() && r.conditions.front() == &c, qPrintable(c.name));
            QCOMPARE(names(r, size_t(main.size())), main);
            for (const QString& alias : c.aliases) {
                const auto all = treatments->findAll(alias);
                QVERIFY2(std::find(all.begin(), all.end(), &c) != all.end(), qPrintable(alias));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRanking)
#include "tst_ranking.moc"
