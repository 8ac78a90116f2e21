#include "searchcore.h"

#include "platform/datadir.h"
#include "platform/datafile.h"
#include "platform/error.h"
#include "platform/limits.h"
#include "platform/script.h"

#include <QDir>

#include <algorithm>
#include <numeric>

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

// Letters of the Latin script, pinyin with its tone marks included, digits,
// and what English names hold (low back pain, bell's palsy).
bool isLatinPiece(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) {
        return c.unicode() < 0x2E80 && (c.isLetterOrNumber() || c == u'-' || c == u'\'');
    });
}

// Pinyin as the readings are written: no tones (marks or digits), no blanks,
// lower case; "tóutòng", "tou2 tong4" -> "toutong".
QString pinyinKey(const QString& typed)
{
    const QString key = PointIndex::toneless(typed);
    QString out;
    for (QChar c : key)
        if (c >= u'a' && c <= u'z') out += c;
    return out;
}

// Characters that join complaints in a sentence and mean nothing alone.
bool isJoiner(const QString& s)
{
    static const QString joiners = QStringLiteral("和与及或的伴兼并加跟同还又、，,");
    return s.size() == 1 && joiners.contains(s[0]);
}

// The part of a label before its note in brackets: 阳明头痛（前额痛） -> 阳明头痛.
QStringList labelWords(const QString& label)
{
    QStringList out;
    QString rest = label;
    const qsizetype open = rest.indexOf(u'（');
    if (open > 0) {
        const QString inside = rest.mid(open + 1).remove(u'）');
        rest = rest.left(open);
        out += inside.split(u'、', Qt::SkipEmptyParts);
    }
    out += rest.split(u'、', Qt::SkipEmptyParts);
    out.prepend(label);
    out.removeDuplicates();
    return out;
}

// Terms longer than this are searched as typed, never split or read by sound.
constexpr qsizetype kLongestRead = 32;
// Nearest words offered for a term that found nothing.
constexpr int kSuggestions = 5;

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

Searcher::Searcher(std::shared_ptr<const PointIndex> index, Synonyms synonyms, Lists lists)
    : index_(std::move(index)), synonyms_(std::move(synonyms)), lists_(std::move(lists))
{
    static_assert(std::size(kTextFields) == kTextFieldCount);
    const auto& points = index_->points();
    folded_.resize(points.size());
    for (size_t p = 0; p < points.size(); ++p) {
        pointAt_.insert(points[p].name(), int(p));
        for (QChar c : points[p].folded) {
            std::vector<int>& list = namesWith_[c.unicode()];
            if (list.empty() || list.back() != int(p)) list.push_back(int(p));
        }
        for (size_t f = 0; f < std::size(kTextFields); ++f) {
            const QString& text = folded_[p][f] = platform::folded(points[p].text(kTextFields[f].column));
            for (qsizetype i = 0; i < text.size() && i <= 0xffff; ++i)
                occurrences_[text[i].unicode()].push_back({quint16(p), quint8(f), quint16(i)});
        }
        const QString& indications = points[p].text(Column::Indications);
        const qsizetype end = indications.indexOf(u'；');
        firstGroupEnd_.push_back(int(end < 0 ? indications.size() : end));
    }

    // Each category's points: those listed, or those whose 特定穴 names it.
    for (const Category& c : lists_.categories.all()) {
        QStringList members;
        if (c.fromColumn) {
            for (const PointIndex::Point& p : points) {
                const QStringList entries = categoryEntries(p.text(Column::Category));
                if (std::any_of(c.members.begin(), c.members.end(),
                                [&](const QString& m) { return entries.contains(m); }))
                    members << p.name();
            }
        } else {
            for (const QString& m : c.members)
                if (const PointIndex::Point* p = index_->find(m) ? index_->find(m) : index_->byAlias(m))
                    members << p->name();
        }
        categoryPoints_.push_back(members);
    }

    // How commonly each point is chosen: the treatments first, the classical
    // groups (四总穴, 天星十二穴 …) a little.
    commonness_.assign(points.size(), 0);
    auto count = [&](const QStringList& names, int weight) {
        for (const QString& n : names)
            if (const int p = pointAt(n); p >= 0) commonness_[size_t(p)] += weight;
    };
    if (const auto& t = lists_.treatments) {
        for (const conditions::Condition& c : t->conditions()) {
            count(t->mainPoints(c, *index_), 2);
            count(t->addedPoints(c, *index_), 1);
            QStringList aliases;
            for (const QString& a : c.aliases)
                if (a.size() >= 2 && a != c.name && !isLatinPiece(a) && inTexts(a)) aliases << a;
            conditionWords_.insert(c.name, aliases);
            for (const auto* lines : {&c.main, &c.added})
                for (const conditions::PointLine& line : *lines)
                    if (!line.label.isEmpty() && !labelRegions_.contains(line.label))
                        labelRegions_.insert(line.label, regionIn(line.label));
            for (const conditions::PointLine& line : c.added)
                for (const QString& label : labelWords(line.label)) {
                    QStringList& list = patterns_[label];
                    for (const QString& written : line.points)
                        for (const QString& p : t->pointsOf(written, *index_))
                            if (!list.contains(p)) list << p;
                }
        }
    }
    for (size_t k = 0; k < categoryPoints_.size(); ++k)
        if (!lists_.categories.all()[k].fromColumn) count(categoryPoints_[k], 1);
    buildVocabulary();
}

