#include "schedule.h"

#include <QSet>

#include <algorithm>
#include <tuple>

namespace practice {

int intervalOf(int box)
{
    if (box <= 0) return 0;
    return 1 << (std::min(box, kBoxes) - 1);
}

Progress answered(Progress p, bool correct, int session, qint64 now)
{
    // A record read from a file may hold anything: a box out of range counts as the nearest.
    const int box = std::clamp(p.box, 0, kBoxes);
    if (correct) {
        p.box = std::min(box + 1, kBoxes);
        p.due = session + intervalOf(p.box);
        ++p.right;
    } else {
        p.box = 1;
        p.due = session;
        ++p.wrong;
    }
    p.last = now;
    return p;
}

bool isLearned(const Progress& p)
{
    return p.box >= 3;
}

QStringList roundOrder(const QStringList& scope, const std::function<Progress(const QString&)>& progressOf,
                       int session, int size)
{
    struct Entry {
        int group; // 0 due, 1 new, 2 not yet due
        int box, due, place;
    };
    std::vector<Entry> entries;
    QSet<QString> seen;
    for (int i = 0; i < scope.size(); ++i) {
        if (seen.contains(scope[i])) continue;
        seen.insert(scope[i]);
        const Progress p = progressOf(scope[i]);
        if (p.box <= 0)
            entries.push_back({1, 0, 0, i});
        else if (p.due <= session)
            entries.push_back({0, p.box, p.due, i});
        else
            entries.push_back({2, 0, p.due, i}); // the box does not matter for those not due
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.group, a.box, a.due, a.place) < std::tie(b.group, b.box, b.due, b.place);
    });
    QStringList order;
    for (size_t i = 0; i < entries.size() && int(i) < size; ++i)
        order << scope[entries[i].place];
    return order;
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
    queue_.pop_front();
    ++asked_;
    if (correct) {
        ++right_;
        bestStreak_ = std::max(bestStreak_, ++streak_);
        return;
    }
    streak_ = 0;
    int& returns = returns_[point];
    if (returns >= kReturns) return;
    ++returns;
    // With this question gone, the third from now stands at index 2 of what is left.
    const size_t at = std::min(size_t(kGap - 1), queue_.size());
    queue_.insert(queue_.begin() + std::ptrdiff_t(at), point);
}

} // namespace practice
