#include "meridians/catalogue.h"
#include "meridians/pageview.h"
#include "platform/datadir.h"
#include "platform/text.h"
#include "testsupport.h"

#include <QSet>
#include <QTest>

#include <memory>

using meridians::kMeridianCatalogue;
using meridians::MeridianPageView;

namespace {

QStringList values(MeridianPageView& v)
{
    QStringList out;
    for (const auto& row : v.panel().rows())
        out << row.value->text();
    return out;
}

QLabel* nameLabel(MeridianPageView& v, const QString& name)
{
    for (QLabel* l : v.nameLabels())
        if (l->text() == name) return l;
    return nullptr;
}

void click(MeridianPageView& v, const QString& name)
{
    QLabel* l = nameLabel(v, name);
    QVERIFY2(l, qPrintable(name));
    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(4, 4));
}

} // namespace

// The pages against the real acupoint table.
class TestMeridianPages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR)); }

    void catalogueNamesAreDistinct()
    {
        QSet<QString> seen;
        for (const auto& page : kMeridianCatalogue)
            for (auto n : page.names) {
                const QString name = platform::toQString(n);
                QVERIFY2(!seen.contains(name), qPrintable(name));
                QVERIFY2(name.size() >= 2 && name.size() <= 4, qPrintable(name));
                seen.insert(name);
            }
        QVERIFY(seen.contains(QStringLiteral("阳谷")) && !seen.contains(QStringLiteral("阳骨")));
    }

    // Every catalogue name has exactly one row, and the table holds nothing else.
    void everyNameHasItsRow()
    {
        platform::Table t(QStringLiteral("PTS"), QStringLiteral("xwsjk.DB"), QStringLiteral("穴名"));
        QSet<QString> names;
        for (const auto& page : kMeridianCatalogue)
            for (auto n : page.names)
                names.insert(platform::toQString(n));
        QSet<QString> rows;
        t.first();
        for (int i = 0; i < t.recordCount(); ++i, t.next())
            rows.insert(t.fieldByName(QStringLiteral("穴名")).asString());
        QCOMPARE(t.recordCount(), 406);
        QCOMPARE(rows, names);
    }

    void clickShowsThePointsFiveFields_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        for (size_t p = 0; p < kMeridianCatalogue.size(); ++p) {
            const auto& page = kMeridianCatalogue[p];
            // The last name exercises the last, possibly short, row.
            QTest::newRow(page.view.data()) << int(p) << platform::toQString(page.names.back());
        }
        QTest::newRow("譩譆") << 6 << QStringLiteral("譩譆");
        QTest::newRow("顖会") << 12 << QStringLiteral("顖会");
        QTest::newRow("阳谷") << 5 << QStringLiteral("阳谷");
    }
    void clickShowsThePointsFiveFields()
    {
        QFETCH(int, page);
        QFETCH(QString, name);
        MeridianPageView view(kMeridianCatalogue[size_t(page)]);
        view.show();
        click(view, name);
        platform::Table t(QStringLiteral("PTS"), QStringLiteral("xwsjk.DB"), QStringLiteral("穴名"));
        t.setKey();
        t.fieldByName(QStringLiteral("穴名")).setAsString(name);
        QVERIFY(t.gotoKey());
        QStringList expected;
        for (const char16_t* c : {u"定位", u"主治", u"操作", u"特定穴", u"附注"})
            expected << t.fieldByName(QString::fromUtf16(c)).asString();
        QCOMPARE(values(view), expected);
        QVERIFY(!expected[0].isEmpty());
        click(view, name); // the same text the second time
        QCOMPARE(values(view), expected);
    }

    void onlyTheGovernorPageStartsWithAPoint()
    {
        for (const auto& page : kMeridianCatalogue) {
            MeridianPageView view(page);
            const QStringList shown = values(view);
            if (page.view == "TForm15")
                QVERIFY2(shown[0].contains(QStringLiteral("头部")),
                         qPrintable(shown[0])); // 后顶 is on the head
            else
                QCOMPARE(shown, QStringList(5, QString()));
        }
    }

    void pagesKeepTheirOwnRows()
    {
        MeridianPageView lung(kMeridianCatalogue[0]);
        MeridianPageView bladder(kMeridianCatalogue[6]);
        lung.show();
        bladder.show();
        click(lung, QStringLiteral("少商"));
        const QStringList lungShows = values(lung);
        click(bladder, QStringLiteral("至阴"));
        QCOMPARE(values(lung), lungShows);
        QCOMPARE(lung.table().table().fieldByName(QStringLiteral("穴名")).asString(), QStringLiteral("少商"));
        QCOMPARE(bladder.table().table().fieldByName(QStringLiteral("穴名")).asString(),
                 QStringLiteral("至阴"));
    }

    void layoutFollowsTheCatalogue_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("lung first, 16 px") << 0 << "中府" << QRect(101, 117, 32, 20);
        QTest::newRow("lung last row of one") << 0 << "少商" << QRect(101, 149, 32, 20);
        QTest::newRow("three characters at 19 px") << 1 << "手三里" << QRect(674, 105, 54, 24);
        QTest::newRow("four characters") << 14 << "华佗夹脊" << QRect(694, 128, 72, 24);
        QTest::newRow("bladder, 16 px, three characters") << 6 << "厥阴俞" << QRect(274, 110, 48, 20);
    }
    void layoutFollowsTheCatalogue()
    {
        QFETCH(int, page);
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        MeridianPageView view(kMeridianCatalogue[size_t(page)]);
        QCOMPARE(nameLabel(view, name)->geometry(), geometry);
    }

    // Every name of every page shows whole in its label: the face's advance and
    // ink stay inside the label's width, and the label is the catalogue's size.
    void everyNameFitsItsLabel_data()
    {
        QTest::addColumn<int>("page");
        for (size_t p = 0; p < kMeridianCatalogue.size(); ++p)
            QTest::newRow(kMeridianCatalogue[p].view.data()) << int(p);
    }
    void everyNameFitsItsLabel()
    {
        QFETCH(int, page);
        MeridianPageView view(kMeridianCatalogue[size_t(page)]);
        const int perCharacter = kMeridianCatalogue[size_t(page)].namePixels == 16 ? 16 : 18;
        for (QLabel* l : view.nameLabels()) {
            const QString name = l->text();
            QCOMPARE(l->width(), perCharacter * int(name.size()));
            const QFontMetrics fm(l->font());
            const QRect ink = fm.tightBoundingRect(name);
            QVERIFY2(fm.horizontalAdvance(name) <= l->width(), qPrintable(name));
            QVERIFY2(ink.left() >= 0 && ink.right() < l->width(), qPrintable(name));
            QVERIFY2(fm.height() <= l->height(), qPrintable(name));
            // Every character comes from a face that has it.
            for (QChar c : name)
                QVERIFY2(fm.inFont(c), qPrintable(name));
        }
    }

    // No name is marked, the one whose fields are shown neither: the rows'
    // tooltips name it instead.
    void theShownNameIsNotMarked()
    {
        MeridianPageView view(kMeridianCatalogue[0]);
        view.show();
        auto marked = [&] {
            QStringList out;
            for (QLabel* l : view.nameLabels())
                if (l->font().underline() || l->palette().color(QPalette::WindowText) == QColor(Qt::blue))
                    out << l->text();
            return out;
        };
        QCOMPARE(marked(), QStringList());
        click(view, QStringLiteral("少商"));
        QCOMPARE(marked(), QStringList());
        QCOMPARE(view.markedName(), QStringLiteral("少商"));
        for (const auto& row : view.panel().rows())
            QVERIFY2(row.value->fullTextToolTip().contains(QStringLiteral("少商")), qPrintable(row.value->text()));
        click(view, QStringLiteral("中府"));
        QCOMPARE(marked(), QStringList());
        QVERIFY(view.panel().rows()[0].value->fullTextToolTip().contains(QStringLiteral("中府")));
        // The governor page shows its start point, unmarked too.
        MeridianPageView governor(kMeridianCatalogue[12]);
        QCOMPARE(governor.markedName(), QStringLiteral("后顶"));
        for (QLabel* l : governor.nameLabels())
            QVERIFY2(!l->font().underline() && l->palette().color(QPalette::WindowText) != QColor(Qt::blue),
                     qPrintable(l->text()));
    }

    void detailRowsFollowTheirPage()
    {
        MeridianPageView standard(kMeridianCatalogue[1]);
        MeridianPageView lung(kMeridianCatalogue[0]);
        MeridianPageView bladder(kMeridianCatalogue[6]);
        QCOMPARE(standard.panel().rows()[0].value->geometry(), QRect(80, 324, 705, 26));
        QCOMPARE(standard.panel().rows()[4].value->geometry(), QRect(80, 480, 705, 20));
        QCOMPARE(lung.panel().rows()[0].value->geometry(), QRect(80, 308, 705, 26));
        QCOMPARE(bladder.panel().rows()[0].value->geometry(), QRect(104, 336, 673, 27));
        QCOMPARE(bladder.panel().rows()[0].value->font().pixelSize(), 13);
        QCOMPARE(bladder.panel().rows()[1].value->font().pixelSize(), 10);
        QCOMPARE(bladder.findChild<QFrame*>(QStringLiteral("Bevel1"))->geometry(), QRect(97, 328, 688, 36));
        auto* title = lung.findChild<QLabel*>(QStringLiteral("Label12"));
        QCOMPARE(title->text(), QStringLiteral("手太阴肺经"));
        QCOMPARE(title->pos(), QPoint(38, 26));
        QCOMPARE(title->font().pixelSize(), 32);
    }
};