int Searcher::regionIn(const QString& text) const
{
    if (const int r = lists_.regions.find(text); r >= 0) return r;
    // The longest region word the text holds.
    int found = -1;
    qsizetype longest = 0;
    const auto& regions = lists_.regions.all();
    for (size_t r = 0; r < regions.size(); ++r)
        for (const QString& w : regions[r].words)
            if (w.size() > longest && text.contains(w)) {
                found = int(r);
                longest = w.size();
            }
    return found;
}

int Searcher::pointAt(const QString& name) const
{
    return pointAt_.value(name, -1);
}

int Searcher::commonness(const PointIndex::Point& p) const
{
    const int at = pointAt(p.name());
    return at < 0 ? 0 : commonness_[size_t(at)];
}

void Searcher::buildVocabulary()
{
    using V = Vocabulary;
    for (const PointIndex::Point& p : index_->points()) {
        vocabulary_.add(p.name(), V::Point);
        // The phrases of the indications: what a term copied from them is.
        const QString& text = p.text(Column::Indications);
        qsizetype from = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !QStringView(u"、，。；").contains(text[i])) continue;
            QStringView item = QStringView(text).mid(from, i - from);
            from = i + 1;
            if (const qsizetype etc = item.indexOf(u'等'); etc > 0) {
                vocabulary_.add(item.mid(etc + 1).toString(), V::Text);
                item = item.left(etc);
            }
            if (item.size() >= 2 && item.size() <= 8) vocabulary_.add(item.toString(), V::Text);
        }
    }
    for (auto it = index_->standardNames().cbegin(); it != index_->standardNames().cend(); ++it)
        vocabulary_.add(it.key(), V::Point);
    for (const QStringList& group : synonyms_.groups())
        for (const QString& w : group)
            vocabulary_.add(w, V::Synonym);
    if (lists_.treatments)
        for (const QString& w : lists_.treatments->words())
            vocabulary_.add(w, V::Condition);
    for (const Category& c : lists_.categories.all())
        for (const QString& w : QStringList{c.name} + c.aliases)
            vocabulary_.add(w, V::Category);
    for (const Region& r : lists_.regions.all())
        for (const QString& w : r.words) {
            vocabulary_.add(w, V::Region);
            for (const QString& tail : Regions::complaintWords())
                vocabulary_.add(w + tail, V::Region);
        }
    for (auto it = patterns_.cbegin(); it != patterns_.cend(); ++it)
        vocabulary_.add(it.key(), V::Pattern);
    vocabulary_.index(std::move(lists_.readings)); // kept there, not twice
}

bool Searcher::inTexts(const QString& typed) const
{
    if (typed.isEmpty()) return false;
    const QString word = platform::folded(typed);
    const auto it = occurrences_.constFind(word.front().unicode());
    if (it == occurrences_.cend()) return false;
    for (const Occurrence& o : *it)
        if (QStringView(folded_[o.point][o.field]).mid(o.position, word.size()) == word) return true;
    return false;
}

