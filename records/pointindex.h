#pragma once

#include "records/columns.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace records {

// Every point of the acupoint table, read once, with the keys people type: the
// start of its Chinese name, toneless pinyin with or without spaces ("zusanli",
// "zu san li"), initials ("zsl") or the standard code in any case ("st36",
// "EX-HN1"). The one place the program's additions read names, pinyin, codes
// and fields from; the views' own lookups go to their table handles.
class PointIndex {
public:
    struct Point {
        std::array<QString, kColumnNames.size()> columns; // as stored, by Column
        QString toneless;                                 // zusanli
        QString initials;                                 // zsl
        QString codeKey;                                  // st36, exhn1
        int order = 0;                                    // standard order of the code, for ties

        const QString& text(Column c) const { return columns[static_cast<size_t>(c)]; }
        const QString& name() const { return text(Column::Name); }
        const QString& pinyin() const { return text(Column::Pinyin); }
        const QString& code() const { return text(Column::Code); }
        // The figure that shows the point (图序) and its centre there: 0 and
        // nothing when the row gives no such number.
        int figure() const;
        std::optional<QPoint> centre() const;
    };

    // Reads every row of the acupoint table. 穴名, 拼音 and 代码 must be there
    // (raises platform::Error otherwise); other columns a table lacks read as
    // empty.
    static PointIndex fromTable();
    explicit PointIndex(std::vector<Point> points);

    // The index of the table now in the data directory, read on first use and
    // again when the table file changes; nullptr when the table has no pinyin or
    // codes (or cannot be read), in which case the additions stay quiet.
    static std::shared_ptr<const PointIndex> shared();
    // The same, or raises the error that kept the table from being read (it
    // names the file and what is wrong), for those that cannot do without it.
    static std::shared_ptr<const PointIndex> required();

    // The best candidates for `typed`: exact matches first, then those that
    // begin with it, then those that contain it; at most `limit`.
    std::vector<const Point*> candidates(const QString& typed, size_t limit) const;

    const Point* find(const QString& name) const;
    // In standard order (LU1 … CV24, then the extra points).
    const std::vector<Point>& points() const { return points_; }

    // The one point whose standard code (any case, hyphens and blanks ignored,
    // older channel letters as textbooks print them: DU20, REN12, SJ5, P6, LIV3)
    // or whole toneless pinyin (blanks ignored) is `typed`; nothing when no point
    // or several points answer to it.
    const Point* byCodeOrPinyin(const QString& typed) const;
    // A code key with the older channel letters replaced by the standard ones:
    // "du20" -> "gv20", "p6" -> "pc6"; other keys as they are.
    static QString standardCodeKey(const QString& key);

    // The standard names of the points the table keeps under older names or
    // short forms (水沟 -> 人中), read with the table from standard-names.tsv in
    // the data directory when it is there.
    const QHash<QString, QString>& standardNames() const { return standardNames_; }
    void setStandardNames(QHash<QString, QString> names) { standardNames_ = std::move(names); }
    // The standard names that stand for the table's `name` (人中 -> 水沟).
    QStringList standardNamesOf(const QString& name) const;
    // The point a typed name stands for when it is not the table's name: a
    // standard name (水沟), or a name or standard name with "穴" appended
    // (足三里穴, 水沟穴); else the code or pinyin of one point (byCodeOrPinyin).
    const Point* byAlias(const QString& typed) const;
    // standard-names.tsv: a header "标准名<TAB>表中穴名", then one pair a line;
    // raises platform::Error naming the file and line of anything malformed.
    static QHash<QString, QString> parseStandardNames(const QString& text, const QString& file);

    // "足三里 zúsānlǐ ST36" and the six fields, one "归经：…" line each: what
    // "复制全部" copies.
    // `show` gives each text as shown (the script's forms); by default as stored.
    static QString card(const Point& p, QString (*show)(const QString&) = nullptr);
    // The same as HTML: the head as a heading, the fields as a table, each
    // field as cardText gives it.
    static QString cardHtml(const Point& p, QString (*show)(const QString&) = nullptr);
    // One field as a printed card holds it: cut after kCardFieldCap characters,
    // with a note saying so.
    static QString cardText(const QString& text);
    // About three quarters of an A4 page at 10.5 points, so a field never
    // outgrows its page (a longer one can stall the layout of print and PDF).
    static constexpr qsizetype kCardFieldCap = 1500;
    // "zú sān lǐ" -> "zúsānlǐ"
    static QString joinedPinyin(const QString& pinyin);

    // "zú sān lǐ" -> "zusanli"; ü counts as u.
    static QString toneless(const QString& pinyin);
    // What a typed key is compared as: lower case, without blanks and hyphens.
    static QString normalised(const QString& typed);

private:
    std::vector<Point> points_;
    QHash<QString, int> byName_;            // name -> its place in points_
    QHash<QString, QString> standardNames_; // standard name -> the table's name
    QHash<QString, int> byKey_;             // code or toneless pinyin -> its one point, -1 for several
};

inline const QString kStandardNamesFile = QStringLiteral("standard-names.tsv");

// The point that a typed text stands for, when the text is no point's name but
// a name typed in traditional characters (陰陵泉), a standard name or a name
// with "穴" appended (水沟, 足三里穴), or the code or full pinyin of exactly one
// point (see byAlias); otherwise nothing, and the caller goes on with the text
// as typed.
struct TypedName {
    QString name;    // simplified, as the table holds it
    bool replaceBox; // a code, pinyin or standard name, not a form of the name
};
std::optional<TypedName> resolveTyped(const QString& typed);

} // namespace records
