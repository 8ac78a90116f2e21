#include "progressstore.h"

#include "platform/datafile.h"
#include "platform/error.h"
#include "platform/output.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

namespace practice {

namespace {

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

// Another copy of the program may hold the file for the length of one answer;
// a second is far longer than that and still short for someone waiting.
constexpr int kBusyMs = 1000;

// A failure of the engine: its primary result code, and the reason in the
// learner's words.
struct SqlFailure {
    int code;
    QString reason;
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString reasonOf(sqlite3* db, int rc)
{
    // A failed read or write of the disk: the system's own reason, when it
    // names one (a full disk, a file too large, no permission).
    if ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_CANTOPEN)
        if (const int error = db ? sqlite3_system_errno(db) : 0; error == ENOSPC || error == EDQUOT ||
                                                                 error == EFBIG || error == EACCES ||
                                                                 error == EPERM || error == EROFS)
            return platform::writeFailure(error);
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return platform::writeFailure(ENOSPC);
    case SQLITE_READONLY:
        return QStringLiteral("文件是只读的");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开或建立文件");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有写入权限");
    case SQLITE_IOERR:
        return QStringLiteral("读写文件出错");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("文件正被其他程序占用");
    case SQLITE_CORRUPT:
        return QStringLiteral("文件已损坏");
    case SQLITE_NOTADB:
        return QStringLiteral("不是数据库文件");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    default:
        return QStringLiteral("数据库引擎出错（%1）")
            .arg(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::number(rc));
    }
}

[[noreturn]] void fail(sqlite3* db, int rc)
{
    throw SqlFailure{rc & 0xff, reasonOf(db, rc)};
}

void exec(sqlite3* db, const char* sql)
{
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) fail(db, rc);
}

// One prepared statement; every value from outside goes in through bind().
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        if (const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); rc != SQLITE_OK) fail(db, rc);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        check(sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int i, qint64 value)
    {
        check(sqlite3_bind_int64(stmt_, i, value));
        return *this;
    }
    // True while there is a row to read.
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail(db_, rc);
        return false;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString text(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column)) : QString();
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK) fail(db_, rc);
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE takes the write lock at once, so a transaction never fails
// half-way because another copy of the program wrote first; rolled back unless
// committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (!committed_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit()
    {
        exec(db_, "COMMIT");
        committed_ = true;
    }

private:
    sqlite3* db_;
    bool committed_ = false;
};

qint64 queryInteger(sqlite3* db, const char* sql)
{
    Statement s(db, sql);
    return s.step() ? s.integer(0) : 0;
}

QString queryText(sqlite3* db, const char* sql)
{
    Statement s(db, sql);
    return s.step() ? s.text(0) : QString();
}

// The table of format 2: a level 0 to 5, the day it is due (a Julian day number
// of the local calendar), the counts, the time of the last answer, its result
// and the way the point was asked.
constexpr const char* kProgressTable =
    "CREATE TABLE progress(name TEXT PRIMARY KEY, level INT NOT NULL, due INT NOT NULL,"
    " \"right\" INT NOT NULL, wrong INT NOT NULL, last INT NOT NULL, result INT NOT NULL,"
    " asked INT NOT NULL);";
constexpr const char* kProgressColumns = "level, due, \"right\", wrong, last, result, asked";

void createSchema(sqlite3* db)
{
    static_assert(ProgressStore::kFormat == 2, "the schema below is format 2");
    Transaction t(db);
    exec(db, kProgressTable);
    exec(db, "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
             "PRAGMA user_version = 2;");
    t.commit();
}

int dayOf(qint64 ms)
{
    return int(QDateTime::fromMSecsSinceEpoch(ms).date().toJulianDay());
}

