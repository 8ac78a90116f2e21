#include "platform/error.h"
#include "practice/locate.h"
#include "practice/progressstore.h"
#include "practice/schedule.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

using practice::Progress;
using practice::ProgressStore;
using practice::Round;

namespace practice {
// How QCOMPARE shows a record that differs.
char* toString(const Progress& p)
{
    return qstrdup(QByteArray("level ") + QByteArray::number(p.level) + " due " + QByteArray::number(p.due) +
                   " right " + QByteArray::number(p.right) + " wrong " + QByteArray::number(p.wrong) +
                   " last " + QByteArray::number(p.last) + " result " + QByteArray::number(int(p.result)) +
                   " asked " + QByteArray::number(int(p.asked)));
}
} // namespace practice

namespace {

QStringList split(const char* s)
{
    return QString::fromUtf8(s).split(u' ', Qt::SkipEmptyParts);
}

// The first five lung points, in standard order.
const QStringList kScope = split("中府 云门 天府 侠白 尺泽");

// Replays answers day by day: "1 中府+ 云门-; 2 中府+" is day 1 with 中府 right
// and 云门 wrong, then day 2 with 中府 right.
std::map<QString, Progress> replay(const QString& history)
{
    std::map<QString, Progress> records;
    for (const QString& day : history.split(u';', Qt::SkipEmptyParts)) {
        QStringList words = day.split(u' ', Qt::SkipEmptyParts);
        const int number = words.takeFirst().toInt();
        for (const QString& answer : words) {
            Progress& p = records[answer.chopped(1)];
            p = practice::answered(p, answer.endsWith(u'+'), number, number * 1000,
                                   practice::Direction::Find);
        }
    }
    return records;
}

// Why `order` does not ask the groups in turn ("云门 | 中府 天府": any order
// within a group), as far as `size` allows; empty when it does.
QString inGroups(const QStringList& order, const QString& groups, int size)
{
    QStringList expected;
    qsizetype at = 0;
    for (const QString& group : groups.split(u'|')) {
        const QStringList names = group.split(u' ', Qt::SkipEmptyParts);
        const qsizetype take = std::min(names.size(), qsizetype(size) - expected.size());
        if (take <= 0) break;
        const QStringList got = order.mid(at, take);
        for (const QString& n : got)
            if (!names.contains(n) || got.count(n) > 1)
                return QStringLiteral("%1 asked where one of %2 was due").arg(n, names.join(u' '));
        expected += names.mid(0, take);
        at += take;
    }
    if (order.size() != expected.size())
        return QStringLiteral("%1 asked, %2 expected").arg(order.join(u' '), expected.join(u' '));
    return {};
}

// The first value a query on the file answers, as text; the engine's message
// when the file cannot be opened or the query fails.
QString firstValue(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    const QString value = rc == SQLITE_ROW
                              ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                              : QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

bool execOn(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The files set aside in `dir`, without their logs.
QStringList setAside(const QString& dir)
{
    QStringList files = QDir(dir).entryList({QStringLiteral("practice.db.broken-*")}, QDir::Files);
    files.removeIf([](const QString& f) { return f.endsWith(u"-wal") || f.endsWith(u"-shm"); });
    return files;
}

qint64 answersIn(const std::map<QString, Progress>& records)
{
    qint64 n = 0;
    for (const auto& [name, p] : records)
        n += p.right + p.wrong;
    return n;
}

} // namespace

class TestPractice : public QObject {
    Q_OBJECT

private slots:
    // Answers on days, and the record that follows. An answer is its day, + or
    // -, and F or N for the way it was asked (找穴 or 认穴).
    void answersMoveAPointThroughTheLevels_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("due");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<bool>("learned");
        QTest::addColumn<int>("next"); // the way to ask it next when both are asked: 1 find, 2 name
        QTest::newRow("a first right answer: level 1, due the next day")
            << "1+F" << 1 << 2 << 1 << 0 << false << 2;
        QTest::newRow("a first wrong answer: level 0, due the same day")
            << "1-F" << 0 << 1 << 0 << 1 << false << 2;
        QTest::newRow("missed, then right later that day") << "1-N 1+N" << 1 << 2 << 1 << 1 << false << 1;
        QTest::newRow("right again the same day: not due, no higher")
            << "1+F 1+N" << 1 << 2 << 2 << 0 << false << 1;
        QTest::newRow("three due days: level 3, learned") << "1+F 2+N 5+F" << 3 << 12 << 3 << 0 << true << 2;
        QTest::newRow("three days back to back: two were due")
            << "1+F 2+F 3+F" << 2 << 5 << 3 << 0 << false << 2;
        QTest::newRow("late counts as due, from the day answered")
            << "1+F 9+F" << 2 << 12 << 2 << 0 << false << 2;
        QTest::newRow("five levels at most, 30 days apart")
            << "1+F 2+F 5+F 12+F 26+F 56+F" << 5 << 86 << 6 << 0 << true << 2;
        QTest::newRow("a miss before due still sends it back to level 0")
            << "1+F 2+F 5+F 6-N" << 0 << 6 << 3 << 1 << false << 1;
    }
    void answersMoveAPointThroughTheLevels()
    {
        QFETCH(QString, answers);
        QFETCH(int, level);
        QFETCH(int, due);
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(bool, learned);
        QFETCH(int, next);
        Progress p;
        QCOMPARE(practice::nextDirection(p), practice::Direction::Find);
        int day = 0;
        for (const QString& a : answers.split(u' ')) {
            day = a.chopped(2).toInt();
            const bool correct = a.at(a.size() - 2) == u'+';
            const auto way = a.endsWith(u'N') ? practice::Direction::Name : practice::Direction::Find;
            p = practice::answered(p, correct, day, 1000 * day, way);
            QCOMPARE(p.result, correct ? practice::Result::Right : practice::Result::Wrong);
            QCOMPARE(p.asked, way);
        }
        QCOMPARE(p.level, level);
        QCOMPARE(p.due, due);
        QCOMPARE(p.right, right);
        QCOMPARE(p.wrong, wrong);
        QCOMPARE(p.last, qint64(1000 * day));
        QCOMPARE(practice::isLearned(p), learned);
        QVERIFY(practice::isDue(p, due));
        QVERIFY(!practice::isDue(p, due - 1));
        QCOMPARE(int(practice::nextDirection(p)), next);
    }

    // Answers on days, and the order of the round that follows on `today`:
    // groups separated by "|", in any order within each.
    void roundOrderAsksMissedThenDueThenAFewNew_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("newPoints");
        QTest::addColumn<QString>("groups");
        QTest::newRow("nothing answered: the first few new ones") << "" << 1 << 10 << 3 << "中府 云门 天府";
        QTest::newRow("the same day: the missed one again, and new ones")
            << "1 中府+ 云门- 天府+" << 1 << 10 << 2 << "云门 | 侠白 尺泽";
        QTest::newRow("the next day: missed, then due, then new")
            << "1 中府+ 云门- 天府+" << 2 << 10 << 4 << "云门 | 中府 天府 | 侠白 尺泽";
        QTest::newRow("points not due are left out")
            << "1 中府+ 云门+ 天府+ 侠白+ 尺泽+; 2 中府+" << 3 << 10 << 4 << "云门 天府 侠白 尺泽";
        QTest::newRow("nothing due, nothing new: an empty round")
            << "1 中府+ 云门+ 天府+ 侠白+ 尺泽+" << 1 << 10 << 4 << "";
        QTest::newRow("a miss in extra practice is due that day")
            << "1 中府+ 云门+ 天府+ 侠白+ 尺泽+; 2 中府+; 3 中府-" << 3 << 10 << 4
            << "中府 | 云门 天府 侠白 尺泽";
        QTest::newRow("at most size, the missed first")
            << "1 中府+ 云门- 天府+" << 2 << 2 << 4 << "云门 | 中府 天府";
        QTest::newRow("size 0") << "1 中府-" << 1 << 0 << 4 << "";
    }
    void roundOrderAsksMissedThenDueThenAFewNew()
    {
        QFETCH(QString, history);
        QFETCH(int, today);
        QFETCH(int, size);
        QFETCH(int, newPoints);
        QFETCH(QString, groups);
        const auto records = replay(history);
        const auto progressOf = [&](const QString& name) {
            const auto it = records.find(name);
            return it == records.end() ? Progress{} : it->second;
        };
        for (quint32 seed = 1; seed <= 5; ++seed) {
            QRandomGenerator random(seed);
            const QStringList order =
                practice::roundOrder(kScope, progressOf, today, size, newPoints, random);
            const QString fault = inGroups(order, groups, size);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    // Extra practice: only what is not due, lowest level first.
    void extraPracticeAsksWhatIsNotDue_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<int>("today");
        QTest::addColumn<QString>("groups");
        QTest::newRow("nothing answered: nothing to add") << "" << 1 << "";
        QTest::newRow("the missed and new ones are not extra") << "1 中府+ 云门- 天府+" << 1 << "中府 天府";
        QTest::newRow("lowest level first") << "1 中府+; 2 中府+; 4 天府+ 云门+" << 4 << "天府 云门 | 中府";
    }
    void extraPracticeAsksWhatIsNotDue()
    {
        QFETCH(QString, history);
        QFETCH(int, today);
        QFETCH(QString, groups);
        const auto records = replay(history);
        const auto progressOf = [&](const QString& name) {
            const auto it = records.find(name);
            return it == records.end() ? Progress{} : it->second;
        };
        QRandomGenerator random(7);
        const QStringList order = practice::extraOrder(kScope, progressOf, today, 10, random);
        const QString fault = inGroups(order, groups, 10);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Due points are not asked in the order of their channel.
    void dueOrderIsRandom()
    {
        const QStringList lung = split("中府 云门 天府 侠白 尺泽 孔最 列缺 经渠 太渊 鱼际 少商");
        Progress due;
        due.level = 1;
        due.due = 5;
        due.right = 1;
        QSet<QString> orders, firsts;
        for (quint32 seed = 1; seed <= 20; ++seed) {
            QRandomGenerator random(seed);
            const QStringList order = practice::roundOrder(
                lung, [&](const QString&) { return due; }, 5, 20, 4, random);
            QCOMPARE(QSet<QString>(order.begin(), order.end()), QSet<QString>(lung.begin(), lung.end()));
            orders.insert(order.join(u' '));
            firsts.insert(order.first());
        }
        QVERIFY(!orders.contains(lung.join(u' ')));
        QVERIFY2(firsts.size() > 3, qPrintable(QStringList(firsts.values()).join(u' ')));
    }

    // A round's order, then each question it asks with the answer given.
    void aRoundBringsAMissBackThreeQuestionsLater_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("questions");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("bestStreak");
        QTest::addColumn<int>("streak");
        QTest::newRow("all right") << split("A B C D E") << "A+ B+ C+ D+ E+" << 5 << 5 << 5;
        QTest::newRow("a miss comes back as the third question after it")
            << split("A B C D E F") << "A- B+ C+ A+ D+ E+ F+" << 6 << 6 << 6;
        QTest::newRow("one question left: the miss comes back last")
            << split("A B C") << "A+ B- C+ B+" << 3 << 2 << 2;
        QTest::newRow("the last question missed: asked again at once")
            << split("A B C") << "A+ B+ C- C+" << 3 << 2 << 1;
        QTest::newRow("twice back at most") << split("A B") << "A- B+ A- A-" << 1 << 1 << 0;
        QTest::newRow("a miss ends the streak") << split("A B C D E") << "A+ B+ C+ D- E+ D+" << 5 << 3 << 2;
        QTest::newRow("nothing to ask") << QStringList{} << "" << 0 << 0 << 0;
    }
    void aRoundBringsAMissBackThreeQuestionsLater()
    {
        QFETCH(QStringList, order);
        QFETCH(QString, questions);
        QFETCH(int, right);
        QFETCH(int, bestStreak);
        QFETCH(int, streak);
        const QStringList asked = questions.split(u' ', Qt::SkipEmptyParts);
        QStringList points;
        for (const QString& q : asked)
            points << q.chopped(1);
        Round round(order);
        QCOMPARE(round.remaining(), int(order.size()));
        for (int i = 0; i < asked.size(); ++i) {
            const bool correct = asked[i].endsWith(u'+');
            QVERIFY(!round.done());
            QCOMPARE(round.current(), points[i]);
            QCOMPARE(round.asked(), i);
            QCOMPARE(round.again(), points.mid(0, i).contains(points[i]));
            // A miss that comes back keeps its place in the count.
            const bool comesBack = !correct && points.mid(i + 1).contains(points[i]);
            const int before = round.remaining();
            round.answer(correct);
            QCOMPARE(round.remaining(), before - (comesBack ? 0 : 1));
        }
        QVERIFY(round.done());
        QCOMPARE(round.remaining(), 0);
        QCOMPARE(round.asked(), int(asked.size()));
        QCOMPARE(round.right(), right);
        QCOMPARE(round.bestStreak(), bestStreak);
        QCOMPARE(round.streak(), streak);
    }

    void progressAndSettingsSurviveARestart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("学习/记录/practice.db"));
        // Names are data: quotes and SQL in one must be stored like any other.
        const QString odd = QStringLiteral("'; DROP TABLE progress; --");
        const QString zhongfu = QStringLiteral("中府"), yunmen = QStringLiteral("云门");
        using practice::Direction;
        using practice::Result;
        int day = 2460000;
        const auto clock = [&day] { return day; };
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        {
            ProgressStore store(path, clock);
            QVERIFY2(store.notice().isEmpty(), qPrintable(store.notice()));
            QVERIFY(!store.inMemory());
            QCOMPARE(store.setting(QStringLiteral("mode")), QString());
            QCOMPARE(store.record(zhongfu, true, Direction::Find).level, 1);
            store.record(yunmen, false, Direction::Name);
            store.record(odd, true, Direction::Find);
            store.setSetting(QStringLiteral("mode"), odd);
            store.setSetting(QStringLiteral("scope"), QStringLiteral("page:0"));
            ++day;
            store.record(zhongfu, true, Direction::Name);
        }
        const qint64 end = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(firstValue(path, "PRAGMA journal_mode"), QStringLiteral("wal"));
        QCOMPARE(firstValue(path, "PRAGMA user_version"), QString::number(ProgressStore::kFormat));

