#pragma once

#include <QHash>
#include <QStringList>

#include <deque>
#include <functional>

class QRandomGenerator;

namespace practice {

// Which way a point is asked: find it on the figure (找穴), or name the marked
// point (认穴).
enum class Direction { None = 0, Find = 1, Name = 2 };
enum class Result { None = 0, Right = 1, Wrong = 2 };

// One point's record in the learner's progress. Days are calendar days of the
// local time zone, as Julian day numbers (QDate::toJulianDay).
struct Progress {
    int level = 0; // 0..kLevels: right answers on separate days since the last miss
    int due = 0;   // the day from which it is asked again; 0 for a point never answered
    int right = 0, wrong = 0;
    qint64 last = 0; // ms since epoch of the last answer (0: never)
    Result result = Result::None;      // of the last answer
    Direction asked = Direction::None; // the way it was last asked

    bool isNew() const { return qint64(right) + wrong <= 0; } // counts read from a file may be anything
    bool operator==(const Progress&) const = default;
};

inline constexpr int kLevels = 5;
// The level from which a point counts as learned (已掌握).
inline constexpr int kLearnedLevel = 3;

// Days from a right answer at `level` to the next time it is asked: 1, 3, 7,
// 14 and 30 days for levels 1 to 5; 0 for level 0.
int intervalOf(int level);

// Whether the point is to be asked on `today`: answered before and due.
bool isDue(const Progress& p, int today);

// The record after an answer on `today` at `now` (ms), asked `way`. A right
// answer to a point that is new or due moves it up one level (at most kLevels)
// and out of the way for that level's interval; a right answer before it is
// due (extra practice) leaves level and due day alone. A wrong answer sends it
// back to level 0, due the same day.
Progress answered(Progress p, bool correct, int today, qint64 now, Direction way);

// Known well enough to be left alone for a while: level kLearnedLevel or higher,
// which takes right answers on as many separate days.
bool isLearned(const Progress& p);

// The way to ask a point next when a round asks both: the other way from last
// time; a new point is found on the figure first.
Direction nextDirection(const Progress& p);

// How many new points a round brings in at most.
inline constexpr int kNewPerRound = 4;

// The points a round over `scope` asks on `today`, in order: first the due ones
// that were missed last time (level 0), then the other due ones, each group in
// random order; then up to `newPoints` new ones, the first in scope order, in
// random order among themselves. Points not yet due are left out. At most
// `size` in all; a name repeated in `scope` is asked once.
QStringList roundOrder(const QStringList& scope, const std::function<Progress(const QString&)>& progressOf,
                       int today, int size, int newPoints, QRandomGenerator& random);

// Extra practice, asked for by the learner: the points of `scope` answered
// before and not yet due, lowest level first, in random order within a level;
// at most `size`.
QStringList extraOrder(const QStringList& scope, const std::function<Progress(const QString&)>& progressOf,
                       int today, int size, QRandomGenerator& random);

// A round in progress. It asks `order`; a wrong answer brings the point back as
// the third question after this one (or last, if fewer remain), at most twice
// per round, so that a miss is practised again while it is fresh.
class Round {
public:
    static constexpr int kReturns = 2; // times a missed point comes back in one round
    static constexpr int kGap = 3;     // questions from a miss to its return

    explicit Round(QStringList order);

    bool done() const { return queue_.empty(); }
    // The point now asked (precondition: !done()).
    const QString& current() const;
    // Whether the point now asked was missed earlier in this round: the window
    // may leave such second tries out of the schedule.
    bool again() const;
    // Records the answer to current() and moves on.
    void answer(bool correct);

    int asked() const { return asked_; }
    int right() const { return right_; }
    int streak() const { return streak_; }
    int bestStreak() const { return bestStreak_; }
    // Questions still to ask, the current one and the returns of misses included.
    int remaining() const { return int(queue_.size()); }
    // The points missed at their first asking, in the order missed: what to review.
    const QStringList& missed() const { return missed_; }
    // First answers: right and wrong, second tries left out.
    int firstRight() const { return firstRight_; }

private:
    std::deque<QString> queue_;
    QHash<QString, int> returns_;
    QStringList missed_;
    int asked_ = 0, right_ = 0, streak_ = 0, bestStreak_ = 0, firstRight_ = 0;
};

} // namespace practice