// Format 1 counted due dates in rounds and moved points up on any right answer,
// due or not, so its boxes overstate what was learned. Each point keeps its
// counts and the time of its last answer, goes down one level (box 1, which a
// first miss and a first right answer both gave, becomes level 0) and is due on
// the day of its last answer, so that the next rounds ask it first. The round
// counter goes. All in one transaction: a failure leaves the file as it was.
void migrateFromFormat1(sqlite3* db, int today)
{
    struct Row {
        QString name;
        qint64 box, right, wrong, last;
    };
    Transaction t(db);
    // Another copy of the program may have brought it up to date first.
    if (queryInteger(db, "PRAGMA user_version") != 1) return;
    std::vector<Row> rows;
    {
        Statement s(db, "SELECT name, box, \"right\", wrong, last FROM progress");
        while (s.step())
            rows.push_back({s.text(0), s.integer(1), s.integer(2), s.integer(3), s.integer(4)});
    }
    exec(db, "DROP TABLE progress;");
    exec(db, kProgressTable);
    for (const Row& r : rows) {
        const int level = int(std::clamp<qint64>(r.box - 1, 0, kLevels));
        Statement(db, "INSERT INTO progress(name, level, due, \"right\", wrong, last, result, asked)"
                      " VALUES(?1, ?2, ?3, ?4, ?5, ?6, 0, 0)")
            .bind(1, r.name)
            .bind(2, qint64(level))
            .bind(3, qint64(r.last > 0 ? std::min(dayOf(r.last), today) : today))
            .bind(4, r.right)
            .bind(5, r.wrong)
            .bind(6, r.last)
            .step();
    }
    exec(db, "DELETE FROM meta WHERE key = 'session';"
             "PRAGMA user_version = 2;");
    t.commit();
}

// A 64-bit value of the file within an int, and a count within 0 and the int's top.
int clampedInt(qint64 value, qint64 least = std::numeric_limits<int>::min())
{
    return int(std::clamp<qint64>(value, least, std::numeric_limits<int>::max()));
}

Progress progressAt(const Statement& s, int first)
{
    Progress p;
    p.level = clampedInt(s.integer(first));
    p.due = clampedInt(s.integer(first + 1));
    p.right = clampedInt(s.integer(first + 2), 0);
    p.wrong = clampedInt(s.integer(first + 3), 0);
    p.last = s.integer(first + 4);
    const qint64 result = s.integer(first + 5), asked = s.integer(first + 6);
    p.result = result == 1 ? Result::Right : result == 2 ? Result::Wrong : Result::None;
    p.asked = asked == 1 ? Direction::Find : asked == 2 ? Direction::Name : Direction::None;
    return p;
}

// Why a file cannot be used as it is.
enum class Damage { Corrupt, NotADatabase, Newer, Foreign };
struct Broken {
    Damage damage;
};
struct Unwritable {
    QString reason;
};

QString describe(Damage d)
{
    switch (d) {
    case Damage::Corrupt:
        return QStringLiteral("已损坏");
    case Damage::NotADatabase:
        return QStringLiteral("不是数据库文件");
    case Damage::Newer:
        return QStringLiteral("由较新版本的程序写成，本版本无法读取");
    case Damage::Foreign:
        return QStringLiteral("不是本程序的练习记录");
    }
    return {};
}

struct Opened {
    Db db;
};

// Whether a database file is shorter than its header says, or ends inside a
// page: SQLite would read the missing part as blank and take a cut file for a
// sound one with less in it.
bool cutShort(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false; // missing: made afresh; unreadable: sqlite says why
    const QByteArray h = f.read(100);
    const qint64 size = f.size();
    if (size == 0) return false;
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return false; // not ours to judge here
    auto be = [&h](int at, int bytes) {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | quint8(h[at + i]);
        return v;
    };
    const quint64 pageSize = be(16, 2) == 1 ? 65536 : be(16, 2);
    if (pageSize < 512) return true;
    if (quint64(size) % pageSize != 0) return true;
    // With a log beside it the file may lag behind its header (a checkpoint cut
    // off after page 1): the log holds the rest.
    if (QFileInfo(file + QStringLiteral("-wal")).size() > 0) return false;
    // The page count is valid when the change counter matches its copy.
    const quint64 pages = be(28, 4);
    return be(24, 4) == be(92, 4) && pages > 0 && quint64(size) < pages * pageSize;
}

