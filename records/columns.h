#pragma once

#include <array>
#include <string_view>

namespace records {

// The columns of the acupoint table. The views read 穴名 … 附注 and the three
// figure columns; 拼音 and 代码 serve finding points by pinyin and standard code.
// The source files hold the first nine; the atlas placements supply the last
// three.
enum class Column {
    Name,
    Meridian,
    Location,
    Indications,
    Technique,
    Category,
    Notes,
    Pinyin,
    Code,
    Traditional,
    HongKong,
    Figure,
    X,
    Y
};

inline constexpr std::array<std::u16string_view, 14> kColumnNames{
    u"穴名",   // point name, the key
    u"归经",   // meridian
    u"定位",   // location
    u"主治",   // indications
    u"操作",   // technique
    u"特定穴", // special-point categories
    u"附注",   // notes
    u"拼音",   // pinyin with tone marks, one syllable per character
    u"代码",   // standard code (LU1, EX-HN1 …)
    u"繁体",   // the name in traditional characters, reviewed (後谿, 魚際)
    u"港澳",   // its Hong Kong form where that differs, else empty
    u"图序",   // atlas figure number
    u"横座标", // x of the point's centre on that figure
    u"纵座标", // y of the point's centre
};

inline constexpr size_t kSourceColumnCount = 11;

constexpr std::u16string_view columnName(Column c)
{
    return kColumnNames[static_cast<size_t>(c)];
}

// The database file, its alias and its index field.
inline constexpr std::u16string_view kAcupointAlias = u"PTS";
inline constexpr std::u16string_view kAcupointTable = u"xwsjk.DB";
// Rows the table may hold: the catalogue names 406 points, a few thousand is
// ample, and every view and the search read them all.
inline constexpr int kAcupointRowCap = 5000;

} // namespace records
