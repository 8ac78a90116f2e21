#include "searchcore.h"

#include "platform/datadir.h"
#include "platform/datafile.h"
#include "platform/error.h"
#include "platform/limits.h"

#include <QDir>

#include <algorithm>

namespace search {

using records::Column;
using records::PointIndex;

namespace {

// The texts a term is looked for in, and the tier of a match in each.
struct TextField {
    Column column;
    Tier tier;
};
constexpr TextField kTextFields[] = {
    {Column::Meridian, Tier::Category},
    {Column::Category, Tier::Category},
    {Column::Indications, Tier::Indications},
    {Column::Location, Tier::Other},
    {Column::Notes, Tier::Other},
};

bool isLatin(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
}

} // namespace

Synonyms Synonyms::parse(const QString& text, const QString& file)
{
    Synonyms s;
    const QList<QStringView> lines = platform::sourceLines(text, file);
    bool header = false;
    QHash<QString, qsizetype> reach; // the words each word finds, its own groups together
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].toString();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        auto fail = [&](const QString& why) { return platform::LineError(file, i + 1, why); };
        const QStringList columns = line.split(u'\t');
        if (!header) {
            if (columns != QStringList{QStringLiteral("规范词"), QStringLiteral("同义词")})
                throw fail(QStringLiteral("表头应为“规范词<TAB>同义词”"));
            header = true;
            continue;
        }
        if (columns.size() != 2) throw fail(QStringLiteral("应有两列"));
        QStringList group{columns[0]};
        group += columns[1].split(u'、');
        platform::checkGroupSize(group.size(), file, i + 1);
        for (const QString& word : group) {
            if (word.isEmpty() || std::any_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); }))
                throw fail(QStringLiteral("有空词或词内有空白"));
            if (group.count(word) > 1) throw fail(QStringLiteral("“%1”在同一行出现两次").arg(word));
            // A word in many groups finds them all: together no more than one group may hold.
            if ((reach[word] += group.size()) > platform::kGroupCap)
                throw fail(QStringLiteral("“%1”所在的各组共有 %2 个词，最多 %3 个")
                               .arg(word)
                               .arg(reach[word])
                               .arg(platform::kGroupCap));
        }
        const int g = int(s.groups_.size());
        for (const QString& word : group)
            s.groupsOf_[word].push_back(g);
        s.groups_.push_back(std::move(group));
    }
    if (!header) throw platform::Error(QStringLiteral("%1：没有表头").arg(file));
    return s;
}

Synonyms Synonyms::fromDataDirectory()
{
    const QString path = QDir(platform::dataDirectory()).filePath(kSynonymsFile);
    const QString what = QStringLiteral("同义词表");
    const QString text = QString::fromUtf8(platform::readDataFile(path, platform::kTextCap, what));
    try {
        return parse(text, kSynonymsFile);
    } catch (const platform::LineError& e) {
        throw platform::dataFileError(what, path, QStringLiteral("第 %1 行：%2").arg(e.line()).arg(e.why()));
    } catch (const platform::Error&) {
        throw platform::dataFileError(what, path, QStringLiteral("没有表头"));
    }
}

QStringList Synonyms::othersOf(const QString& word) const
{
    QStringList out;
    const auto it = groupsOf_.constFind(word);
    if (it == groupsOf_.cend()) return out;
    for (int g : *it)
        for (const QString& w : groups_[size_t(g)])
            if (w != word && !out.contains(w)) out << w;
    return out;
}