std::optional<Term> Searcher::termFor(const QString& word) const
{
    Term t;
    t.typed = t.word = t.name = word;
    auto resolved = [&](const QStringList& written) {
        QStringList out;
        for (const QString& w : written)
            if (const PointIndex::Point* p = index_->find(w) ? index_->find(w) : index_->byAlias(w))
                if (!out.contains(p->name())) out << p->name();
        return out;
    };
    if (lists_.treatments) {
        const auto all = lists_.treatments->findAll(word);
        if (!all.empty()) {
            const conditions::Treatments& tr = *lists_.treatments;
            t.kind = Term::Kind::Condition;
            t.name = all.front()->name;
            // The lines the word asks for: 偏头痛 the one of 少阳头痛（偏头痛）,
            // 崴脚 those of 踝部 (by the region both name).
            const int region = regionIn(word);
            const auto preferred = [&](const conditions::PointLine& line) {
                if (word == t.name) return 1; // the condition itself: its lines in their order
                const QString core = line.label.left(line.label.indexOf(u'（'));
                if (line.label.contains(word) || (core.size() >= 2 && word.contains(core))) return 0;
                const int own = labelRegions_.value(line.label, -1);
                return region < 0 || own < 0 ? 1 : own == region ? 0 : 2;
            };
            t.first = tr.mainPoints(*all.front(), *index_, preferred);
            t.second = tr.addedPoints(*all.front(), *index_, preferred);
            // Other conditions of the same name after it (腰椎间盘突出症: 腰痛, 坐骨神经痛).
            for (size_t i = 1; i < all.size(); ++i)
                for (const QString& p : tr.mainPoints(*all[i], *index_) + tr.addedPoints(*all[i], *index_))
                    if (!t.first.contains(p) && !t.second.contains(p)) t.second << p;
            return t;
        }
    }
    if (index_->find(word)) return t; // a point's own name: its name and its texts
    if (const int c = lists_.categories.find(word); c >= 0) {
        t.kind = Term::Kind::Category;
        t.name = lists_.categories.all()[size_t(c)].name;
        t.first = categoryPoints_[size_t(c)];
        return t;
    }
    if (const int r = lists_.regions.find(word); r >= 0) {
        const Region& region = lists_.regions.all()[size_t(r)];
        t.kind = Term::Kind::Region;
        t.name = region.name;
        t.first = resolved(region.local);
        for (const QString& p : resolved(region.distal))
            if (!t.first.contains(p)) t.second << p;
        return t;
    }
    if (const PointIndex::Point* p = index_->byAlias(word); p && !isLatinPiece(word)) {
        t.kind = Term::Kind::Point;
        t.name = p->name();
        t.first = {p->name()};
        return t;
    }
    if (const auto it = patterns_.constFind(word); it != patterns_.cend()) {
        t.kind = Term::Kind::Pattern;
        t.first = *it;
        return t;
    }
    if (vocabulary_.kinds(word) & (Vocabulary::Synonym | Vocabulary::Text)) return t;
    return std::nullopt;
}

