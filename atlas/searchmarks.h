#pragma once

#include <array>
#include <string_view>

namespace atlas {

// Names whose fixed marks a name search draws, in the order the search tests
// them; their marks are the entries of kFixedMarkTable that carry the name.
inline constexpr std::array<std::u16string_view, 10> kSearchMarkNames{
    u"四神聪", u"华佗夹脊", u"三角灸", u"十宣", u"四缝", u"八邪", u"腰痛穴", u"二白", u"膝眼", u"八风",
};

} // namespace atlas
