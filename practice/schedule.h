#pragma once

#include <QHash>
#include <QStringList>

#include <deque>
#include <functional>

namespace practice {

// One point's record in the learner's progress.
struct Progress {
    int box = 0; // 0 never answered; 1..kBoxes Leitner boxes
    int due = 0; // session number from which it is due again
    int right = 0, wrong = 0;
    qint64 last = 0; // ms since epoch of the last answer (0: never)

    bool operator==(const Progress&) const = default;
};

inline constexpr int kBoxes = 5;

// Sessions until a point in `box` is due again: 1, 2, 4, 8, 16 for boxes 1 to
// 5; 0 for a point never answered.
int intervalOf(int box);

// The record after an answer in `session` at `now`: a right answer moves the
// point up one box (at most kBoxes) and out of the way for that box's interval;
// a wrong one sends it back to box 1, due again at once.
Progress answered(Progress p, bool correct, int session, qint64 now);

// Known well enough to be left alone for a while: box 3 or higher.
bool isLearned(const Progress& p);

// The order in which a round asks the points of `scope` (given in the points'
// standard order): first the due ones (box >= 1 and due <= session), lowest box
// first, then earliest due, then scope order; then the new ones (box 0) in scope
// order; then the rest, earliest due first, then scope order. At most `size` of
// them; a name repeated in `scope` is asked once.
QStringList roundOrder(const QStringList& scope, const std::function<Progress(const QString&)>& progressOf,
                       int session, int size);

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

private:
    std::deque<QString> queue_;
    QHash<QString, int> returns_;
    int asked_ = 0, right_ = 0, streak_ = 0, bestStreak_ = 0;
};

} // namespace practice
