#pragma once

#include <array>
#include <string_view>

namespace atlas {

// One figure of the atlas: the menu item that chooses it, its caption and its
// bitmap file. The file name is stored, not derived from the number.
struct AtlasFigure {
    int number;
    std::string_view menuItem;
    std::u16string_view caption;
    std::string_view file;
    bool extraPoints; // listed under the nested "经外奇穴" submenu
};

// clang-format off
inline constexpr std::array<AtlasFigure, 25> kAtlasFigureTable{{
    {1, "N19", u"头面颈部", "qm00011.bmp", false},
    {2, "N20", u"胸腹部", "qm00021.bmp", false},
    {3, "N21", u"腰背臀部", "qm00031.bmp", false},
    {4, "N22", u"腋胁侧腹部", "qm00041.bmp", false},
    {5, "N23", u"上肢内侧部", "qm00051.bmp", false},
    {6, "N24", u"上肢外侧部", "qm00061.bmp", false},
    {7, "N25", u"下肢后面部", "qm00071.bmp", false},
    {8, "N44", u"下肢前面部", "qm00091.bmp", false},
    {9, "N26", u"下肢内侧部", "qm00081.bmp", false},
    {10, "N27", u"下肢外侧部", "qm000a1.bmp", false},
    {11, "N45", u"口唇内侧", "qm1401.bmp", false},
    {12, "N111", u"头顶部", "qm1201.bmp", true},
    {13, "N31", u"头部正面", "qm1301.bmp", true},
    {14, "N32", u"头部侧面", "qm1501.bmp", true},
    {15, "N33", u"舌下部", "qm1601.bmp", true},
    {16, "N34", u"腰背部", "qm1701.bmp", true},
    {17, "N35", u"胸部", "qm1801.bmp", true},
    {18, "N36", u"腹部", "qm1901.bmp", true},
    {19, "N37", u"手掌部", "qm2001.bmp", true},
    {20, "N38", u"手背部", "qm2101.bmp", true},
    {21, "N39", u"上肢前面", "qm2201.bmp", true},
    {22, "N40", u"上肢后面", "qm2301.bmp", true},
    {23, "N41", u"臀部", "qm2401.bmp", true},
    {24, "N42", u"下肢部", "qm2501.bmp", true},
    {25, "N43", u"脚掌面", "qm2601.bmp", true},
}};

// A point drawn at a fixed centre on one figure, besides the table rows.
struct FixedMark {
    int figure;
    std::u16string_view name;
    int x, y;
    bool drawnBySearch; // drawn with the other marks of its name by a name search
};

inline constexpr std::array<FixedMark, 43> kFixedMarkTable{{
    {2, u"期门", 134, 204, false},
    {2, u"章门", 107, 303, false},
    {2, u"阴廉", 151, 453, false},
    {2, u"足五里", 151, 467, false},
    {3, u"会阳", 210, 441, false},
    {4, u"环跳", 139, 407, false},
    {16, u"华佗夹脊", 196, 196, true},
    {16, u"华佗夹脊", 196, 208, true},
    {16, u"华佗夹脊", 196, 218, true},
    {16, u"华佗夹脊", 196, 228, true},
    {16, u"华佗夹脊", 196, 238, true},
    {16, u"华佗夹脊", 196, 250, true},
    {16, u"华佗夹脊", 196, 265, true},
    {16, u"华佗夹脊", 196, 275, true},
    {16, u"华佗夹脊", 196, 288, true},
    {16, u"华佗夹脊", 196, 305, true},
    {16, u"华佗夹脊", 195, 318, true},
    {16, u"华佗夹脊", 195, 329, true},
    {16, u"华佗夹脊", 195, 340, true},
    {16, u"华佗夹脊", 195, 354, true},
    {16, u"华佗夹脊", 195, 366, true},
    {16, u"华佗夹脊", 195, 380, true},
    {18, u"三角灸", 196, 228, true},
    {19, u"十宣", 169, 183, true},
    {19, u"十宣", 183, 175, true},
    {19, u"十宣", 194, 183, true},
    {19, u"十宣", 211, 203, true},
    {19, u"四缝", 179, 210, true},
    {19, u"四缝", 196, 214, true},
    {19, u"四缝", 210, 229, true},
    {20, u"八邪", 168, 245, true},
    {20, u"八邪", 192, 247, true},
    {20, u"八邪", 215, 276, true},
    {20, u"腰痛穴", 181, 315, true},
    {21, u"二白", 169, 321, true},
    {24, u"膝眼", 189, 173, true},
    {24, u"八风", 165, 426, true},
    {24, u"八风", 176, 428, true},
    {24, u"八风", 186, 428, true},
    {12, u"百会", 176, 247, false},
    {12, u"四神聪", 176, 259, true},
    {12, u"四神聪", 165, 248, true},
    {12, u"四神聪", 187, 247, true},
}};

// Figure pictures are drawn for a surface of this size.
inline constexpr int kFigureWidth = 378;
inline constexpr int kFigureHeight = 529;
// clang-format on

constexpr bool figuresNumberedInOrder()
{
    for (size_t i = 0; i < kAtlasFigureTable.size(); ++i)
        if (kAtlasFigureTable[i].number != int(i) + 1) return false;
    return true;
}
static_assert(figuresNumberedInOrder());

} // namespace atlas