void Searcher::readPiece(const QString& piece, bool excluded, std::vector<Term>& out) const
{
    auto push = [&](Term t, const QString& typed, bool respelled) {
        t.typed = typed;
        t.excluded = excluded;
        t.respelled = respelled;
        out.push_back(std::move(t));
    };
    auto text = [](const QString& word) {
        Term t;
        t.typed = t.word = t.name = word;
        return t;
    };
    // As typed first: a term copied from the program's own text is found as it
    // stands; then the word it is in another script or variant (頭痛, 沖陽).
    QStringList forms{piece};
    if (const QString w = vocabulary_.written(piece); !w.isEmpty() && w != piece) forms << w;
    for (const QString& form : forms)
        if (auto t = termFor(form)) return push(*t, piece, form != piece);
    // Texts are compared folded: 著称 and 口眼喎斜 are found as they stand.
    if (inTexts(piece)) return push(text(piece), piece, false);
    const QString t = platform::folded(piece);
    if (t.size() > kLongestRead) return push(text(piece), piece, false);

    // Several words run together (头痛失眠), or a word typed by its sound
    // (头通): the longest word at each place, a word as written before one
    // that sounds the same.
    std::vector<Term> parts;
    bool words = false; // a word of two characters or more among them
    QString unknown;
    auto part = [&](Term term, const QString& typed, bool respelled) {
        term.typed = typed;
        term.excluded = excluded;
        term.respelled = respelled;
        parts.push_back(std::move(term));
    };
    auto flush = [&] {
        if (!unknown.isEmpty() && !isJoiner(unknown)) part(text(unknown), unknown, false);
        unknown.clear();
    };
    const int longest = std::max(vocabulary_.longest(), 2);
    for (qsizetype i = 0; i < t.size();) {
        qsizetype taken = 0;
        QString word;
        bool respelled = false;
        for (qsizetype n = std::min<qsizetype>(longest, t.size() - i); n >= 2 && !taken; --n) {
            const QString candidate = t.mid(i, n);
            if (const QString w = vocabulary_.written(candidate); !w.isEmpty())
                taken = n, word = w;
            else if (candidate.endsWith(u'穴') && index_->byAlias(candidate))
                taken = n, word = candidate;
        }
        for (qsizetype n = std::min<qsizetype>(longest, t.size() - i); n >= 2 && !taken; --n) {
            const QStringList like = vocabulary_.soundingLike(QStringView(t).mid(i, n));
            if (!like.isEmpty()) taken = n, word = like.front(), respelled = true;
        }
        if (!taken)
            if (const QString w = vocabulary_.written(t.mid(i, 1)); !w.isEmpty()) taken = 1, word = w;
        if (!taken) {
            unknown += t[i++];
            continue;
        }
        flush();
        const QString typed = t.mid(i, taken);
        words = words || taken >= 2;
        if (auto term = termFor(word))
            part(*term, typed, respelled);
        else
            part(text(word), typed, respelled);
        i += taken;
    }
    flush();
    // Single characters alone are no reading of it: the term as typed, which
    // finds nothing and offers the nearest words.
    if (!words) return push(text(piece), piece, false);
    for (Term& p : parts)
        out.push_back(std::move(p));
}

bool Searcher::readLatin(const QStringList& pieces, qsizetype& at, bool excluded,
                         std::vector<Term>& out) const
{
    qsizetype end = at + 1;
    while (!excluded && end < pieces.size() && isLatinPiece(pieces[end]))
        ++end;
    auto push = [&](Term t, const QString& typed, bool respelled) {
        t.typed = typed;
        t.excluded = excluded;
        t.respelled = respelled;
        out.push_back(std::move(t));
    };
    const auto& points = index_->points();
    for (qsizetype j = end; j > at; --j) {
        const QStringList run = pieces.mid(at, j - at);
        const QString typed = run.join(u' ');
        // An English name (low back pain).
        if (lists_.treatments)
            if (const conditions::Condition* c = lists_.treatments->find(typed.toLower()))
                if (auto t = termFor(c->name)) {
                    at = j;
                    push(*t, typed, true);
                    return true;
                }
        const QString joined = PointIndex::normalised(run.join(QString()));
        if (j - at > 1) {
            // A code or pinyin typed with blanks (LI 4, zu san li) is one name.
            if (index_->byCodeOrPinyin(joined) ||
                std::any_of(points.begin(), points.end(),
                            [&](const PointIndex::Point& p) { return p.toneless.startsWith(joined); })) {
                Term t;
                t.typed = typed;
                t.word = t.name = joined;
                at = j;
                push(t, typed, false);
                return true;
            }
        }
        // A word by its sound: toutong, tou tong, tóutòng, tou2tong4.
        if (!index_->byCodeOrPinyin(joined)) {
            const QString key = pinyinKey(run.join(QString()));
            const QStringList words = key.size() >= 2 ? vocabulary_.readAs(key) : QStringList{};
            if (!words.isEmpty())
                if (auto t = termFor(words.front())) {
                    at = j;
                    push(*t, typed, true);
                    return true;
                }
        }
    }
    // One piece: a name, code, pinyin or initials as before; else pinyin of
    // several words run together (toutongshimian).
    const QString& piece = pieces[at];
    const QString key = pinyinKey(piece);
    std::vector<Match> probe(points.size());
    findName(piece, probe);
    const bool named = std::any_of(probe.begin(), probe.end(), [](const Match& m) { return m.found(); });
    if (!named && key.size() >= 4 && key.size() <= kLongestRead) {
        std::vector<QString> words;
        qsizetype i = 0;
        while (i < key.size()) {
            qsizetype n = std::min<qsizetype>(vocabulary_.longestReading(), key.size() - i);
            for (; n >= 2; --n) {
                const QStringList w = vocabulary_.readAs(key.mid(i, n));
                if (!w.isEmpty()) {
                    words.push_back(w.front());
                    break;
                }
            }
            if (n < 2) break;
            i += n;
        }
        if (i == key.size() && words.size() >= 2) {
            for (const QString& w : words)
                if (auto t = termFor(w)) push(*t, piece, true);
            ++at;
            return true;
        }
    }
    Term t;
    t.typed = t.word = t.name = piece;
    push(t, piece, false);
    ++at;
    return true;
}

