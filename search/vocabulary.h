#pragma once

#include "search/lists.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace search {

// Every word the search knows: point names and standard names, conditions and
// their other names, categories, regions, patterns, synonyms and the phrases
// of the indications. A typed term is read against it: split where it holds
// several words (头痛失眠), found by its sound (toutong, 头通), and when it
// finds nothing, the nearest words are offered.
class Vocabulary {
public:
    // What a word names; a word may name several things.
    enum Kind : quint8 {
        Condition = 1, // a condition's name or other name
        Synonym = 2,   // a word of the synonym table
        Region = 4,    // a region, alone or with a word of complaint (膝盖疼)
        Category = 8,  // a category of points (募穴)
        Pattern = 16,  // a pattern, symptom or region of the treatments (肝阳上亢)
        Point = 32,    // a point's name or standard name
        Text = 64,     // a phrase of the indications
    };

    void add(const QString& word, quint8 kinds);
    // Indexes the readings of every word of two characters or more (the
    // phrases of the texts aside: a homophone is typed for a complaint, not
    // for a phrase); after the last add.
    void index(Readings readings);

    // What `word` names; 0 when it is no word.
    quint8 kinds(const QString& word) const { return kinds_.value(word, 0); }
    bool contains(QStringView word) const { return kinds_.contains(word.toString()); }
    // The word `typed` is, written as the vocabulary holds it: itself, or the
    // word it is in another script or variant (頭痛 -> 头痛); empty for none.
    QString written(QStringView typed) const;
    // The length of the longest word.
    int longest() const { return longest_; }
    int longestReading() const { return longestReading_; }

    // The words read as `key` (toneless syllables run together, "toutong"),
    // the likeliest first: conditions, then synonyms, regions and so on.
    QStringList readAs(const QString& key) const;
    // The words that sound as `term` (Chinese) does, of its length, those
    // sharing most characters with it first; never `term` itself.
    QStringList soundingLike(QStringView term) const;
    // Up to `limit` words nearest a term that found nothing: homophones,
    // words that differ from it by one character, and for Latin letters the
    // readings and English names a letter or two away.
    QStringList nearest(const QString& term, int limit) const;

    const Readings& readings() const { return readings_; }

private:
    int rank(const QString& word) const; // lower is likelier

    QHash<QString, quint8> kinds_;
    QHash<QString, QString> written_; // folded word -> the word
    QStringList words_;
    QHash<QString, std::vector<int>> byReading_; // reading -> words
    QHash<char16_t, std::vector<int>> byCharacter_;
    Readings readings_;
    int longest_ = 0, longestReading_ = 0;
};

// The edit distance between two texts, stopping early beyond `most`.
int editDistance(QStringView a, QStringView b, int most);

} // namespace search
