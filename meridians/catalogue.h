#pragma once

#include <array>
#include <string_view>

namespace meridians {

// One meridian page: the view that shows it and its title. Its order in the
// catalogue is also the order of the "经络查询" menu items.
struct MeridianPage {
    std::string_view view;
    std::u16string_view title;
};

inline constexpr std::array<MeridianPage, 15> kMeridianCatalogue{{
    {"TForm3", u"手太阴肺经"},
    {"TForm4", u"手阳明大肠经"},
    {"TForm5", u"足阳明胃经"},
    {"TForm6", u"足太阴脾经"},
    {"TForm7", u"手少阴心经"},
    {"TForm8", u"手太阳小肠经"},
    {"TForm9", u"足太阳膀胱经"},
    {"TForm10", u"足少阴肾经"},
    {"TForm11", u"手厥阴心包经"},
    {"TForm12", u"手少阳三焦经"},
    {"TForm13", u"足少阳胆经"},
    {"TForm14", u"足厥阴肝经"},
    {"TForm15", u"督脉"},
    {"TForm16", u"任脉"},
    {"Tform17", u"经外奇穴"},
}};

} // namespace meridians