std::vector<Term> Searcher::parse(const QString& query) const
{
    // Blanks and the marks that part words in a sentence part terms.
    QString spaced = query;
    for (QChar& c : spaced)
        if (c == u'，' || c == u',' || c == u'；' || c == u';' || c == u'、' || c == u'。') c = u' ';
    const QStringList pieces = splitQuery(spaced);
    std::vector<Term> terms;
    for (qsizetype i = 0; i < pieces.size();) {
        QString piece = pieces[i];
        bool excluded = false;
        if (piece.size() > 1 && (piece[0] == u'-' || piece[0] == u'－')) {
            excluded = true;
            piece = piece.mid(1);
        }
        if (isLatinPiece(piece)) {
            QStringList rest = pieces;
            rest[i] = piece;
            readLatin(rest, i, excluded, terms);
            continue;
        }
        readPiece(piece, excluded, terms);
        ++i;
    }
    return terms;
}

void Searcher::findWord(const QString& word, bool synonym, std::vector<Match>& best) const
{
    if (word.isEmpty()) return;
    const QString key = platform::folded(word);
    const auto it = occurrences_.constFind(key.front().unicode());
    if (it == occurrences_.cend()) return;
    for (const Occurrence& o : *it) {
        const TextField& field = kTextFields[o.field];
        const QString& text = folded_[o.point][o.field];
        if (text.size() - o.position < key.size() || QStringView(text).mid(o.position, key.size()) != key)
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
    const QString folded = platform::folded(term);
    const QString code = PointIndex::standardCodeKey(key);
    // A Chinese term is looked for only in the names that hold its first
    // character.
    static const std::vector<int> none;
    std::vector<int> all;
    if (latin) {
        all.resize(points.size());
        std::iota(all.begin(), all.end(), 0);
    }
    const auto found = term.isEmpty() ? namesWith_.cend() : namesWith_.constFind(folded.front().unicode());
    const std::vector<int>& candidates = latin ? all : found == namesWith_.cend() ? none : *found;
    for (const int candidate : candidates) {
        const size_t p = size_t(candidate);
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
        if (const qsizetype at = point.folded.indexOf(folded); at >= 0)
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
                const QString& wanted = k == &point.codeKey ? code : key;
                if (*k == key || *k == wanted)
                    take(Tier::Name, Column::Name, 0, whole);
                else if (k->startsWith(wanted) && (k != &point.initials || key.size() >= 2))
                    take(Tier::NamePrefix, Column::Name, 0, whole);
                else if (k == &point.toneless && key.size() >= 3 && k->contains(key))
                    take(Tier::NamePart, Column::Name, 0, whole);
            }
        }
        if (m.length != 0 && (best[p].length == 0 || better(m, best[p]))) best[p] = m;
    }
}

