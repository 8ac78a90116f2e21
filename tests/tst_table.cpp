#include "platform/datadir.h"
#include "platform/error.h"
#include "platform/table.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

#include <sqlite3.h>

using platform::Table;

class TestTable : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    static Table open()
    {
        return Table(QStringLiteral("PTS"), QStringLiteral("xwsjk.DB"), QStringLiteral("穴名"));
    }
    static QString name(Table& t) { return t.fieldByName(QStringLiteral("穴名")).asString(); }
    static bool seek(Table& t, const QString& key)
    {
        t.setKey();
        t.fieldByName(QStringLiteral("穴名")).setAsString(key);
        return t.gotoKey();
    }
    void writeRaw(const QByteArray& bytes)
    {
        QFile f(dir_.filePath(QStringLiteral("xwsjk.DB")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    void init()
    {
        platform::setDataDirectory(dir_.path());
        // Inserted in Unicode order; GBK order is 合 < 少 < 鱼 < 云 < 中.
        testsupport::writeTable(dir_.path(),
                                {
                                    testsupport::row(QStringLiteral("中府"), QStringLiteral("手太阴肺经"),
                                                     QStringLiteral("在胸部")),
                                    testsupport::row(QStringLiteral("云门"), QStringLiteral("手太阴肺经")),
                                    testsupport::row(QStringLiteral("合谷"), QStringLiteral("手阳明大肠经")),
                                    testsupport::row(QStringLiteral("少商"), QStringLiteral("手太阴肺经")),
                                    testsupport::row(QStringLiteral("鱼际"), QStringLiteral("手太阴肺经")),
                                    testsupport::row(QStringLiteral("譩譆"), QStringLiteral("足太阳膀胱经")),
                                });
    }

    void rowsFollowGbkOrderAndNextStaysOnLast()
    {
        Table t = open();
        t.first();
        QStringList seen{name(t)};
        for (int i = 0; i < 7; ++i) {
            t.next();
            seen << name(t);
        }
        // 譩 (GBK D762) sorts after 中 (D6D0) though it comes before 鱼 in Unicode.
        const QStringList gbk{QStringLiteral("合谷"), QStringLiteral("少商"), QStringLiteral("鱼际"),
                              QStringLiteral("云门"), QStringLiteral("中府"), QStringLiteral("譩譆")};
        QCOMPARE(seen.mid(0, 6), gbk);
        QCOMPARE(seen[6], gbk.last()); // the last row stays current
        QCOMPARE(seen[7], gbk.last());
        QVERIFY(t.eof());
        t.first();
        QVERIFY(!t.eof());
        QCOMPARE(name(t), QStringLiteral("合谷"));
    }

    void gotoKeyMatchesWholeNamesExactly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::newRow("exact") << "中府" << true;
        QTest::newRow("outside GB2312") << "譩譆" << true;
        QTest::newRow("prefix") << "中" << false;
        QTest::newRow("one character off") << "中腑" << false;
        QTest::newRow("trailing blank") << "中府 " << false;
        QTest::newRow("leading blank") << " 中府" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("sql injection") << "' OR 1=1 --" << false;
        QTest::newRow("like wildcard %") << "%" << false;
        QTest::newRow("like wildcard _") << "中_" << false;
        QTest::newRow("quote") << "\"" << false;
    }
    void gotoKeyMatchesWholeNamesExactly()
    {
        QFETCH(QString, key);
        QFETCH(bool, found);
        Table t = open();
        t.first();
        QCOMPARE(seek(t, key), found);
        QCOMPARE(name(t), found ? key : QStringLiteral("合谷"));
    }

    void failedSeekKeepsCurrentRowAndHandlesAreIndependent()
    {
        Table a = open();
        Table b = open();
        QVERIFY(seek(a, QStringLiteral("中府")));
        QVERIFY(seek(b, QStringLiteral("少商")));
        QVERIFY(!seek(a, QStringLiteral("不存在")));
        QCOMPARE(name(a), QStringLiteral("中府"));
        QCOMPARE(a.fieldByName(QStringLiteral("定位")).asString(), QStringLiteral("在胸部"));
        QCOMPARE(name(b), QStringLiteral("少商"));
        QCOMPARE(a.fieldByName(QStringLiteral("附注")).asString(), QString()); // empty reads as empty
    }

    void unknownFieldIsNamedInTheError()
    {
        Table t = open();
        try {
            t.fieldByName(QStringLiteral("穴位"));
            QFAIL("no error");
        } catch (const platform::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("“穴位”")), qPrintable(e.message()));
            QVERIFY(!e.message().contains(QStringLiteral("Table1"))); // no internal names
        }
    }

    void onlyTheKeyTakesText()
    {
        Table t = open();
        t.first();
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 t.fieldByName(QStringLiteral("穴名")).setAsString(QStringLiteral("x")));
        t.setKey();
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 t.fieldByName(QStringLiteral("定位")).setAsString(QStringLiteral("x")));
    }

    void openFailsClearly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << 0 << "文件不存在";
        QTest::newRow("empty file") << 1 << "文件中没有数据表“xwsjk”";
        QTest::newRow("garbage") << 2 << "不是数据库文件";
        QTest::newRow("no index column") << 3 << "缺少索引字段“穴名”";
        // Special files would block or never end: refused before the engine sees them.
        QTest::newRow("FIFO") << 4 << "不是普通文件";
        QTest::newRow("folder") << 5 << "不是普通文件";
        QTest::newRow("link to /dev/zero") << 6 << "不是普通文件";
    }
    void openFailsClearly()
    {
        QFETCH(int, kind);
        QFETCH(QString, says);
        const QString path = dir_.filePath(QStringLiteral("xwsjk.DB"));
        switch (kind) {
        case 0:
            QVERIFY(QFile::remove(path));
            break;
        case 1:
            writeRaw({});
            break;
        case 2:
            writeRaw(QByteArray(4096, 'x'));
            break;
        case 3: {
            QVERIFY(QFile::remove(path));
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE xwsjk (名称 TEXT); INSERT INTO xwsjk VALUES ('中府')",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
            break;
        }
        case 4:
            QVERIFY(QFile::remove(path));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case 5:
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
            break;
        case 6:
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
            break;
        }
        try {
            open();
            QFAIL("opened");
        } catch (const platform::Error& e) {
            QVERIFY2(e.message().contains(says), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("xwsjk.DB")), qPrintable(e.message()));
        }
        if (kind == 5) QDir(path).removeRecursively();
        QFile::remove(path);
    }

    void unknownAliasFails()
    {
        QVERIFY_THROWS_EXCEPTION(platform::Error, Table(QStringLiteral("DBDEMOS"), QStringLiteral("xwsjk.DB"),
                                                        QStringLiteral("穴名")));
    }
};

QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"