// Opens the file as a store; raises Broken for a file to set aside, Unwritable
// for a location that cannot hold one.
Opened openOnDisk(const QString& path, int today)
{
    if (path.isEmpty()) throw Unwritable{QStringLiteral("没有给出文件路径")};
    // An absolute path, so that a name such as ":memory:" is a file like any other.
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) throw Unwritable{QStringLiteral("无法建立文件夹 %1").arg(native(folder))};
    if (platform::fileKind(file) == platform::FileKind::NotRegular)
        throw Unwritable{QStringLiteral("%1 不是普通文件").arg(native(file))};

    if (cutShort(file)) throw Broken{Damage::Corrupt};

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Opened opened{Db(raw)};
    try {
        if (rc != SQLITE_OK) fail(raw, rc);
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, kBusyMs);
        // Until the file is known to be sound, closing must not copy the log into
        // it: a file set aside keeps its log beside it as it was.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        const qint64 version = queryInteger(raw, "PRAGMA user_version");
        if (version > ProgressStore::kFormat) throw Broken{Damage::Newer};
        if (queryText(raw, "PRAGMA quick_check") != u"ok") throw Broken{Damage::Corrupt};
        // A database with tables but no format of ours belongs to something else: never write into it.
        if (version == 0 && queryInteger(raw, "SELECT count(*) FROM sqlite_master") > 0)
            throw Broken{Damage::Foreign};
        // Nor into one that claims the first format without its tables: looked
        // at before the log is switched on, which rewrites the file's header.
        if (version == 1) {
            try {
                Statement probeProgress(raw, "SELECT name, box, \"right\", wrong, last FROM progress");
                Statement probeMeta(raw, "SELECT key, value FROM meta");
            } catch (const SqlFailure& f) {
                if (f.code == SQLITE_ERROR) throw Broken{Damage::Foreign};
                throw;
            }
        }

        // The log makes every commit atomic: a killed program leaves either the
        // whole answer or none of it. FULL syncs the log at each commit, so an
        // answer that record() has returned from also outlives a power cut; an
        // answer takes a learner seconds, the sync a few milliseconds.
        if (queryText(raw, "PRAGMA journal_mode = WAL") != u"wal")
            throw Unwritable{QStringLiteral("%1 无法使用预写日志").arg(native(file))};
        exec(raw, "PRAGMA synchronous = FULL");
        if (version == 0) createSchema(raw);
        try {
            if (version == 1) migrateFromFormat1(raw, today);
            Statement probeProgress(raw, "SELECT name, level, due, \"right\", wrong, last, result, asked"
                                         " FROM progress");
            Statement probeMeta(raw, "SELECT key, value FROM meta");
        } catch (const SqlFailure& f) {
            if (f.code == SQLITE_ERROR) throw Broken{Damage::Foreign}; // no such table or column
            throw;
        }
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    } catch (const SqlFailure& f) {
        if (f.code == SQLITE_CORRUPT) throw Broken{Damage::Corrupt};
        if (f.code == SQLITE_NOTADB) throw Broken{Damage::NotADatabase};
        // The file itself unusable, whatever the engine's words (another
        // program's database wants a collation or module of its own): set
        // aside. The place or the disk (full, read-only, busy): kept in memory.
        if (f.code == SQLITE_ERROR || f.code == SQLITE_SCHEMA || f.code == SQLITE_MISMATCH ||
            f.code == SQLITE_RANGE || f.code == SQLITE_FORMAT || f.code == SQLITE_TOOBIG ||
            f.code == SQLITE_CONSTRAINT)
            throw Broken{Damage::Foreign};
        throw Unwritable{QStringLiteral("%1：%2").arg(native(file), f.reason)};
    }
    return opened;
}

// Renames the file and its log aside; returns the new name of the file.
QString setAside(const QString& path, Damage damage)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString stem = file + QStringLiteral(".broken-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal")); ++n)
        aside = stem + u'-' + QString::number(n);
    auto cannot = [&](const QString& from) {
        return Unwritable{
            QStringLiteral("练习记录文件%1，且无法改名：%2").arg(describe(damage), native(from))};
    };
    if (!QFile::rename(file, aside)) throw cannot(file);
    // A log left behind would be replayed into the fresh file.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFileInfo::exists(file + suffix) && !QFile::rename(file + suffix, aside + suffix))
            throw cannot(file + suffix);
    return aside;
}

Db openInMemory()
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open(":memory:", &raw);
    Db db(raw);
    try {
        if (rc != SQLITE_OK) fail(raw, rc);
        sqlite3_extended_result_codes(raw, 1);
        createSchema(raw);
    } catch (const SqlFailure& f) {
        throw platform::Error(QStringLiteral("无法建立练习记录：%1").arg(f.reason));
    }
    return db;
}

platform::Error writeError(const SqlFailure& f)
{
    return platform::Error(QStringLiteral("无法保存练习记录：%1").arg(f.reason));
}

