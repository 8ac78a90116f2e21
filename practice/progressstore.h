#pragma once

#include "practice/schedule.h"

#include <QString>

#include <functional>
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
    //
    // `today` gives the day answers are recorded on (a Julian day number of the
    // local calendar); by default the date of the system clock.
    explicit ProgressStore(const QString& path, std::function<int()> today = {});
    ~ProgressStore();
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    // <AppDataLocation>/practice.db; asking creates nothing.
    static QString defaultPath();

    bool inMemory() const { return inMemory_; }
    // What the learner should be told about the file, in plain words; empty when
    // nothing needs saying.
    QString notice() const { return notice_; }

    // The day it is, by the store's clock.
    int today() const { return today_(); }

    // A point's record; a point never answered has the default one.
    Progress progress(const QString& name) const;
    std::map<QString, Progress> all() const;

    // Applies answered() with today() and the time now, in one transaction,
    // and returns the new record. A failed write raises platform::Error and
    // changes nothing.
    Progress record(const QString& name, bool correct, Direction way);
    // Forgets every point's progress; the settings stay.
    void reset();

    // The learner's choices in the practice window (mode, range, variant), by
    // key; empty when never set.
    QString setting(const QString& key) const;
    // Keeps a choice, in one transaction; raises platform::Error when it cannot.
    void setSetting(const QString& key, const QString& value);

    // The version of the file's layout, kept in PRAGMA user_version. A file of
    // format 1 (due dates counted in rounds) is brought up to date on opening.
    static constexpr int kFormat = 2;

private:
    struct Close {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Close> db_;
    bool inMemory_ = false;
    QString notice_;
    std::function<int()> today_;
};

} // namespace practice
