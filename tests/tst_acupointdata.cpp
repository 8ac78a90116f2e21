#include "platform/datadir.h"
#include "platform/table.h"
#include "records/columns.h"

#include <QRegularExpression>
#include <QTest>

#include <map>

// Checks over the acupoint table as built from data/acupoints: the content
// itself, not the code.
class TestAcupointData : public QObject {
    Q_OBJECT

    struct Point {
        QString name, meridian, location, indications, technique, category, pinyin, code;
    };
    std::vector<Point> points_;

    static QStringList items(const QString& category)
    {
        return category.isEmpty() ? QStringList() : category.split(u'；');
    }

private slots:
    void initTestCase()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        platform::Table t(QStringLiteral("PTS"), QStringLiteral("xwsjk.DB"), QStringLiteral("穴名"));
        auto f = [&](const char16_t* column) { return t.fieldByName(QString::fromUtf16(column)).asString(); };
        t.first();
        for (int i = 0; i < t.recordCount(); ++i, t.next())
            points_.push_back({f(u"穴名"), f(u"归经"), f(u"定位"), f(u"主治"), f(u"操作"), f(u"特定穴"),
                               f(u"拼音"), f(u"代码")});
        QCOMPARE(points_.size(), size_t(406));
    }

    void everyRowHasItsTexts()
    {
        for (const Point& p : points_) {
            for (const QString* text : {&p.meridian, &p.location, &p.indications, &p.technique, &p.pinyin})
                QVERIFY2(!text->isEmpty(), qPrintable(p.name));
            QVERIFY2(!p.location.contains(u'\n') && !p.indications.contains(u'\n'), qPrintable(p.name));
        }
    }

    void pinyinHasOneSyllablePerCharacter()
    {
        static const QRegularExpression syllable(QStringLiteral("^[a-zāáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜü]+$"));
        for (const Point& p : points_) {
            const QStringList syllables = p.pinyin.split(u' ');
            QVERIFY2(syllables.size() == p.name.size(), qPrintable(p.name + u' ' + p.pinyin));
            for (const QString& s : syllables)
                QVERIFY2(syllable.match(s).hasMatch(), qPrintable(p.name + u' ' + p.pinyin));
        }
    }

    void specialPointCategoriesAreWellFormed()
    {
        static const QRegularExpression item(
            QStringLiteral("^(井穴|荥穴|输穴|经穴|合穴|原穴|络穴|郄穴|大络|募穴|背俞穴|八会穴|八脉交会穴|"
                           "下合穴|交会穴)(（[^（）]+）)?$"));
        for (const Point& p : points_)
            for (const QString& i : items(p.category))
                QVERIFY2(item.match(i).hasMatch(), qPrintable(p.name + QStringLiteral(": ") + i));
    }

    // Each regular channel has one source, connecting and cleft point of its own
    // and one of each of the five transporting points.
    void regularChannelsHaveTheirSpecificPoints()
    {
        const QStringList regular{
            QStringLiteral("手太阴肺经"),   QStringLiteral("手阳明大肠经"), QStringLiteral("足阳明胃经"),
            QStringLiteral("足太阴脾经"),   QStringLiteral("手少阴心经"),   QStringLiteral("手太阳小肠经"),
            QStringLiteral("足太阳膀胱经"), QStringLiteral("足少阴肾经"),   QStringLiteral("手厥阴心包经"),
            QStringLiteral("手少阳三焦经"), QStringLiteral("足少阳胆经"),   QStringLiteral("足厥阴肝经")};
        const QStringList kinds{QStringLiteral("原穴"), QStringLiteral("络穴"), QStringLiteral("郄穴"),
                                QStringLiteral("井穴"), QStringLiteral("荥穴"), QStringLiteral("输穴"),
                                QStringLiteral("经穴"), QStringLiteral("合穴")};
        std::map<QString, std::map<QString, QStringList>> found; // channel -> kind -> points
        for (const Point& p : points_)
            for (const QString& i : items(p.category))
                for (const QString& k : kinds)
                    // The channel's own source, connecting and cleft points carry no
                    // bracket; the cleft points of the extra vessels name their vessel.
                    if (i == k || (i.startsWith(k + u'（') && k.endsWith(u'穴') && kinds.indexOf(k) >= 3))
                        found[p.meridian][k] << p.name;
        for (const QString& channel : regular) {
            for (const QString& k : kinds)
                QVERIFY2(found[channel][k].size() == 1, qPrintable(channel + u' ' + k + QStringLiteral(": ") +
                                                                   found[channel][k].join(u',')));
        }
    }

    void backShuPointsLieOnTheBladderChannel()
    {
        for (const Point& p : points_)
            for (const QString& i : items(p.category))
                if (i.startsWith(QStringLiteral("背俞穴")))
                    QVERIFY2(p.meridian == QStringLiteral("足太阳膀胱经"), qPrintable(p.name));
    }

    void codesAreStandardAndUnique()
    {
        static const QRegularExpression code(QStringLiteral(
            "^((LU|LI|ST|SP|HT|SI|BL|KI|PC|TE|GB|LR|GV|CV)[1-9][0-9]?|EX-(HN|CA|B|UE|LE)[1-9][0-9]?)$"));
        QSet<QString> seen;
        for (const Point& p : points_) {
            if (p.code.isEmpty()) {
                QVERIFY2(p.meridian == QStringLiteral("经外奇穴"), qPrintable(p.name));
                continue;
            }
            QVERIFY2(code.match(p.code).hasMatch(), qPrintable(p.name + u' ' + p.code));
            QVERIFY2(!seen.contains(p.code), qPrintable(p.name + u' ' + p.code));
            seen.insert(p.code);
        }
    }
};

QTEST_GUILESS_MAIN(TestAcupointData)
#include "tst_acupointdata.moc"
