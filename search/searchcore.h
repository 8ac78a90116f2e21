#pragma once

#include "records/pointindex.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace search {

// Everyday and classical words for the same complaint, concept or region, one
// group per line of synonyms.tsv: the standard term as the point texts write
// it, a TAB, the other words separated by "、". A word finds every word of the
// groups it belongs to.
class Synonyms {
public:
    Synonyms() = default;
    // Raises platform::Error naming the file and line of anything malformed or
    // past the limits of a text source (platform/limits.h): a line too long, a
    // group too large, a word whose groups hold too many words together.
    static Synonyms parse(const QString& text, const QString& file);
    // Reads the table from the data directory (see kSynonymsFile); raises
    // platform::dataFileError.
    static Synonyms fromDataDirectory();

    // The other words of every group that holds `word`, standard terms first.
    QStringList othersOf(const QString& word) const;
    const std::vector<QStringList>& groups() const { return groups_; }

private:
    std::vector<QStringList> groups_;
    QHash<QString, std::vector<int>> groupsOf_;
};

inline const QString kSynonymsFile = QStringLiteral("synonyms.tsv");

// The terms of a query: split at blanks of any width, empty parts dropped.
QStringList splitQuery(const QString& query);

// Where a term matched, from best to weakest: the name, pinyin, initials or
// code; the meridian or a special-point category; the indications; the
// location or the notes.
enum class Tier { Name = 0, NamePrefix, NamePart, Category, Indications, Other };

struct Match {
    Tier tier = Tier::Other;
    records::Column column = records::Column::Name;
    int start = 0, length = 0; // in that column's text
    bool synonym = false;      // found through a synonym of the typed term
    QString word;              // the word that matched (the term or its synonym)
};

struct Hit {
    const records::PointIndex::Point* point = nullptr;
    std::vector<Match> matches; // one per term, in query order
    // The match to show beside the name: the first term's, unless that is the
    // name itself and another term matched a text.
    const Match& shown() const;
};

struct Result {
    QStringList terms;                                  // as searched
    std::vector<std::pair<QString, QStringList>> added; // term -> synonyms also searched
    std::vector<Hit> hits;                              // best first
};

// The search over every point: a point is found when every term matches its
// name (exact, beginning or part), toneless pinyin, initials, code, meridian,
// special-point categories, location, indications or notes, directly or
// through a synonym. Built once; a search reads no table and no file.
class Searcher {
public:
    Searcher(std::shared_ptr<const records::PointIndex> index, Synonyms synonyms);

    Result search(const QString& query) const;

    const records::PointIndex& index() const { return *index_; }
    const Synonyms& synonyms() const { return synonyms_; }

private:
    struct Occurrence {
        quint16 point;
        quint8 field;
        quint16 position;
    };
    // The best match of one word, per point.
    void findWord(const QString& word, bool synonym, std::vector<Match>& best) const;
    void findName(const QString& term, std::vector<Match>& best) const;

    std::shared_ptr<const records::PointIndex> index_;
    Synonyms synonyms_;
    // Every character of the searched texts, where it stands: a word is looked
    // for only where its first character does.
    QHash<char16_t, std::vector<Occurrence>> occurrences_;
};

// Whether `m` is better than `other` (a lower tier, an earlier place, a direct
// match before a synonym).
bool better(const Match& m, const Match& other);

} // namespace search
