/*
 * Checks how page sizes in millimetres become keys, format names and groups. MakeFormat writes a
 * key with the longer side first and FormatName reads the format from it. SortByFormat orders the
 * pages by such keys, and GroupByFormat needs that sorted list, because its groups hold positions
 * in it, counted from 1, and not page numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PageFormats.h"

namespace {
std::vector<std::string> Texts(const std::vector<PageSortKey>& keys) {
    std::vector<std::string> texts;
    for (const PageSortKey& key : keys)
        texts.push_back(key.Text());
    return texts;
}
} // namespace

TEST(PageFormatsTest, MakeFormatSnapsAndOrdersSides) {
    struct Case {
        double width, height;
        std::string key, format;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A side within 1 mm of a standard one snaps to it: 296 x 211 becomes 297 x 210. Each side
    // snaps by itself, so 1472 becomes 1471 although the pair is no format; the name is then the
    // key. Not-a-number counts as 0 and infinity as 99999.
    const Case cases[] = {
        {210, 297, "0297x0210", "A4"},
        {296, 211, "0297x0210", "A4"},
        {295, 210, "0295x0210", "0295x0210"}, // 2 mm off: no snap
        {148, 210, "0210x0148", "A4"},        // A5 counts as A4
        {420, 297, "0420x0297", "A3"},
        {1188, 842, "1189x0841", "A0"},
        {1682, 1190, "1682x1189", "A0x2"},
        {1261, 296, "1261x0297", "A4x6"},
        {2378, 841, "2378x0841", "A1x4"}, // a side that is no standard one
        {1471, 1472, "1471x1471", "1471x1471"},
        {100, 100, "0100x0100", "0100x0100"},
        {0, 0, "0000x0000", "0000x0000"},
        {5, 12000, "12000x0005", "12000x0005"},
        {nan, std::numeric_limits<double>::infinity(), "99999x0000", "99999x0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(MakeFormat(c.width, c.height), c.key);
        EXPECT_EQ(FormatName(c.key), c.format);
    }
}

TEST(PageFormatsTest, SortsA4PortraitA3AndA4LandscapeGivenInPoints) {
    // There are 72 points to 25.4 mm, so 595 points come to about 209.9 mm and snap to 210.
    const double pointsPerMm = 2.83464;
    const std::vector<PageSize> sizes = {{595 / pointsPerMm, 842 / pointsPerMm},
                                         {1191 / pointsPerMm, 842 / pointsPerMm},
                                         {842 / pointsPerMm, 595 / pointsPerMm}};
    const std::vector<PageSortKey> sorted = SortByFormat(sizes);
    EXPECT_EQ(Texts(sorted),
              (std::vector<std::string>{"0297x0210 |0001", "0297x0210 |0003", "0420x0297 |0002"}));
    // Positions 1 and 2 of the sorted list are pages 1 and 3, the two A4 sheets; the A3 sheet,
    // page 2, is at position 3.
    EXPECT_EQ(GroupByFormat(sorted), (std::vector<FormatGroup>{{"A4", {1, 2}}, {"A3", {3}}}));
}

TEST(PageFormatsTest, SortRoundsHalvesToEvenAndComparesSidesAsNumbers) {
    // 150.5 and 100.5 go down to 150 and 100, 151.5 and 99.5 up to 152 and 100. Compared as text,
    // 12000 would come before 9000.
    const std::vector<PageSize> sizes = {{12000, 10}, {150.5, 100.5}, {151.5, 99.5}, {9000, 10}};
    EXPECT_EQ(Texts(SortByFormat(sizes)),
              (std::vector<std::string>{"0150x0100 |0002", "0152x0100 |0003", "9000x0010 |0004",
                                        "12000x0010 |0001"}));
}

TEST(PageFormatsTest, PagesOfOneFormatFormOneGroupWhateverSortsBetween) {
    // A5 and A4 are both "A4"; 279 x 216 sorts between them.
    const std::vector<PageSize> sizes = {
        {210, 148}, {279, 216}, {297, 210}, {210, 297}, {100, 100}};
    // Pages 3 and 4 have the same key, and the page number then decides their order.
    const std::vector<PageSortKey> sorted = SortByFormat(sizes);
    EXPECT_EQ(Texts(sorted),
              (std::vector<std::string>{"0100x0100 |0005", "0210x0148 |0001", "0279x0216 |0002",
                                        "0297x0210 |0003", "0297x0210 |0004"}));
    // Groups stand in the order of their first position, so A4 with 2, 4 and 5 comes before the
    // sheet at position 3.
    EXPECT_EQ(
        GroupByFormat(sorted),
        (std::vector<FormatGroup>{{"0100x0100", {1}}, {"A4", {2, 4, 5}}, {"0279x0216", {3}}}));
    EXPECT_EQ(GroupByFormat({}), std::vector<FormatGroup>{});
}
