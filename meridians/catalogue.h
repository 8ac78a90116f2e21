#pragma once

#include <array>
#include <span>
#include <string_view>

namespace meridians {

// Where the five detail rows ("定位", "主治", "操作", "特定穴", "附注") stand on a
// page: captions, raised frames and value labels, top to bottom.
struct DetailLayout {
    int captionLeft;
    std::array<int, 5> captionTops;
    int bevelLeft, bevelWidth;
    std::array<int, 5> bevelTops, bevelHeights;
    int valueLeft, valueWidth;
    std::array<int, 5> valueTops, valueHeights;
    std::array<int, 5> valueFontPixels;
};

// clang-format off
inline constexpr DetailLayout kStandardDetail{
    5, {324, 363, 402, 441, 480},                           // captions
    73, 720, {317, 356, 395, 434, 473}, {34, 34, 34, 33, 33}, // frames
    80, 705, {324, 363, 402, 441, 480}, {26, 26, 26, 20, 20}, // values
    {13, 13, 13, 13, 13}};

// The lung page sits 16 px higher.
inline constexpr DetailLayout kLungDetail{
    5, {308, 347, 386, 425, 464},
    73, 720, {301, 340, 379, 418, 457}, {34, 34, 34, 33, 33},
    80, 705, {308, 347, 386, 425, 464}, {26, 26, 26, 20, 20},
    {13, 13, 13, 13, 13}};

// The bladder page, with 67 names, moves its rows down and right; four of its
// values keep the view's default 10 px text.
inline constexpr DetailLayout kBladderDetail{
    21, {337, 376, 415, 454, 493},
    97, 688, {328, 369, 408, 447, 486}, {36, 34, 34, 33, 33},
    104, 673, {336, 376, 415, 454, 493}, {27, 26, 26, 20, 20},
    {13, 10, 10, 10, 10}};

// The point names of each page in display order, ten to a row.
inline constexpr std::u16string_view kLUNames[] = {
    u"中府", u"云门", u"天府", u"侠白", u"尺泽", u"孔最", u"列缺", u"经渠", u"太渊", u"鱼际",
    u"少商",
};
inline constexpr std::u16string_view kLINames[] = {
    u"商阳", u"二间", u"三间", u"合谷", u"阳溪", u"偏历", u"温溜", u"下廉", u"上廉", u"手三里",
    u"曲池", u"肘髎", u"手五里", u"臂臑", u"肩髃", u"巨骨", u"天鼎", u"扶突", u"口和髎", u"迎香",
};
inline constexpr std::u16string_view kSTNames[] = {
    u"承泣", u"四白", u"巨髎", u"地仓", u"大迎", u"颊车", u"下关", u"头维", u"人迎", u"水突",
    u"气舍", u"缺盆", u"气户", u"库房", u"屋翳", u"膺窗", u"乳中", u"乳根", u"不容", u"承满",
    u"梁门", u"关门", u"太乙", u"滑肉门", u"天枢", u"外陵", u"大巨", u"水道", u"归来", u"气冲",
    u"髀关", u"伏兔", u"阴市", u"梁丘", u"犊鼻", u"足三里", u"上巨虚", u"条口", u"下巨虚", u"丰隆",
    u"解溪", u"冲阳", u"陷谷", u"内庭", u"厉兑",
};
inline constexpr std::u16string_view kSPNames[] = {
    u"隐白", u"大都", u"太白", u"公孙", u"商丘", u"三阴交", u"漏谷", u"地机", u"阴陵泉", u"血海",
    u"箕门", u"冲门", u"府舍", u"腹结", u"大横", u"腹哀", u"食窦", u"天溪", u"胸乡", u"周荣",
    u"大包",
};
inline constexpr std::u16string_view kHTNames[] = {
    u"极泉", u"青灵", u"少海", u"灵道", u"通里", u"阴郄", u"神门", u"少府", u"少冲",
};
inline constexpr std::u16string_view kSINames[] = {
    u"少泽", u"前谷", u"后溪", u"腕骨", u"阳谷", u"养老", u"支正", u"小海", u"肩贞", u"臑俞",
    u"天宗", u"秉风", u"曲垣", u"肩外俞", u"肩中俞", u"天窗", u"天容", u"颧髎", u"听宫",
};
inline constexpr std::u16string_view kBLNames[] = {
    u"睛明", u"攒竹", u"眉冲", u"曲差", u"五处", u"承光", u"通天", u"络却", u"玉枕", u"天柱",
    u"大杼", u"风门", u"肺俞", u"厥阴俞", u"心俞", u"督俞", u"膈俞", u"肝俞", u"胆俞", u"脾俞",
    u"胃俞", u"三焦俞", u"肾俞", u"气海俞", u"大肠俞", u"关元俞", u"小肠俞", u"膀胱俞", u"中膂俞", u"白环俞",
    u"上髎", u"次髎", u"中髎", u"下髎", u"会阳", u"承扶", u"殷门", u"浮郄", u"委阳", u"委中",
    u"附分", u"魄户", u"膏肓", u"神堂", u"譩譆", u"膈关", u"魂门", u"阳纲", u"意舍", u"胃仓",
    u"肓门", u"志室", u"胞肓", u"秩边", u"合阳", u"承筋", u"承山", u"飞扬", u"跗阳", u"昆仑",
    u"仆参", u"申脉", u"金门", u"京骨", u"束骨", u"足通谷", u"至阴",
};
inline constexpr std::u16string_view kKINames[] = {
    u"涌泉", u"然谷", u"太溪", u"大钟", u"水泉", u"照海", u"复溜", u"交信", u"筑宾", u"阴谷",
    u"横骨", u"大赫", u"气穴", u"四满", u"中注", u"肓俞", u"商曲", u"石关", u"阴都", u"腹通谷",
    u"幽门", u"步廊", u"神封", u"灵墟", u"神藏", u"彧中", u"俞府",
};
inline constexpr std::u16string_view kPCNames[] = {
    u"天池", u"天泉", u"曲泽", u"郄门", u"间使", u"内关", u"大陵", u"劳宫", u"中冲",
};
inline constexpr std::u16string_view kTENames[] = {
    u"关冲", u"液门", u"中渚", u"阳池", u"外关", u"支沟", u"会宗", u"三阳络", u"四渎", u"天井",
    u"清冷渊", u"消泺", u"臑会", u"肩髎", u"天髎", u"天牖", u"翳风", u"瘈脉", u"颅息", u"角孙",
    u"耳门", u"耳和髎", u"丝竹空",
};
inline constexpr std::u16string_view kGBNames[] = {
    u"瞳子髎", u"听会", u"上关", u"颔厌", u"悬颅", u"悬厘", u"曲鬓", u"率谷", u"天冲", u"浮白",
    u"头窍阴", u"完骨", u"本神", u"阳白", u"头临泣", u"目窗", u"正营", u"承灵", u"脑空", u"风池",
    u"肩井", u"渊腋", u"辄筋", u"日月", u"京门", u"带脉", u"五枢", u"维道", u"居髎", u"环跳",
    u"风市", u"中渎", u"膝阳关", u"阳陵泉", u"阳交", u"外丘", u"光明", u"阳辅", u"悬钟", u"丘墟",
    u"足临泣", u"地五会", u"侠溪", u"足窍阴",
};
inline constexpr std::u16string_view kLRNames[] = {
    u"大敦", u"行间", u"太冲", u"中封", u"蠡沟", u"中都", u"膝关", u"曲泉", u"阴包", u"足五里",
    u"阴廉", u"急脉", u"章门", u"期门",
};
inline constexpr std::u16string_view kGVNames[] = {
    u"长强", u"腰俞", u"腰阳关", u"命门", u"悬枢", u"脊中", u"中枢", u"筋缩", u"至阳", u"灵台",
    u"神道", u"身柱", u"陶道", u"大椎", u"哑门", u"风府", u"脑户", u"强间", u"后顶", u"百会",
    u"前顶", u"顖会", u"上星", u"神庭", u"素髎", u"人中", u"兑端", u"龈交",
};
inline constexpr std::u16string_view kCVNames[] = {
    u"会阴", u"曲骨", u"中极", u"关元", u"石门", u"气海", u"阴交", u"神阙", u"水分", u"下脘",
    u"建里", u"中脘", u"上脘", u"巨阙", u"鸠尾", u"中庭", u"膻中", u"玉堂", u"紫宫", u"华盖",
    u"璇玑", u"天突", u"廉泉", u"承浆",
};
inline constexpr std::u16string_view kEXNames[] = {
    u"四神聪", u"印堂", u"鱼腰", u"上明", u"太阳", u"球后", u"鼻通", u"金津", u"玉液", u"夹承浆",
    u"牵正", u"翳明", u"安眠", u"颈臂", u"三角灸", u"提托", u"子宫穴", u"定喘", u"结核穴", u"华佗夹脊",
    u"胃管下俞", u"痞根", u"腰眼", u"十七椎", u"十宣", u"四缝", u"中魁", u"八邪", u"落枕穴", u"腰痛穴",
    u"中泉", u"二白", u"臂中", u"肘尖", u"肩前", u"环中", u"四强", u"百虫窝", u"鹤顶", u"膝眼",
    u"胆囊穴", u"阑尾穴", u"八风", u"独阴", u"里内庭",
};

// Name grid of each page: the tops of its rows and the lefts of its columns.
inline constexpr int kLURowTops[] = {117, 149};
inline constexpr int kLUColumnLefts[] = {101, 160, 218, 277, 335, 394, 452, 511, 569, 628};
inline constexpr int kLIRowTops[] = {105, 131};
inline constexpr int kLIColumnLefts[] = {100, 158, 217, 291, 350, 416, 475, 533, 600, 674};
inline constexpr int kSTRowTops[] = {94, 120, 146, 172, 198};
inline constexpr int kSTColumnLefts[] = {90, 149, 207, 266, 340, 407, 481, 556, 622, 697};
inline constexpr int kSPRowTops[] = {118, 144, 170};
inline constexpr int kSPColumnLefts[] = {106, 165, 231, 290, 348, 407, 481, 540, 598, 673};
inline constexpr int kHTRowTops[] = {125};
inline constexpr int kHTColumnLefts[] = {148, 206, 265, 323, 382, 440, 499, 557, 616};
inline constexpr int kSIRowTops[] = {128, 160};
inline constexpr int kSIColumnLefts[] = {98, 157, 223, 282, 356, 439, 497, 556, 614, 673};
inline constexpr int kBLRowTops[] = {84, 110, 136, 162, 188, 214, 240};
inline constexpr int kBLColumnLefts[] = {90, 149, 223, 274, 348, 423, 489, 564, 638, 705};
inline constexpr int kKIRowTops[] = {88, 120, 153};
inline constexpr int kKIColumnLefts[] = {100, 158, 217, 275, 334, 392, 451, 509, 568, 626};
inline constexpr int kPCRowTops[] = {104};
inline constexpr int kPCColumnLefts[] = {121, 179, 238, 296, 355, 413, 472, 530, 589};
inline constexpr int kTERowTops[] = {105, 138, 170};
inline constexpr int kTEColumnLefts[] = {97, 171, 254, 312, 371, 429, 488, 546, 621, 679};
inline constexpr int kGBRowTops[] = {120, 146, 172, 198, 224};
inline constexpr int kGBColumnLefts[] = {95, 170, 244, 327, 401, 476, 534, 593, 651, 710};
inline constexpr int kLRRowTops[] = {94, 127};
inline constexpr int kLRColumnLefts[] = {119, 178, 236, 295, 353, 412, 470, 529, 587, 646};
inline constexpr int kGVRowTops[] = {96, 128, 161};
inline constexpr int kGVColumnLefts[] = {113, 171, 230, 312, 371, 429, 488, 546, 605, 671};
inline constexpr int kCVRowTops[] = {122, 154, 187};
inline constexpr int kCVColumnLefts[] = {137, 195, 254, 312, 371, 429, 488, 546, 605, 663};
inline constexpr int kEXRowTops[] = {102, 128, 154, 180, 206};
inline constexpr int kEXColumnLefts[] = {31, 122, 196, 255, 329, 404, 462, 537, 611, 694};

struct Position {
    int x, y;
};

// One meridian page. Its place in the catalogue is also the order of the
// "经络查询" menu items, whose captions are the titles.
struct MeridianPage {
    std::string_view view;                       // the view's object name
    std::u16string_view title;                   // the heading, also the menu caption
    std::span<const std::u16string_view> names;  // point names, display order
    std::u16string_view startPoint;              // shown at creation; empty for none
    Position titlePosition;
    std::span<const int> rowTops;
    std::span<const int> columnLefts;
    int namePixels;                              // character height of the names
    const DetailLayout* detail;
};

inline constexpr std::array<MeridianPage, 15> kMeridianCatalogue{{
    {"TForm3", u"手太阴肺经", kLUNames, {}, {38, 26}, kLURowTops, kLUColumnLefts, 16, &kLungDetail},
    {"TForm4", u"手阳明大肠经", kLINames, {}, {26, 20}, kLIRowTops, kLIColumnLefts, 19, &kStandardDetail},
    {"TForm5", u"足阳明胃经", kSTNames, {}, {26, 26}, kSTRowTops, kSTColumnLefts, 19, &kStandardDetail},
    {"TForm6", u"足太阴脾经", kSPNames, {}, {33, 34}, kSPRowTops, kSPColumnLefts, 19, &kStandardDetail},
    {"TForm7", u"手少阴心经", kHTNames, {}, {33, 26}, kHTRowTops, kHTColumnLefts, 19, &kStandardDetail},
    {"TForm8", u"手太阳小肠经", kSINames, {}, {26, 20}, kSIRowTops, kSIColumnLefts, 19, &kStandardDetail},
    {"TForm9", u"足太阳膀胱经", kBLNames, {}, {35, 29}, kBLRowTops, kBLColumnLefts, 16, &kBladderDetail},
    {"TForm10", u"足少阴肾经", kKINames, {}, {33, 26}, kKIRowTops, kKIColumnLefts, 19, &kStandardDetail},
    {"TForm11", u"手厥阴心包经", kPCNames, {}, {26, 20}, kPCRowTops, kPCColumnLefts, 19, &kStandardDetail},
    {"TForm12", u"手少阳三焦经", kTENames, {}, {42, 28}, kTERowTops, kTEColumnLefts, 19, &kStandardDetail},
    {"TForm13", u"足少阳胆经", kGBNames, {}, {39, 42}, kGBRowTops, kGBColumnLefts, 19, &kStandardDetail},
    {"TForm14", u"足厥阴肝经", kLRNames, {}, {33, 20}, kLRRowTops, kLRColumnLefts, 19, &kStandardDetail},
    {"TForm15", u"督脉", kGVNames, u"后顶", {39, 26}, kGVRowTops, kGVColumnLefts, 19, &kStandardDetail},
    {"TForm16", u"任脉", kCVNames, {}, {65, 46}, kCVRowTops, kCVColumnLefts, 19, &kStandardDetail},
    {"Tform17", u"经外奇穴", kEXNames, {}, {33, 26}, kEXRowTops, kEXColumnLefts, 19, &kStandardDetail},
}};
// clang-format on

constexpr size_t pointCount()
{
    size_t n = 0;
    for (const MeridianPage& p : kMeridianCatalogue)
        n += p.names.size();
    return n;
}

constexpr bool rowsOfTen()
{
    for (const MeridianPage& p : kMeridianCatalogue)
        if (p.rowTops.size() != (p.names.size() + 9) / 10 ||
            p.columnLefts.size() < (p.names.size() < 10 ? p.names.size() : 10) || p.columnLefts.size() > 10)
            return false;
    return true;
}

static_assert(kMeridianCatalogue.size() == 15);
static_assert(pointCount() == 406);
static_assert(rowsOfTen(), "each page needs one row top per ten names and a column left per name of a row");
// Points per page, as the page table gives them.
inline constexpr std::array<size_t, 15> kPointsPerPage{11, 20, 45, 21, 9,  19, 67, 27,
                                                       9,  23, 44, 14, 28, 24, 45};

constexpr bool pointsPerPageMatch()
{
    for (size_t i = 0; i < kMeridianCatalogue.size(); ++i)
        if (kMeridianCatalogue[i].names.size() != kPointsPerPage[i]) return false;
    return true;
}
static_assert(pointsPerPageMatch());

} // namespace meridians