QStringList splitQuery(const QString& query)
{
    QStringList terms;
    QString current;
    for (QChar c : query) {
        if (c.isSpace()) {
            if (!current.isEmpty()) terms << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) terms << current;
    return terms;
}

bool better(const Match& m, const Match& other)
{
    // A synonym stands for the same complaint: where it stands counts first.
    return std::tuple(int(m.tier), m.start, m.synonym) <
           std::tuple(int(other.tier), other.start, other.synonym);
}

const Match& Hit::shown() const
{
    for (const Match& m : matches)
        if (m.tier >= Tier::Category) return m;
    return matches.front();
}

Searcher::Searcher(std::shared_ptr<const PointIndex> index, Synonyms synonyms)
    : index_(std::move(index)), synonyms_(std::move(synonyms))
{
    const auto& points = index_->points();
    for (size_t p = 0; p < points.size(); ++p)
        for (size_t f = 0; f < std::size(kTextFields); ++f) {
            const QString& text = points[p].text(kTextFields[f].column);
            for (qsizetype i = 0; i < text.size() && i <= 0xffff; ++i)
                occurrences_[text[i].unicode()].push_back({quint16(p), quint8(f), quint16(i)});
        }
}

void Searcher::findWord(const QString& word, bool synonym, std::vector<Match>& best) const
{
    const auto it = occurrences_.constFind(word.front().unicode());
    if (it == occurrences_.cend()) return;
    const auto& points = index_->points();
    for (const Occurrence& o : *it) {
        const TextField& field = kTextFields[o.field];
        const QString& text = points[o.point].text(field.column);
        if (text.size() - o.position < word.size() || QStringView(text).mid(o.position, word.size()) != word)
            continue;
        const Match m{field.tier, field.column, o.position, int(word.size()), synonym, word};
        Match& b = best[o.point];
        if (b.length == 0 || better(m, b)) b = m;
    }
}

void Searcher::findName(const QString& term, std::vector<Match>& best) const
{
    const auto& points = index_->points();
    const bool latin = isLatin(term);
    const QString key = PointIndex::normalised(term);
    for (size_t p = 0; p < points.size(); ++p) {
        const PointIndex::Point& point = points[p];
        Match m;
        m.word = term;
        auto take = [&](Tier tier, Column column, int start, int length) {
            if (m.length != 0 && int(m.tier) <= int(tier)) return;
            m.tier = tier;
            m.column = column;
            m.start = start;
            m.length = length;
        };
        if (const qsizetype at = point.name().indexOf(term); at >= 0)
            take(at > 0                               ? Tier::NamePart
                 : term.size() == point.name().size() ? Tier::Name
                                                      : Tier::NamePrefix,
                 Column::Name, int(at), int(term.size()));
        if (latin && !key.isEmpty()) {
            // Pinyin, initials and codes are not highlighted: their length 0 would
            // mean "no match", so they mark the whole name instead.
            const int whole = int(point.name().size());
            for (const QString* k : {&point.toneless, &point.initials, &point.codeKey}) {
                if (k->isEmpty()) continue;
                if (*k == key)
                    take(Tier::Name, Column::Name, 0, whole);
                else if (k->startsWith(key) && (k != &point.initials || key.size() >= 2))
                    take(Tier::NamePrefix, Column::Name, 0, whole);
                else if (k == &point.toneless && key.size() >= 3 && k->contains(key))
                    take(Tier::NamePart, Column::Name, 0, whole);
            }
        }
        if (m.length != 0 && (best[p].length == 0 || better(m, best[p]))) best[p] = m;
    }
}

Result Searcher::search(const QString& query) const
{
    Result result;
    result.terms = splitQuery(query);
    // Pinyin typed with blanks ("zu san li") is one name, not three words.
    if (result.terms.size() > 1 && std::all_of(result.terms.begin(), result.terms.end(), isLatin)) {
        const QString joined = PointIndex::normalised(result.terms.join(QString()));
        const auto& points = index_->points();
        if (std::any_of(points.begin(), points.end(),
                        [&](const PointIndex::Point& p) { return p.toneless.startsWith(joined); }))
            result.terms = {joined};
    }
    if (result.terms.isEmpty()) return result;

    const size_t n = index_->points().size();
    std::vector<std::vector<Match>> perTerm;
    for (const QString& term : result.terms) {
        std::vector<Match> best(n);
        findName(term, best);
        findWord(term, false, best);
        const QStringList others = synonyms_.othersOf(term);
        for (const QString& other : others)
            findWord(other, true, best);
        if (!others.isEmpty()) result.added.emplace_back(term, others);
        perTerm.push_back(std::move(best));
    }

    const auto& points = index_->points();
    for (size_t p = 0; p < n; ++p) {
        Hit hit{&points[p], {}};
        for (const auto& best : perTerm) {
            if (best[p].length == 0) break;
            hit.matches.push_back(best[p]);
        }
        if (hit.matches.size() == perTerm.size()) result.hits.push_back(std::move(hit));
    }
    // Best first: the tiers of all terms, then earlier in their texts, then
    // direct matches before synonyms; the standard order last.
    auto key = [](const Hit& h) {
        int tiers = 0, synonyms = 0, places = 0;
        for (const Match& m : h.matches) {
            tiers += int(m.tier);
            synonyms += m.synonym;
            places += m.start;
        }
        return std::tuple(tiers, places, synonyms);
    };
    std::stable_sort(result.hits.begin(), result.hits.end(),
                     [&](const Hit& a, const Hit& b) { return key(a) < key(b); });
    return result;
}

} // namespace search
