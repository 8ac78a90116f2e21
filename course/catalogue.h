#pragma once

#include <array>
#include <span>
#include <string_view>

namespace course {

// One colour window of a channel: the slot of the window bank that draws the
// rows lower < xh < upper, in the slot's colour.
struct WindowSpec {
    int slot, lower, upper;
};

// One of the twenty channels of the course view.
struct CourseEntry {
    std::u16string_view caption;   // as listed in the drop-down box
    std::u16string_view direction; // shown beside "经脉走向："
    std::string_view text;         // course text file (GBK)
    std::string_view picture;      // course picture file
    std::string_view startKey;     // the row before the channel's first segment
    std::span<const WindowSpec> windows;
    int endNumber; // the animation stops on the first row above it
};

// clang-format off
inline constexpr WindowSpec kWindows1[] = {{3, 10001, 10039}, {16, 10038, 10049}, {5, 10048, 10069}, {6, 10068, 10148}};
inline constexpr WindowSpec kWindows2[] = {{1, 10147, 10203}, {2, 10202, 10233}, {3, 10232, 10268}, {4, 10267, 10281}, {5, 10280, 10289}, {6, 10288, 10298}};
inline constexpr WindowSpec kWindows3[] = {{3, 10297, 10308}, {1, 10307, 10360}, {5, 10359, 10370}, {4, 10369, 10374}, {6, 10373, 10383}, {7, 10382, 10402}, {8, 10401, 10438}, {9, 10437, 10454}, {10, 10453, 10518}, {11, 10517, 10542}, {12, 10541, 10547}};
inline constexpr WindowSpec kWindows4[] = {{1, 10546, 10633}, {3, 10632, 10644}, {5, 10643, 10654}};
inline constexpr WindowSpec kWindows5[] = {{3, 10653, 10730}, {1, 10729, 10778}};
inline constexpr WindowSpec kWindows6[] = {{1, 10777, 10859}, {2, 10858, 10890}, {4, 10889, 10897}, {3, 10896, 10928}, {6, 10927, 10955}};
inline constexpr WindowSpec kWindows7[] = {{1, 10954, 10965}, {5, 10964, 10982}, {4, 10981, 11022}, {3, 11021, 11044}, {6, 11043, 11182}};
inline constexpr WindowSpec kWindows8[] = {{1, 11181, 11254}, {5, 11253, 11286}, {3, 11285, 11293}, {7, 11292, 11298}};
inline constexpr WindowSpec kWindows9[] = {{3, 11297, 11340}, {1, 11339, 11413}, {5, 11412, 11423}};
inline constexpr WindowSpec kWindows10[] = {{1, 11422, 11494}, {2, 11493, 11510}, {4, 11509, 11521}, {3, 11520, 11574}, {6, 11573, 11580}, {13, 11579, 11599}, {8, 11598, 11610}, {14, 11609, 11635}, {10, 11634, 11649}, {5, 11648, 11686}, {15, 11685, 11698}};
inline constexpr WindowSpec kWindows11[] = {{1, 11697, 11812}, {2, 11811, 11863}, {4, 11862, 11901}, {3, 11900, 11942}, {6, 11941, 11985}, {13, 11984, 12009}, {8, 12008, 12016}, {14, 12015, 12034}, {10, 12033, 12085}, {5, 12084, 12093}};
inline constexpr WindowSpec kWindows12[] = {{1, 12092, 12181}, {5, 12180, 12273}};
inline constexpr WindowSpec kWindows13[] = {{8, 12365, 12367}, {2, 12366, 12390}, {4, 12389, 12426}, {16, 12424, 12438}};
inline constexpr WindowSpec kWindows14[] = {{8, 12272, 12274}, {2, 12273, 12289}, {4, 12288, 12349}, {13, 12348, 12365}, {6, 12364, 12366}};
inline constexpr WindowSpec kWindows15[] = {{3, 12437, 12490}, {1, 12489, 12510}, {7, 12509, 12544}};
inline constexpr WindowSpec kWindows16[] = {{3, 12543, 12553}, {1, 12552, 12569}};
inline constexpr WindowSpec kWindows17[] = {{1, 12568, 12622}};
inline constexpr WindowSpec kWindows18[] = {{1, 12621, 12727}};
inline constexpr WindowSpec kWindows19[] = {{1, 12726, 12797}};
inline constexpr WindowSpec kWindows20[] = {{1, 12796, 12902}};

inline constexpr std::array<CourseEntry, 20> kCourseCatalogue{{
    {u"手太阴肺经", u"由胸走手", "jlzx1.txt", "qmf001a.bmp", "10001", kWindows1, 10148},
    {u"手阳明大肠经", u"由手走头", "jlzx2.txt", "qmf002a.bmp", "10147", kWindows2, 10298},
    {u"足阳明胃经", u"由头走足", "jlzx3.txt", "qmf003a.bmp", "10297", kWindows3, 10547},
    {u"足太阴脾经", u"由足走胸", "jlzx4.txt", "qmf004a.bmp", "10546", kWindows4, 10654},
    {u"手少阴心经", u"由胸走手", "jlzx5.txt", "qmf005a.bmp", "10653", kWindows5, 10778},
    {u"手太阳小肠经", u"由手走头", "jlzx6.txt", "qmf006a.bmp", "10777", kWindows6, 10955},
    {u"足太阳膀胱经", u"由头走足", "jlzx7.txt", "qmf007a.bmp", "10954", kWindows7, 11182},
    {u"足少阴肾经", u"由足走胸", "jlzx8.txt", "qmf008a.bmp", "11181", kWindows8, 11298},
    {u"手厥阴心包经", u"由胸走手", "jlzx9.txt", "qmf009a.bmp", "11297", kWindows9, 11423},
    {u"手少阳三焦经", u"由手走头", "jlzx10.txt", "qmf010a.bmp", "11422", kWindows10, 11698},
    {u"足少阳胆经", u"由头走足", "jlzx11.txt", "qmf011a.bmp", "11697", kWindows11, 12093},
    {u"足厥阴肝经", u"由足走胸", "jlzx12.txt", "qmf012a.bmp", "12092", kWindows12, 12273},
    {u"任脉", u"由腹走面", "jlzx14.txt", "qmf014a.bmp", "12365", kWindows13, 12438},
    {u"督脉", u"由臀走头", "jlzx13.txt", "qmf013a.bmp", "12272", kWindows14, 12366},
    {u"冲脉", u"由腹走面", "jlzx15.txt", "qmf015a.bmp", "12437", kWindows15, 12544},
    {u"带脉", u"绕腹一周", "jlzx16.txt", "qmf016a.bmp", "12543", kWindows16, 12569},
    {u"阴维脉", u"由胫走颈", "jlzx17.txt", "qmf019a.bmp", "12568", kWindows17, 12622},
    {u"阳维脉", u"由足走头", "jlzx18.txt", "qmf020a.bmp", "12621", kWindows18, 12727},
    {u"阴跷脉", u"由足走头", "jlzx19.txt", "qmf017a.bmp", "12726", kWindows19, 12797},
    {u"阳跷脉", u"由足走头", "jlzx20.txt", "qmf018a.bmp", "12796", kWindows20, 12902},
}};
// clang-format on

// Drawn at once when "手太阴肺经" is chosen: a short red stroke.
struct Stroke {
    int x1, y1, x2, y2;
};
inline constexpr Stroke kLungOpeningStroke{217, 287, 217, 291};

// Course pictures are drawn at this size.
inline constexpr int kCoursePictureWidth = 411;
inline constexpr int kCoursePictureHeight = 529;

} // namespace course