        ProgressStore store(path, clock);
        QVERIFY2(store.notice().isEmpty(), qPrintable(store.notice()));
        const Progress z = store.progress(zhongfu);
        QCOMPARE(z, (Progress{2, 2460001 + 3, 2, 0, z.last, Result::Right, Direction::Name}));
        QVERIFY(z.last >= start && z.last <= end);
        QCOMPARE(store.progress(yunmen),
                 (Progress{0, 2460000, 0, 1, store.progress(yunmen).last, Result::Wrong, Direction::Name}));
        QCOMPARE(store.progress(odd),
                 (Progress{1, 2460001, 1, 0, store.progress(odd).last, Result::Right, Direction::Find}));
        QCOMPARE(store.progress(QStringLiteral("天府")), Progress{});
        const auto all = store.all();
        QCOMPARE(all.size(), size_t(3));
        QCOMPARE(all.at(zhongfu), z);
        QCOMPARE(store.setting(QStringLiteral("mode")), odd);
        QCOMPARE(store.setting(QStringLiteral("scope")), QStringLiteral("page:0"));

        // Resetting forgets the progress, not the choices.
        store.reset();
        QVERIFY(store.all().empty());
        ProgressStore again(path, clock);
        QVERIFY(again.all().empty());
        QCOMPARE(again.setting(QStringLiteral("scope")), QStringLiteral("page:0"));
    }

    // A store of the first format, whose due dates were counted in rounds, is
    // brought up to date in place: each point keeps its counts, goes down one
    // level and is due on the day of its last answer.
    void aFirstFormatStoreIsMigrated()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("practice.db"));
        const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0));
        const QByteArray sql =
            "PRAGMA journal_mode = WAL;"
            "CREATE TABLE progress(name TEXT PRIMARY KEY, box INT NOT NULL, due INT NOT NULL,"
            " \"right\" INT NOT NULL, wrong INT NOT NULL, last INT NOT NULL);"
            "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
            "INSERT INTO meta VALUES('session', '7');"
            "INSERT INTO progress VALUES('中府', 3, 9, 4, 1, " +
            QByteArray::number(noon.toMSecsSinceEpoch()) +
            ");"
            "INSERT INTO progress VALUES('云门', 1, 7, 1, 0, " +
            QByteArray::number(noon.addDays(2).toMSecsSinceEpoch()) +
            ");"
            "PRAGMA user_version = 1;";
        QVERIFY(execOn(path, sql.constData()));
        const int today = int(QDate(2024, 3, 20).toJulianDay());
        {
            ProgressStore store(path, [today] { return today; });
            QVERIFY2(store.notice().isEmpty(), qPrintable(store.notice()));
            QVERIFY(setAside(dir.path()).isEmpty());
            const Progress z = store.progress(QStringLiteral("中府"));
            QCOMPARE(z, (Progress{2, int(QDate(2024, 3, 5).toJulianDay()), 4, 1, noon.toMSecsSinceEpoch()}));
            const Progress y = store.progress(QStringLiteral("云门"));
            QCOMPARE(y, (Progress{0, int(QDate(2024, 3, 7).toJulianDay()), 1, 0,
                                  noon.addDays(2).toMSecsSinceEpoch()}));
            // Both due: the next round asks them.
            QVERIFY(practice::isDue(z, today) && practice::isDue(y, today));
            // And answers go on from there.
            QCOMPARE(store.record(QStringLiteral("中府"), true, practice::Direction::Find).level, 3);
        }
        QCOMPARE(firstValue(path, "PRAGMA user_version"), QString::number(ProgressStore::kFormat));
        QCOMPARE(firstValue(path, "SELECT count(*) FROM meta WHERE key = 'session'"), QStringLiteral("0"));
        ProgressStore again(path, [today] { return today; });
        QVERIFY(again.notice().isEmpty());
        QCOMPARE(again.progress(QStringLiteral("中府")).right, 5);
    }

    void theDefaultPathIsInTheUserDataLocationAndNotMadeUntilOpened()
    {
        QStandardPaths::setTestModeEnabled(true);
        const QString path = ProgressStore::defaultPath();
        QCOMPARE(path, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                           QStringLiteral("/practice.db"));
        QVERIFY(!QFileInfo::exists(path));
    }

    void brokenFilesAreSetAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said"); // in the notice
        QTest::newRow("truncated") << "truncated" << QStringLiteral("已损坏");
        // SQLite reads what is missing of page 1 as blank and finds no tables:
        // the file would pass for an empty one.
        QTest::newRow("cut inside the first page") << "cut" << QStringLiteral("已损坏");
        QTest::newRow("garbage bytes, with a log beside them")
            << "garbage" << QStringLiteral("不是数据库文件");
        QTest::newRow("a newer format") << "newer" << QStringLiteral("由较新版本的程序写成");
        QTest::newRow("another program's database") << "foreign" << QStringLiteral("不是本程序的练习记录");
        // Its index wants an ordering of its own, which the engine refuses to check.
        QTest::newRow("another program's database with an ordering of its own")
            << "foreign-collation" << QStringLiteral("不是本程序的练习记录");
        // The first format is brought up to date only when it has its tables.
        QTest::newRow("the first format's number on another database")
            << "foreign-1" << QStringLiteral("不是本程序的练习记录");
    }
    void brokenFilesAreSetAside()
    {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("practice.db"));
        {
            ProgressStore store(path);
            for (int i = 0; i < 20; ++i)
                store.record(QStringLiteral("穴位%1").arg(i), i % 2 == 0, practice::Direction::Find);
        }
        const QByteArray log = "a log that must not be replayed into the fresh file";
        if (damage == u"truncated") {
            QFile f(path);
            QVERIFY(f.resize(f.size() / 2));
        } else if (damage == u"cut") {
            QFile f(path);
            QVERIFY(f.resize(1000));
        } else if (damage == u"garbage") {
            QByteArray bytes(8192, '\0');
            QRandomGenerator noise(20240611);
            for (char& c : bytes)
                c = char(noise.bounded(256));
            QVERIFY(write(path, bytes));
        } else if (damage == u"newer") {
            QVERIFY(execOn(path, "PRAGMA user_version = 99"));
        } else if (damage == u"foreign-collation") {
            QVERIFY(QFile::remove(path));
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            sqlite3_create_collation(db, "OWN", SQLITE_UTF8, nullptr,
                                     [](void*, int a, const void* x, int b, const void* y) {
                                         const int c = std::memcmp(x, y, size_t(std::min(a, b)));
                                         return c != 0 ? c : a - b;
                                     });
            QCOMPARE(
                sqlite3_exec(db,
                             "CREATE TABLE names(name TEXT); CREATE INDEX byName ON names(name COLLATE OWN);"
                             "INSERT INTO names VALUES('合谷')",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        } else {
            QVERIFY(QFile::remove(path));
            QVERIFY(execOn(path, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine')"));
            if (damage == u"foreign-1") QVERIFY(execOn(path, "PRAGMA user_version = 1"));
        }
        // The checks the other tests rely on do fail on such files.
        if (damage == u"truncated" || damage == u"garbage")
            QVERIFY(firstValue(path, "PRAGMA integrity_check") != u"ok");
        if (damage == u"newer") QCOMPARE(firstValue(path, "PRAGMA user_version"), QStringLiteral("99"));
        // After the check: a connection that closes normally deletes a log it cannot use.
        if (damage == u"garbage") QVERIFY(write(path + QStringLiteral("-wal"), log));
        const QByteArray damaged = contents(path);

        {
            ProgressStore store(path);
            QVERIFY(!store.inMemory());
            const QStringList aside = setAside(dir.path());
            QCOMPARE(aside.size(), 1);
            QVERIFY2(QRegularExpression(QStringLiteral("^practice\\.db\\.broken-\\d{8}-\\d{6}$"))
                         .match(aside[0])
                         .hasMatch(),
                     qPrintable(aside[0]));
            const QString notice = store.notice();
            QVERIFY2(notice.startsWith(QStringLiteral("练习记录文件") + said) &&
                         notice.contains(QStringLiteral("已改名保存为 ") +
                                         QDir::toNativeSeparators(dir.filePath(aside[0]))) &&
                         notice.endsWith(QStringLiteral("练习将从头开始。")),
                     qPrintable(notice));
            // Kept as it was, beside its log.
            QCOMPARE(contents(dir.filePath(aside[0])), damaged);
            if (damage == u"garbage")
                QCOMPARE(contents(dir.filePath(aside[0] + QStringLiteral("-wal"))), log);
            // Practice starts afresh.
            QVERIFY(store.all().empty());
            store.record(QStringLiteral("中府"), true, practice::Direction::Find);
        }
        // Said once: the fresh file opens quietly, and nothing more is set aside.
        ProgressStore again(path);
        QVERIFY2(again.notice().isEmpty(), qPrintable(again.notice()));
        QCOMPARE(again.progress(QStringLiteral("中府")).right, 1);
        QCOMPARE(setAside(dir.path()).size(), 1);
    }

    void anUnwritableLocationKeepsProgressInMemory_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a file where a folder should be") << "file";
        QTest::newRow("a folder where the file should be") << "folder";
        QTest::newRow("a read-only folder") << "read-only";
    }
    void anUnwritableLocationKeepsProgressInMemory()
    {
        QFETCH(QString, where);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = dir.filePath(QStringLiteral("practice.db"));
        const QByteArray text = "not a folder";
        if (where == u"file") {
            QVERIFY(write(dir.filePath(QStringLiteral("记录")), text));
            path = dir.filePath(QStringLiteral("记录/practice.db"));
        } else if (where == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            if (::geteuid() == 0) QSKIP("root writes into a read-only folder all the same");
            const QString folder = dir.filePath(QStringLiteral("只读"));
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
            path = folder + QStringLiteral("/practice.db");
        }
        {
            ProgressStore store(path);
            QVERIFY(store.inMemory());
            const QString notice = store.notice();
            QVERIFY2(notice.startsWith(QStringLiteral("无法写入练习记录（")) &&
                         notice.endsWith(QStringLiteral("），本次练习的进度只保存在内存中。")),
                     qPrintable(notice));
            // Practice goes on.
            store.record(QStringLiteral("中府"), false, practice::Direction::Find);
            QCOMPARE(store.progress(QStringLiteral("中府")).wrong, 1);
            QCOMPARE(store.all().size(), size_t(1));
        }
        // And nothing was written there.
        if (where == u"file") QCOMPARE(contents(dir.filePath(QStringLiteral("记录"))), text);
        if (where == u"folder") QVERIFY(QDir(path).isEmpty());
        if (where == u"read-only") {
            QVERIFY(!QFileInfo::exists(path));
            QCOMPARE(::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 0755), 0);
        }
    }

    // A record read from a file may hold any 64-bit number: counts and days
    // stay within an int and move on without overflow, and a distance to a
    // centre at the corner of the int range is a plain distance.
    void extremeRecordsStayInRange_data()
    {
        QTest::addColumn<qint64>("stored"); // right, wrong and due as the file holds them
        QTest::addColumn<bool>("correct");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        constexpr int top = std::numeric_limits<int>::max();
        QTest::newRow("counts at the top of int, right") << qint64(top) << true << top << top;
        QTest::newRow("counts at the top of int, wrong") << qint64(top) << false << top << top;
        QTest::newRow("counts past int, right") << (qint64(1) << 40) << true << top << top;
        QTest::newRow("counts below zero, wrong") << -(qint64(1) << 40) << false << 0 << 1;
    }
    void extremeRecordsStayInRange()
    {
        QFETCH(qint64, stored);
        QFETCH(bool, correct);
        QFETCH(int, right);
        QFETCH(int, wrong);
        constexpr int kToday = 2460000;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("practice.db"));
        {
            ProgressStore store(path, [] { return kToday; });
            store.record(QStringLiteral("中府"), true, practice::Direction::Find);
        }
        const QByteArray sql =
            QStringLiteral("UPDATE progress SET \"right\" = %1, wrong = %1, due = %1").arg(stored).toUtf8();
        QVERIFY(execOn(path, sql.constData()));
        ProgressStore store(path, [] { return kToday; });
        const Progress after = store.record(QStringLiteral("中府"), correct, practice::Direction::Find);
        QCOMPARE(after.right, right);
        QCOMPARE(after.wrong, wrong);
        QVERIFY(after.due >= kToday);
        const practice::Located l =
            practice::locate({QPoint(std::numeric_limits<int>::min(), std::numeric_limits<int>::min())},
                             QPoint(100, 100), 15.0);
        QVERIFY(l.pixels > 3e9 && std::isfinite(l.pixels));
        QVERIFY(!l.right);
    }

    // A disk that fills is named as such, when the file is made or at an answer.
    void aFullDiskIsNamed_data()
    {
        QTest::addColumn<QString>("size"); // of the file system
        QTest::newRow("full when the file is made") << "24k";
        QTest::newRow("full at an answer") << "200k";
    }
    void aFullDiskIsNamed()
    {
        QFETCH(QString, size);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=") + size, QStringLiteral("tmpfs"), dir.path()}) != 0)
            QSKIP("no small file system can be mounted here");
        QString said;
        {
            ProgressStore store(dir.filePath(QStringLiteral("practice.db")));
            said = store.notice();
            try {
                for (int i = 0; i < 5000 && !store.inMemory(); ++i)
                    store.record(QStringLiteral("穴位%1").arg(i), true, practice::Direction::Find);
            } catch (const platform::Error& e) {
                said = e.message();
            }
        }
        QProcess::execute(QStringLiteral("umount"), {dir.path()});
        QVERIFY2(said.contains(QStringLiteral("磁盘已满")), qPrintable(said));
    }

    void aFailedWriteRaisesAndChangesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("practice.db"));
        const QString zhongfu = QStringLiteral("中府");
        ProgressStore store(path);
        store.record(zhongfu, true, practice::Direction::Find);
        const Progress before = store.progress(zhongfu);

        // Another connection holds the write lock for longer than the store waits.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QString message;
        try {
            store.record(zhongfu, true, practice::Direction::Find);
        } catch (const platform::Error& e) {
            message = e.message();
        }
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(message, QStringLiteral("无法保存练习记录：文件正被其他程序占用"));
        QCOMPARE(store.progress(zhongfu), before);

        store.record(zhongfu, true, practice::Direction::Find);
        QCOMPARE(store.progress(zhongfu).right, before.right + 1);
    }

    // A writer killed at a random moment loses no answer it had committed, and
    // leaves a sound file that opens as a store.
    void aKilledWriterLosesNoCommittedAnswer()
    {
        const QString writer = QStringLiteral(MZ_BIN_DIR "/practice-writer");
        QVERIFY2(QFileInfo(writer).isExecutable(), qPrintable(writer));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("practice.db"));

        constexpr int kRuns = 25;
        qint64 stored = 0, reported = 0, lost = 0, unreported = 0;
        int failedOpens = 0, runsWithAnswers = 0;
        QStringList problems;
        for (int run = 1; run <= kRuns; ++run) {
            QProcess process;
            process.start(writer, {path});
            QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
            // Every other run is killed only once it has answered, however
            // slowly it starts (a loaded machine, a sanitizer build); the others
            // at any moment from the start, opening and making the file included.
            if (run % 2 == 1) process.waitForReadyRead(30000);
            QTest::qWait(int(QRandomGenerator::global()->bounded(30, 301)));
            process.kill();
            QVERIFY(process.waitForFinished(5000));
            QVERIFY2(process.exitStatus() == QProcess::CrashExit, process.readAllStandardError().constData());

            // The last whole line is the count of answers committed.
            const QByteArray out = process.readAllStandardOutput();
            qint64 printed = 0;
            if (const qsizetype end = out.lastIndexOf('\n'); end >= 0) {
                const qsizetype begin = out.lastIndexOf('\n', end - 1) + 1;
                printed = out.mid(begin, end - begin).toLongLong();
            }
            reported += printed;
            if (printed > 0) ++runsWithAnswers;
            if (!QFileInfo::exists(path) && printed == 0) continue; // killed before it made the file

            const QString integrity = firstValue(path, "PRAGMA integrity_check");
            QString counted = firstValue(path, "SELECT coalesce(sum(\"right\" + wrong), 0) FROM progress");
            // Killed before its first commit, the file has no tables yet.
            if (counted == u"error: no such table: progress" && stored == 0 && printed == 0)
                counted = QStringLiteral("0");
            bool isNumber = false;
            const qint64 now = counted.toLongLong(&isNumber);
            const ProgressStore store(path);
            if (integrity != u"ok" || !isNumber || !store.notice().isEmpty() || store.inMemory() ||
                !setAside(dir.path()).isEmpty()) {
                ++failedOpens;
                problems
                    << QStringLiteral("run %1: %2; %3; %4").arg(run).arg(integrity, counted, store.notice());
                break;
            }
            if (answersIn(store.all()) != now)
                problems << QStringLiteral("run %1: the store reads %2 answers, the file %3")
                                .arg(run)
                                .arg(answersIn(store.all()))
                                .arg(now);
            // The answer being written when the writer died may or may not have been kept.
            const qint64 added = now - stored;
            if (added < printed) lost += printed - added;
            if (added > printed + 1)
                problems << QStringLiteral("run %1: %2 answers kept, %3 reported")
                                .arg(run)
                                .arg(added)
                                .arg(printed);
            if (added > printed) unreported += added - printed;
            stored = now;
        }
        qInfo("%d runs (%d killed while answering), %lld answers reported, %lld kept in the file, "
              "%lld lost, %lld kept but not yet reported, %d files failed to open",
              kRuns, runsWithAnswers, reported, stored, lost, unreported, failedOpens);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QCOMPARE(failedOpens, 0);
        QCOMPARE(lost, qint64(0));
        // Otherwise nothing was tested.
        QVERIFY(runsWithAnswers > kRuns / 3);
    }
};

QTEST_GUILESS_MAIN(TestPractice)
#include "tst_practice.moc"