std::vector<Match> Searcher::matchesOf(const Term& term, Result& result) const
{
    const auto& points = index_->points();
    std::vector<Match> best(points.size());
    if (term.kind == Term::Kind::Category) {
        // Categories come from their list: the members, shown by their 特定穴.
        const Category& c = lists_.categories.all()[size_t(lists_.categories.find(term.name))];
        for (qsizetype i = 0; i < term.first.size(); ++i) {
            const int p = pointAt(term.first[i]);
            if (p < 0) continue;
            Match& m = best[size_t(p)];
            m.tier = Tier::Category;
            m.column = c.fromColumn ? Column::Category : Column::Indications;
            m.word = term.word;
            m.role = Role::First;
            m.order = int(i);
            if (c.fromColumn) {
                const QString& column = points[size_t(p)].text(Column::Category);
                for (const QString& entry : c.members)
                    if (const qsizetype at = column.indexOf(entry); at >= 0) {
                        m.start = int(at);
                        m.length = int(entry.size());
                        break;
                    }
            }
        }
        return best;
    }

    findName(term.word, best);
    // The words looked for in the texts: the term as searched (and the
    // condition's own name) directly, the other names and synonyms after them.
    QStringList direct{term.word};
    if (term.kind == Term::Kind::Condition && term.name != term.word) direct << term.name;
    if (term.kind == Term::Kind::Point && term.typed != term.word) direct << term.typed;
    QStringList others;
    if (term.kind == Term::Kind::Condition)
        for (const QString& a : conditionWords_.value(term.name))
            if (!direct.contains(a)) others << a;
    if (term.kind == Term::Kind::Region)
        for (const QString& w : lists_.regions.all()[size_t(lists_.regions.find(term.word))].words)
            if (w.size() >= 2 && !direct.contains(w) && !others.contains(w)) others << w;
    QStringList synonyms;
    for (const QString& d : direct)
        for (const QString& s : synonyms_.othersOf(d))
            if (!direct.contains(s) && !synonyms.contains(s)) synonyms << s;
    for (const QString& w : direct)
        findWord(w, false, best);
    for (const QString& w : others + synonyms)
        if (!direct.contains(w)) findWord(w, true, best);
    if (!synonyms.isEmpty() && !term.excluded) result.added.emplace_back(term.word, synonyms);

    auto assign = [&](const QStringList& names, Role role) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const int p = pointAt(names[i]);
            if (p < 0) continue;
            Match& m = best[size_t(p)];
            if (m.role != Role::None) continue;
            if (!m.found()) {
                // One of the term's points whose texts do not name it: its
                // indications show what it is for.
                m.tier = Tier::Category;
                m.column = Column::Indications;
                m.word = term.word;
            }
            m.role = role;
            m.order = int(i);
        }
    };
    if (term.kind == Term::Kind::Point) {
        const int p = pointAt(term.name);
        if (p >= 0) {
            Match& m = best[size_t(p)];
            m = Match{Tier::Name, Column::Name, 0, int(term.name.size()), false, term.name};
        }
    }
    assign(term.first, Role::First);
    assign(term.second, Role::Second);
    return best;
}

