#include "platform/error.h"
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

#include <map>

using practice::Progress;
using practice::ProgressStore;
using practice::Round;

namespace practice {
// How QCOMPARE shows a record that differs.
char* toString(const Progress& p)
{
    return qstrdup(QByteArray("box ") + QByteArray::number(p.box) + " due " + QByteArray::number(p.due) +
                   " right " + QByteArray::number(p.right) + " wrong " + QByteArray::number(p.wrong) +
                   " last " + QByteArray::number(p.last));
}
} // namespace practice

namespace {

QStringList split(const char* s)
{
    return QString::fromUtf8(s).split(u' ', Qt::SkipEmptyParts);
}

// The first five lung points, in standard order.
const QStringList kScope = split("中府 云门 天府 侠白 尺泽");

// Replays answers session by session: "1 中府+ 云门-; 2 中府+" is session 1
// with 中府 right and 云门 wrong, then session 2 with 中府 right.
std::map<QString, Progress> replay(const QString& history)
{
    std::map<QString, Progress> records;
    for (const QString& session : history.split(u';', Qt::SkipEmptyParts)) {
        QStringList words = session.split(u' ', Qt::SkipEmptyParts);
        const int number = words.takeFirst().toInt();
        for (const QString& answer : words) {
            Progress& p = records[answer.chopped(1)];
            p = practice::answered(p, answer.endsWith(u'+'), number, number * 1000);
        }
    }
    return records;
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
    // Answers over sessions, and the record that follows.
    void answersMoveAPointThroughTheBoxes_data()
    {
        QTest::addColumn<QString>("answers"); // session and sign, one answer each
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("due");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<bool>("learned");
        QTest::newRow("one right answer") << "1+" << 1 << 2 << 1 << 0 << false;
        QTest::newRow("up one box each time, due later each time") << "1+ 2+ 4+" << 3 << 8 << 3 << 0 << true;
        QTest::newRow("five boxes at most") << "1+ 2+ 4+ 8+ 16+ 32+" << 5 << 48 << 6 << 0 << true;
        QTest::newRow("a miss goes back to box 1, due at once") << "1+ 2+ 4+ 8-" << 1 << 8 << 3 << 1 << false;
        QTest::newRow("a new point missed") << "3-" << 1 << 3 << 0 << 1 << false;
        QTest::newRow("after a miss it climbs again") << "1+ 2+ 4- 4+" << 2 << 6 << 3 << 1 << false;
    }
    void answersMoveAPointThroughTheBoxes()
    {
        QFETCH(QString, answers);
        QFETCH(int, box);
        QFETCH(int, due);
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(bool, learned);
        Progress p;
        int session = 0;
        for (const QString& a : answers.split(u' ')) {
            session = a.chopped(1).toInt();
            p = practice::answered(p, a.endsWith(u'+'), session, 1000 * session);
        }
        QCOMPARE(p.box, box);
        QCOMPARE(p.due, due);
        QCOMPARE(p.right, right);
        QCOMPARE(p.wrong, wrong);
        QCOMPARE(p.last, qint64(1000 * session));
        QCOMPARE(practice::isLearned(p), learned);
    }

    // Answers over sessions, and the order of the round that follows.
    void roundOrderPutsDueThenNewThenTheRest_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<int>("session");
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("nothing answered: scope order") << "" << 1 << 10 << kScope;
        QTest::newRow("a missed point comes back first, new ones after the due ones")
            << "1 中府+ 云门- 天府+" << 2 << 10 << split("云门 中府 天府 侠白 尺泽");
        QTest::newRow("known ones later, once due only after the new ones")
            << "1 中府+ 云门- 天府+; 2 云门+ 中府+ 天府-" << 3 << 10 << split("天府 侠白 尺泽 中府 云门");
        QTest::newRow("among the due, the lower box first although due later")
            << "1 中府+; 2 中府+; 5 云门-" << 6 << 3 << split("云门 中府 天府");
        QTest::newRow("the rest, earliest due first")
            << "1 中府+; 2 中府+; 3 中府+ 云门+" << 3 << 10 << split("天府 侠白 尺泽 云门 中府");
        QTest::newRow("at most size") << "1 中府+ 云门- 天府+" << 2 << 2 << split("云门 中府");
        QTest::newRow("size 0") << "1 中府-" << 1 << 0 << QStringList{};
    }
    void roundOrderPutsDueThenNewThenTheRest()
    {
        QFETCH(QString, history);
        QFETCH(int, session);
        QFETCH(int, size);
        QFETCH(QStringList, order);
        const auto records = replay(history);
        const auto progressOf = [&](const QString& name) {
            const auto it = records.find(name);
            return it == records.end() ? Progress{} : it->second;
        };
        QCOMPARE(practice::roundOrder(kScope, progressOf, session, size), order);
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

    void progressSurvivesARestart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("学习/记录/practice.db"));
        // Names are data: quotes and SQL in one must be stored like any other.
        const QString odd = QStringLiteral("'; DROP TABLE progress; --");
        const QString zhongfu = QStringLiteral("中府"), yunmen = QStringLiteral("云门");
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        {
            ProgressStore store(path);
            QVERIFY2(store.notice().isEmpty(), qPrintable(store.notice()));
            QVERIFY(!store.inMemory());
            QCOMPARE(store.session(), 0);
            QCOMPARE(store.startSession(), 1);
            store.record(zhongfu, true);
            store.record(yunmen, false);
            store.record(odd, true);
            QCOMPARE(store.startSession(), 2);
            store.record(zhongfu, true);
        }
        const qint64 end = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(firstValue(path, "PRAGMA journal_mode"), QStringLiteral("wal"));
        QCOMPARE(firstValue(path, "PRAGMA user_version"), QString::number(ProgressStore::kFormat));

