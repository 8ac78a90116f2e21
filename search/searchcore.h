#pragma once

#include "records/pointindex.h"
#include "search/lists.h"
#include "search/vocabulary.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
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

// What a term of the query stands for beyond its words.
struct Term {
    enum class Kind {
        Text,      // words to find in the texts (and names, pinyin, codes)
        Point,     // one point, by a standard name, a code or with 穴 appended
        Condition, // a condition: its 主穴, then its 配穴
        Category,  // a category of points: its members
        Region,    // a region of the body: its local, then its distal points
        Pattern,   // a pattern, symptom or region of the treatments: its points
    };
    QString typed; // the part of the query it was read from
    QString word;  // what is searched: the word meant (头痛 for 头通 or toutong)
    Kind kind = Kind::Text;
    bool excluded = false;  // typed with "-" before it
    bool respelled = false; // read by its sound, a typing slip or another script
    QString name;           // the condition, category, region or point it names
    QStringList first;      // points that rank first: 主穴, local points, members
    QStringList second;     // then these: 配穴, distal points
};

// How a point stands to a term beyond its texts.
enum class Role : quint8 { None, First, Second };

struct Match {
    Tier tier = Tier::Other;
    records::Column column = records::Column::Name;
    int start = 0, length = 0; // in that column's text
    bool synonym = false;      // found through a synonym of the typed term
    QString word;              // the word that matched (the term or its synonym)
    Role role = Role::None;    // one of the term's own points
    int order = 0;             // its place in the term's list
    bool found() const { return length > 0 || role != Role::None; }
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
    std::vector<Term> parsed;                           // the same, read; excluded terms after them
    QStringList excluded;                               // terms typed with "-"
    std::vector<std::pair<QString, QStringList>> added; // term -> synonyms also searched
    std::vector<Hit> hits;                              // best first
    // The conditions the query names, for their treatment above the results.
    std::vector<const conditions::Condition*> conditions;
    // Terms that found nothing, with the nearest words.
    std::vector<std::pair<QString, QStringList>> suggestions;
};

// The search over every point: a point is found when every term matches its
// name (exact, beginning or part), toneless pinyin, initials, code, meridian,
// special-point categories, location, indications or notes, directly or
// through a synonym, or is one of the points a term names (a condition's,
// region's or category's). Built once; a search reads no table and no file.
class Searcher {
public:
    Searcher(std::shared_ptr<const records::PointIndex> index, Synonyms synonyms, Lists lists = {});

    Result search(const QString& query) const;
    // The terms a query is read as, without searching.
    std::vector<Term> parse(const QString& query) const;

    const records::PointIndex& index() const { return *index_; }
    const Synonyms& synonyms() const { return synonyms_; }
    const Lists& lists() const { return lists_; }
    const Vocabulary& vocabulary() const { return vocabulary_; }
    // How commonly a point is chosen: from the treatments (主穴 counting
    // double) and the classical groups.
    int commonness(const records::PointIndex::Point& p) const;

private:
    struct Occurrence {
        quint16 point;
        quint8 field;
        quint16 position;
    };
    // The best match of one word, per point.
    void findWord(const QString& word, bool synonym, std::vector<Match>& best) const;
    void findName(const QString& term, std::vector<Match>& best) const;
    // Every point a term finds, best match each.
    std::vector<Match> matchesOf(const Term& term, Result& result) const;
    bool inTexts(const QString& word) const;
    // One piece of the query (between blanks) read as terms.
    void readPiece(const QString& piece, bool excluded, std::vector<Term>& out) const;
    bool readLatin(const QStringList& pieces, qsizetype& at, bool excluded, std::vector<Term>& out) const;
    std::optional<Term> termFor(const QString& word) const;
    void buildVocabulary();
    int pointAt(const QString& name) const;
    // The region a text names, or the region of the longest region word in it; -1 for none.
    int regionIn(const QString& text) const;

    std::shared_ptr<const records::PointIndex> index_;
    Synonyms synonyms_;
    Lists lists_;
    Vocabulary vocabulary_;
    // Every character of the searched texts, where it stands: a word is looked
    // for only where its first character does.
    QHash<char16_t, std::vector<Occurrence>> occurrences_;
    // The searched texts of each point as matching compares them (platform::folded),
    // by field of kTextFields: a word in any script finds them, at the same places.
    static constexpr size_t kTextFieldCount = 5;
    std::vector<std::array<QString, kTextFieldCount>> folded_;
    QHash<QString, int> pointAt_;                 // name -> index in points()
    std::vector<int> commonness_;                 // per point
    std::vector<int> firstGroupEnd_;              // per point: where the first group of indications ends
    std::vector<QStringList> categoryPoints_;     // per category
    QHash<QString, QStringList> patterns_;        // label -> its points
    QHash<QString, QStringList> conditionWords_;  // condition -> its other names that the texts use
    QHash<QString, int> labelRegions_;            // a treatment line's label -> the region it names
    QHash<char16_t, std::vector<int>> namesWith_; // folded character -> the points whose names hold it
};

// What to tell about a search beside its results, one sentence each: the terms
// read otherwise than typed (“便密”按“便秘”检索), the terms excluded, the
// treatment of each condition named, and for a term that found nothing the
// nearest words (您是不是要找：…). In the script in use, each word shown as a
// whole (platform::shown).
// `treatments` false leaves the treatments out (a window shows them apart).
QStringList notesOf(const Result& result, bool treatments = true);
// A condition's treatment in one line: 主穴 (by type where it has types), then
// 配穴 by pattern, symptom or region; in the script in use.
QString treatmentLine(const conditions::Condition& c);

// Whether `m` is better than `other` (a lower tier, an earlier place, a direct
// match before a synonym).
bool better(const Match& m, const Match& other);

} // namespace search
