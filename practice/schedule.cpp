#include "schedule.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <array>
#include <limits>

namespace practice {

int intervalOf(int level)
{
    static constexpr std::array<int, kLevels + 1> kDays{0, 1, 3, 7, 14, 30};
    return kDays[size_t(std::clamp(level, 0, kLevels))];
}

bool isDue(const Progress& p, int today)
{
    return !p.isNew() && p.due <= today;
}

namespace {

// One more, in 64 bits and held within an int: a count read from a file may be
// at the end of its range already.
int countedOn(int count)
{
    return int(std::clamp<qint64>(qint64(count) + 1, 0, std::numeric_limits<int>::max()));
}

} // namespace

Progress answered(Progress p, bool correct, int today, qint64 now, Direction way)
{
    // A record read from a file may hold anything: a level out of range counts as the nearest.
    const int level = std::clamp(p.level, 0, kLevels);
    if (correct) {
        if (p.isNew() || p.due <= today) {
            p.level = std::min(level + 1, kLevels);
            p.due = today + intervalOf(p.level);
        }
        p.right = countedOn(p.right);
        p.result = Result::Right;
    } else {
        p.level = 0;
        p.due = today;
        p.wrong = countedOn(p.wrong);
        p.result = Result::Wrong;
    }
    p.last = now;
    p.asked = way;
    return p;
}

bool isLearned(const Progress& p)
{
    return p.level >= kLearnedLevel;
}

Direction nextDirection(const Progress& p)
{
    return p.asked == Direction::Find ? Direction::Name : Direction::Find;
}

namespace {

// The names of `scope` once each, with their records.
std::vector<std::pair<QString, Progress>> distinct(const QStringList& scope,
                                                   const std::function<Progress(const QString&)>& progressOf)
{
    std::vector<std::pair<QString, Progress>> out;
    QSet<QString> seen;
    for (const QString& name : scope) {
        if (seen.contains(name)) continue;
        seen.insert(name);
        out.emplace_back(name, progressOf(name));
    }
    return out;
}

void shuffle(QStringList& names, QRandomGenerator& random)
{
    std::shuffle(names.begin(), names.end(), random);
}

} // namespace

QStringList roundOrder(const QStringList& scope, const std::function<Progress(const QString&)>& progressOf,
                       int today, int size, int newPoints, QRandomGenerator& random)
{
    QStringList missed, due, fresh;
    for (const auto& [name, p] : distinct(scope, progressOf)) {
        if (p.isNew()) {
            if (fresh.size() < newPoints) fresh << name;
        } else if (p.due <= today) {
            (p.level <= 0 ? missed : due) << name;
        }
    }
    shuffle(missed, random);
    shuffle(due, random);
    shuffle(fresh, random);
    return (missed + due + fresh).mid(0, std::max(size, 0));
}

QStringList extraOrder(const QStringList& scope, const std::function<Progress(const QString&)>& progressOf,
                       int today, int size, QRandomGenerator& random)
{
    std::array<QStringList, kLevels + 1> byLevel;
    for (const auto& [name, p] : distinct(scope, progressOf))
        if (!p.isNew() && p.due > today) byLevel[size_t(std::clamp(p.level, 0, kLevels))] << name;
    QStringList order;
    for (QStringList& names : byLevel) {
        shuffle(names, random);
        order += names;
    }
    return order.mid(0, std::max(size, 0));
}

Round::Round(QStringList order) : queue_(order.begin(), order.end()) {}

const QString& Round::current() const
{
    Q_ASSERT(!queue_.empty());
    return queue_.front();
}

bool Round::again() const
{
    return !queue_.empty() && returns_.value(queue_.front()) > 0;
}

void Round::answer(bool correct)
{
    if (queue_.empty()) return;
    const QString point = queue_.front();
    const bool first = returns_.value(point) == 0;
    queue_.pop_front();
    ++asked_;
    if (correct) {
        ++right_;
        if (first) ++firstRight_;
        bestStreak_ = std::max(bestStreak_, ++streak_);
        return;
    }
    streak_ = 0;
    if (first) missed_ << point;
    int& returns = returns_[point];
    if (returns >= kReturns) return;
    ++returns;
    // With this question gone, the third from now stands at index 2 of what is left.
    const size_t at = std::min(size_t(kGap - 1), queue_.size());
    queue_.insert(queue_.begin() + std::ptrdiff_t(at), point);
}

} // namespace practice