Result Searcher::search(const QString& query) const
{
    Result result;
    std::vector<Term> terms = parse(query);
    std::stable_partition(terms.begin(), terms.end(), [](const Term& t) { return !t.excluded; });
    result.parsed = terms;
    std::vector<const Term*> positive;
    for (const Term& t : result.parsed) {
        if (t.excluded) {
            result.excluded << t.word;
            continue;
        }
        positive.push_back(&t);
        result.terms << t.word;
        if (t.kind == Term::Kind::Condition && lists_.treatments)
            if (const conditions::Condition* c = lists_.treatments->find(t.name);
                c &&
                std::find(result.conditions.begin(), result.conditions.end(), c) == result.conditions.end())
                result.conditions.push_back(c);
    }
    if (positive.empty()) return result;

    const size_t n = index_->points().size();
    std::vector<std::vector<Match>> perTerm;
    for (const Term* t : positive) {
        perTerm.push_back(matchesOf(*t, result));
        if (std::none_of(perTerm.back().begin(), perTerm.back().end(),
                         [](const Match& m) { return m.found(); })) {
            const QStringList nearest = vocabulary_.nearest(t->word, kSuggestions);
            result.suggestions.emplace_back(t->typed, nearest);
        }
    }
    std::vector<bool> out(n, false);
    for (const Term& t : result.parsed)
        if (t.excluded) {
            Result ignored;
            const std::vector<Match> m = matchesOf(t, ignored);
            for (size_t p = 0; p < n; ++p)
                out[p] = out[p] || m[p].found();
        }

    const auto& points = index_->points();
    for (size_t p = 0; p < n; ++p) {
        if (out[p]) continue;
        Hit hit{&points[p], {}};
        for (const auto& best : perTerm) {
            if (!best[p].found()) break;
            hit.matches.push_back(best[p]);
        }
        if (hit.matches.size() == perTerm.size()) result.hits.push_back(std::move(hit));
    }
    // Best first: a point's own name; the points the terms name (a condition's
    // 主穴 in order, then its 配穴); then where the texts name the terms, the
    // first group of the indications before the rest, the term itself before a
    // synonym; at each step the commonly chosen points before rare ones, then
    // earlier in the texts; the standard order last.
    auto level = [&](const Hit& h, const Match& m) {
        if (m.tier == Tier::Name) return 0;
        if (m.role == Role::First) return 1;
        if (m.role == Role::Second) return 2;
        switch (m.tier) {
        case Tier::NamePrefix:
            return 3;
        case Tier::NamePart:
            return 4;
        case Tier::Category:
            return 5;
        case Tier::Indications: {
            const bool late = m.start >= firstGroupEnd_[size_t(pointAt(h.point->name()))];
            return 6 + 2 * int(m.synonym) + int(late);
        }
        default:
            return 10 + int(m.synonym);
        }
    };
    struct Key {
        int levels, orders, common, places;
    };
    std::vector<std::pair<Key, size_t>> keys;
    keys.reserve(result.hits.size());
    for (size_t i = 0; i < result.hits.size(); ++i) {
        const Hit& h = result.hits[i];
        Key k{0, 0, -commonness(*h.point), 0};
        for (const Match& m : h.matches) {
            k.levels += level(h, m);
            k.orders += m.role != Role::None ? m.order : 0;
            k.places += m.role == Role::None ? m.start : 0;
        }
        keys.emplace_back(k, i);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        return std::tuple(a.first.levels, a.first.orders, a.first.common, a.first.places) <
               std::tuple(b.first.levels, b.first.orders, b.first.common, b.first.places);
    });
    std::vector<Hit> sorted;
    sorted.reserve(keys.size());
    for (const auto& [k, i] : keys)
        sorted.push_back(std::move(result.hits[i]));
    result.hits = std::move(sorted);
    return result;
}

namespace {

// Words or names as shown, each converted on its own, joined by "、".
QString shownList(const QStringList& items)
{
    QStringList out;
    for (const QString& item : items)
        out << platform::shown(item);
    return out.join(u'、');
}

} // namespace

QString treatmentLine(const conditions::Condition& c)
{
    using platform::shown;
    QStringList main;
    for (const conditions::PointLine& line : c.main)
        main << (line.label.isEmpty() ? QString() : shown(line.label) + u'：') + shownList(line.points);
    QStringList added;
    for (const conditions::PointLine& line : c.added)
        added << shown(line.label) + u' ' + shownList(line.points);
    QString out =
        shown(QStringLiteral("%1（%2）主穴：%3。")).arg(shown(c.name), shown(c.department), main.join(u'；'));
    if (!added.isEmpty()) out += shown(QStringLiteral("配穴：%1。")).arg(added.join(u'；'));
    return out;
}

QStringList notesOf(const Result& result, bool treatments)
{
    using platform::shown;
    QStringList notes;
    for (const Term& t : result.parsed)
        // Unsaid where both read alike (頭痛 read as 头痛, shown in 繁體).
        if (const QString typed = shown(t.typed), word = shown(t.word); t.respelled && typed != word)
            notes << shown(QStringLiteral("“%1”按“%2”检索。")).arg(typed, word);
    if (!result.excluded.isEmpty())
        notes << shown(QStringLiteral("排除：%1。")).arg(shownList(result.excluded));
    if (treatments)
        for (const conditions::Condition* c : result.conditions)
            notes << treatmentLine(*c);
    for (const auto& [term, nearest] : result.suggestions)
        notes << (nearest.isEmpty() ? shown(QStringLiteral("“%1”没有找到。")).arg(shown(term))
                                    : shown(QStringLiteral("“%1”没有找到。您是不是要找：%2？"))
                                          .arg(shown(term), shownList(nearest)));
    return notes;
}

} // namespace search
