#pragma once

#include "practice/schedule.h"

#include <QString>

#include <map>
#include <memory>

struct sqlite3;

namespace practice {

// The learner's progress, kept in an SQLite file of the user's data location so
// that no answer is lost: every answer is one transaction, written ahead to a
// log (WAL) and synced before record() returns. Nothing is created or written
// before a store is constructed.
class ProgressStore {
public:
    // Opens, or creates, the file at `path`, making its folders as needed. A
    // file that is damaged, not a database, not a practice record, or written by
    // a newer program is renamed aside to "<path>.broken-<yyyyMMdd-HHmmss>" with
    // its -wal and -shm files, and practice starts afresh. A location that
    // cannot be written keeps the progress in memory for this run. notice() says
    // which, once per store.
    explicit ProgressStore(const QString& path);
    ~ProgressStore();
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    // <AppDataLocation>/practice.db; asking creates nothing.
    static QString defaultPath();

    bool inMemory() const { return inMemory_; }
    // What the learner should be told about the file, in plain words; empty when
    // nothing needs saying.
    QString notice() const { return notice_; }

    // The current session number (0 before the first).
    int session() const { return session_; }
    // Begins a new session: increments the counter, commits, returns it.
    int startSession();

    // A point's record; a point never answered has the default one.
    Progress progress(const QString& name) const;
    std::map<QString, Progress> all() const;

    // Applies answered() with the current session and the time now, in one
    // transaction. A failed write raises platform::Error and changes nothing.
    void record(const QString& name, bool correct);
    // Forgets every point's progress and the session counter.
    void reset();

    // The version of the file's layout, kept in PRAGMA user_version.
    static constexpr int kFormat = 1;

private:
    struct Close {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Close> db_;
    bool inMemory_ = false;
    QString notice_;
    int session_ = 0;
};

} // namespace practice