platform::Error readError(const SqlFailure& f)
{
    return platform::Error(QStringLiteral("无法读取练习记录：%1").arg(f.reason));
}

} // namespace

void ProgressStore::Close::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

ProgressStore::ProgressStore(const QString& path, std::function<int()> today) : today_(std::move(today))
{
    if (!today_) today_ = [] { return int(QDate::currentDate().toJulianDay()); };
    QString unwritable;
    try {
        Opened opened = openOnDisk(path, today_());
        db_.reset(opened.db.release());
    } catch (const Broken& broken) {
        try {
            const QString aside = setAside(path, broken.damage);
            notice_ = QStringLiteral("练习记录文件%1，已改名保存为 %2，练习将从头开始。")
                          .arg(describe(broken.damage), native(aside));
            Opened opened = openOnDisk(path, today_());
            db_.reset(opened.db.release());
        } catch (const Broken& again) {
            unwritable = QStringLiteral("新建的练习记录文件%1").arg(describe(again.damage));
        } catch (const Unwritable& u) {
            unwritable = u.reason;
        }
    } catch (const Unwritable& u) {
        unwritable = u.reason;
    }
    if (!db_) {
        inMemory_ = true;
        const QString said =
            QStringLiteral("无法写入练习记录（%1），本次练习的进度只保存在内存中。").arg(unwritable);
        notice_ = notice_.isEmpty() ? said : notice_ + u'\n' + said;
        db_.reset(openInMemory().release());
    }
}

ProgressStore::~ProgressStore() = default;

QString ProgressStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/practice.db");
}

Progress ProgressStore::progress(const QString& name) const
{
    try {
        Statement s(db_.get(), "SELECT level, due, \"right\", wrong, last, result, asked FROM progress"
                               " WHERE name = ?1");
        s.bind(1, name);
        return s.step() ? progressAt(s, 0) : Progress{};
    } catch (const SqlFailure& f) {
        throw readError(f);
    }
}

std::map<QString, Progress> ProgressStore::all() const
{
    try {
        std::map<QString, Progress> out;
        Statement s(db_.get(),
                    "SELECT level, due, \"right\", wrong, last, result, asked, name FROM progress");
        while (s.step())
            out.emplace(s.text(7), progressAt(s, 0));
        return out;
    } catch (const SqlFailure& f) {
        throw readError(f);
    }
}

Progress ProgressStore::record(const QString& name, bool correct, Direction way)
{
    try {
        Transaction t(db_.get());
        Progress before;
        {
            Statement read(db_.get(), "SELECT level, due, \"right\", wrong, last, result, asked FROM progress"
                                      " WHERE name = ?1");
            read.bind(1, name);
            if (read.step()) before = progressAt(read, 0);
        }
        const Progress after = answered(before, correct, today_(), QDateTime::currentMSecsSinceEpoch(), way);
        Statement(db_.get(),
                  "INSERT OR REPLACE INTO progress(name, level, due, \"right\", wrong, last, result, asked)"
                  " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
            .bind(1, name)
            .bind(2, after.level)
            .bind(3, after.due)
            .bind(4, after.right)
            .bind(5, after.wrong)
            .bind(6, after.last)
            .bind(7, qint64(after.result))
            .bind(8, qint64(after.asked))
            .step();
        t.commit();
        return after;
    } catch (const SqlFailure& f) {
        throw writeError(f);
    }
}

void ProgressStore::reset()
{
    try {
        Transaction t(db_.get());
        exec(db_.get(), "DELETE FROM progress;");
        t.commit();
    } catch (const SqlFailure& f) {
        throw writeError(f);
    }
}

QString ProgressStore::setting(const QString& key) const
{
    try {
        Statement s(db_.get(), "SELECT value FROM meta WHERE key = ?1");
        s.bind(1, QStringLiteral("setting.") + key);
        return s.step() ? s.text(0) : QString();
    } catch (const SqlFailure& f) {
        throw readError(f);
    }
}

void ProgressStore::setSetting(const QString& key, const QString& value)
{
    try {
        Transaction t(db_.get());
        Statement(db_.get(), "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)")
            .bind(1, QStringLiteral("setting.") + key)
            .bind(2, value)
            .step();
        t.commit();
    } catch (const SqlFailure& f) {
        throw writeError(f);
    }
}

} // namespace practice
