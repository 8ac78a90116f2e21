#include "vocabulary.h"

#include "platform/script.h"

#include <algorithm>

namespace search {

namespace {

// Readings kept per word: enough for words with a few characters of several
// readings (便秘: bianmi, pianmi, bianbi …).
constexpr int kReadingsPerWord = 8;

bool isChinese(QChar c)
{
    return c.unicode() >= 0x3400;
}

bool isLatinWord(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x2E80; });
}

} // namespace

int editDistance(QStringView a, QStringView b, int most)
{
    if (std::abs(a.size() - b.size()) > most) return most + 1;
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        int best = row[0];
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int up = row[size_t(j)];
            row[size_t(j)] = std::min({up + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
            best = std::min(best, row[size_t(j)]);
        }
        if (best > most) return most + 1;
    }
    return row.back();
}

void Vocabulary::add(const QString& word, quint8 kinds)
{
    if (word.isEmpty()) return;
    auto it = kinds_.find(word);
    if (it == kinds_.end()) {
        kinds_.insert(word, kinds);
        words_ << word;
        if (const QString f = platform::folded(word); !written_.contains(f))
            written_.insert(f, word); // the first of words that fold alike
        longest_ = std::max(longest_, int(word.size()));
    } else {
        *it |= kinds;
    }
}

void Vocabulary::index(Readings readings)
{
    readings_ = std::move(readings);
    byReading_.clear();
    byCharacter_.clear();
    for (qsizetype i = 0; i < words_.size(); ++i) {
        const QString& w = words_[i];
        for (QChar c : w)
            if (isChinese(c)) {
                std::vector<int>& list = byCharacter_[c.unicode()];
                if (list.empty() || list.back() != int(i)) list.push_back(int(i));
            }
        if (w.size() < 2 || kinds_.value(w) == Text || !std::all_of(w.begin(), w.end(), isChinese)) continue;
        for (const QString& key : readings_.wordReadings(w, kReadingsPerWord)) {
            byReading_[key].push_back(int(i));
            longestReading_ = std::max(longestReading_, int(key.size()));
        }
    }
    // The likeliest word first under each reading.
    for (auto it = byReading_.begin(); it != byReading_.end(); ++it)
        std::stable_sort(it->begin(), it->end(),
                         [this](int a, int b) { return rank(words_[a]) < rank(words_[b]); });
}

QString Vocabulary::written(QStringView typed) const
{
    const QString word = typed.toString();
    if (kinds_.contains(word)) return word;
    return written_.value(platform::folded(typed));
}

int Vocabulary::rank(const QString& word) const
{
    // What a complaint is most likely typed for, first.
    const quint8 k = kinds(word);
    for (int bit = 0; bit < 8; ++bit)
        if (k & (1 << bit)) return bit;
    return 8;
}

QStringList Vocabulary::readAs(const QString& key) const
{
    QStringList out;
    const auto it = byReading_.constFind(key);
    if (it != byReading_.cend())
        for (int i : *it)
            if (!out.contains(words_[i])) out << words_[i];
    return out;
}

QStringList Vocabulary::soundingLike(QStringView term) const
{
    if (term.size() < 2 || !std::all_of(term.begin(), term.end(), isChinese)) return {};
    QStringList out;
    for (const QString& key : readings_.wordReadings(term, kReadingsPerWord))
        for (const QString& w : readAs(key))
            if (w.size() == term.size() && w != term && !out.contains(w)) out << w;
    auto shared = [&](const QString& w) {
        int n = 0;
        for (qsizetype i = 0; i < w.size(); ++i)
            n += w[i] == term[i];
        return n;
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](const QString& a, const QString& b) { return shared(a) > shared(b); });
    return out;
}

QStringList Vocabulary::nearest(const QString& term, int limit) const
{
    QStringList out;
    auto take = [&](const QString& w) {
        if (out.size() < limit && w != term && !out.contains(w)) out << w;
    };
    if (term.isEmpty()) return out;
    if (isLatinWord(term)) {
        // Readings and English names a letter or two away.
        const QString key = term.toLower();
        const int most = key.size() <= 5 ? 1 : 2;
        std::vector<std::pair<int, QString>> found;
        for (auto it = byReading_.cbegin(); it != byReading_.cend(); ++it) {
            const QString& k = it.key();
            if (k.isEmpty() || k[0] != key[0] || std::abs(k.size() - key.size()) > most) continue;
            const int d = editDistance(key, k, most);
            if (d <= most) found.emplace_back(d * 16 + rank(words_[it->front()]), words_[it->front()]);
        }
        for (const QString& w : words_) {
            if (!isLatinWord(w) || w[0] != key[0] || std::abs(w.size() - key.size()) > most) continue;
            const int d = editDistance(key, w, most);
            if (d <= most) found.emplace_back(d * 16 + rank(w), w);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& f : found)
            take(f.second);
        return out;
    }
    for (const QString& w : soundingLike(term))
        take(w);
    // Words that share all but one of its characters, in order, and are no
    // more than one longer or shorter.
    std::vector<bool> seen(size_t(words_.size()), false);
    std::vector<std::pair<int, int>> candidates; // (score, word)
    for (QChar c : term) {
        const auto it = byCharacter_.constFind(c.unicode());
        if (it == byCharacter_.cend()) continue;
        for (int i : *it) {
            if (seen[size_t(i)]) continue;
            seen[size_t(i)] = true;
            const QString& w = words_[i];
            if (std::abs(w.size() - term.size()) > 1) continue;
            const int d = editDistance(term, w, 1);
            if (d <= 1) candidates.emplace_back(rank(w) * 4 + int(std::abs(w.size() - term.size())), i);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [score, i] : candidates)
        take(words_[i]);
    return out;
}

} // namespace search