// The pages against a small table that lacks names and holds a long text.
class TestMeridianPagesFixture : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        testsupport::writeTable(
            dir_.path(),
            {
                testsupport::row(QStringLiteral("少商"), QStringLiteral("手太阴肺经"),
                                 QStringLiteral("在手指，拇指末节桡侧。"), QStringLiteral("咽喉肿痛。"),
                                 QStringLiteral("浅刺0.1寸。"), QStringLiteral("井穴（五行属木）"),
                                 QStringLiteral("别名：鬼信。")),
                testsupport::row(QStringLiteral("鱼际"), QStringLiteral("手太阴肺经"), QString(500, u'长')),
            });
        platform::setDataDirectory(dir_.path());
    }

    void missingNameKeepsTheFieldsAndLongTextIsCut()
    {
        MeridianPageView view(kMeridianCatalogue[0]);
        view.show();
        click(view, QStringLiteral("少商"));
        const QStringList shaoshang = values(view);
        QCOMPARE(shaoshang[3], QStringLiteral("井穴（五行属木）"));
        click(view, QStringLiteral("中府")); // not in this table
        QCOMPARE(values(view), shaoshang);
        click(view, QStringLiteral("鱼际")); // empty 特定穴 after a filled one
        QCOMPARE(values(view)[3], QString());
        platform::ValueLabel* location = view.panel().rows()[0].value;
        QCOMPARE(location->text().size(), 500);
        QCOMPARE(location->geometry(), QRect(80, 308, 705, 26));
        QVERIFY(!location->wordWrap());
        // Cut with a sign, and whole in the tooltip.
        QVERIFY(location->isElided());
        QCOMPARE(location->shownLines().size(), 1);
        QVERIFY(location->shownLines().front().endsWith(QChar(0x2026)));
        QVERIFY(location->fullTextToolTip().contains(QString(500, u'长')));
        // A missing name leaves the mark on the name whose fields are shown.
        QCOMPARE(view.markedName(), QStringLiteral("鱼际"));
        click(view, QStringLiteral("中府"));
        QCOMPARE(view.markedName(), QStringLiteral("鱼际"));
    }

    void governorPageWithoutItsStartPointStaysEmpty()
    {
        MeridianPageView view(kMeridianCatalogue[12]);
        QCOMPARE(values(view), QStringList(5, QString()));
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestMeridianPages a;
    TestMeridianPagesFixture b;
    return QTest::qExec(&a, argc, argv) | QTest::qExec(&b, argc, argv);
}
#include "tst_meridians.moc"
