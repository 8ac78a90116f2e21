#pragma once

#include "conditions/treatments.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace records {
class PointIndex;
}

namespace search {

// The readings of Chinese characters in toneless pinyin, the most common
// first (便: bian, pian): how a typed term sounds, to find the word meant when
// it was typed by its sound (toutong) or with a homophone (头通, 便密).
class Readings {
public:
    Readings() = default;
    // readings.tsv: one character a line, a TAB, its readings separated by ",".
    // Raises platform::Error naming the file and line of anything malformed.
    static Readings parse(const QString& text, const QString& file);
    static Readings fromDataDirectory();

    bool empty() const { return offsets_.isEmpty(); }
    // The readings of `c`, most common first; none for a character not listed.
    QStringList of(QChar c) const;
    // Every way `word` may be read, syllables joined ("toutong"), the common
    // readings first, at most `limit`; none when a character has no reading.
    QStringList wordReadings(QStringView word, int limit) const;

private:
    QStringList syllables_;
    std::vector<quint16> ids_;
    QHash<char16_t, std::pair<quint32, quint8>> offsets_; // character -> first id, count
};

// The groups of points that a word names: the classical groups listed by their
// members (四总穴), the special-point categories gathered from the table's
// 特定穴 column (井穴, 募穴, 八会穴).
struct Category {
    QString name;
    QStringList aliases;
    bool fromColumn = false; // members are the points whose 特定穴 names one of `members`
    QStringList members;     // the points, as written, or the 特定穴 entries
    int line = 0;
};

class Categories {
public:
    Categories() = default;
    // categories.tsv: a header "类别<TAB>别称<TAB>来源<TAB>成员", then one
    // category a line; 来源 is 穴名 or 特定穴. Raises platform::Error naming the
    // file and line of anything malformed.
    static Categories parse(const QString& text, const QString& file);
    static Categories fromDataDirectory();
    const std::vector<Category>& all() const { return categories_; }
    // The category `word` names (its name or an alias), or -1.
    int find(const QString& word) const;

private:
    std::vector<Category> categories_;
    QHash<QString, int> byWord_;
};

// The entries of a point's 特定穴 column: "输穴（五行属土）；原穴" -> 输穴, 原穴.
QStringList categoryEntries(const QString& column);

// A region of the body, the words people call it by, and the points chosen for
// a complaint there: local points near it, distal points along the channels
// that pass it.
struct Region {
    QString name;
    QStringList words;
    QStringList local, distal; // as written: the table's names or standard names
    int line = 0;
};

class Regions {
public:
    Regions() = default;
    // regions.tsv: a header "部位<TAB>称呼<TAB>局部<TAB>远端", then one region a
    // line. Raises platform::Error naming the file and line of anything
    // malformed, or a word given to two regions.
    static Regions parse(const QString& text, const QString& file);
    static Regions fromDataDirectory();
    const std::vector<Region>& all() const { return regions_; }
    // The region `word` names: a word of it, alone or with a word of complaint
    // after it (膝, 膝盖疼, 脖子酸痛); -1 for none.
    int find(const QString& word) const;
    // The words of complaint that may follow a region's word.
    static const QStringList& complaintWords();

private:
    std::vector<Region> regions_;
    QHash<QString, int> byWord_;
};

inline const QString kReadingsFile = QStringLiteral("readings.tsv");
inline const QString kCategoriesFile = QStringLiteral("categories.tsv");
inline const QString kRegionsFile = QStringLiteral("regions.tsv");

// Everything the search knows beyond the points and the synonyms. Any of it
// may be missing; the search then does without.
struct Lists {
    std::shared_ptr<const conditions::Treatments> treatments;
    Categories categories;
    Regions regions;
    Readings readings;
    // Reads each list from the data directory; what cannot be read stays empty
    // and its error goes to `problems`.
    static Lists fromDataDirectory(QStringList* problems = nullptr);
};

} // namespace search