        ProgressStore store(path);
        QVERIFY2(store.notice().isEmpty(), qPrintable(store.notice()));
        QCOMPARE(store.session(), 2);
        const Progress z = store.progress(zhongfu);
        QCOMPARE(z, (Progress{2, 4, 2, 0, z.last}));
        QVERIFY(z.last >= start && z.last <= end);
        QCOMPARE(store.progress(yunmen), (Progress{1, 1, 0, 1, store.progress(yunmen).last}));
        QCOMPARE(store.progress(odd), (Progress{1, 2, 1, 0, store.progress(odd).last}));
        QCOMPARE(store.progress(QStringLiteral("天府")), Progress{});
        const auto all = store.all();
        QCOMPARE(all.size(), size_t(3));
        QCOMPARE(all.at(zhongfu), z);

        store.reset();
        QCOMPARE(store.session(), 0);
        QVERIFY(store.all().empty());
        ProgressStore again(path);
        QCOMPARE(again.session(), 0);
        QVERIFY(again.all().empty());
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
            store.startSession();
            for (int i = 0; i < 20; ++i)
                store.record(QStringLiteral("穴位%1").arg(i), i % 2 == 0);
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
        } else {
            QVERIFY(QFile::remove(path));
            QVERIFY(execOn(path, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine')"));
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
            QCOMPARE(store.session(), 0);
            QVERIFY(store.all().empty());
            QCOMPARE(store.startSession(), 1);
            store.record(QStringLiteral("中府"), true);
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
            QCOMPARE(store.startSession(), 1);
            store.record(QStringLiteral("中府"), false);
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

    void aFailedWriteRaisesAndChangesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("practice.db"));
        const QString zhongfu = QStringLiteral("中府");
        ProgressStore store(path);
        store.startSession();
        store.record(zhongfu, true);
        const Progress before = store.progress(zhongfu);

        // Another connection holds the write lock for longer than the store waits.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QString message;
        try {
            store.record(zhongfu, true);
        } catch (const platform::Error& e) {
            message = e.message();
        }
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(message, QStringLiteral("无法保存练习记录：文件正被其他程序占用"));
        QCOMPARE(store.progress(zhongfu), before);

        store.record(zhongfu, true);
        QCOMPARE(store.progress(zhongfu).box, before.box + 1);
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
