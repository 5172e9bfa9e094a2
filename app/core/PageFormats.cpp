/*
 * Names page sizes and sorts and groups pages by them. Sides in millimetres are rounded, snapped
 * to standard lengths and joined into a key, long side first, which FormatName looks up.
 * SortByFormat yields the keys that GroupByFormat then expects.
 */
#include "PageFormats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "TextHelpers.h"

namespace {
// Standard sides, in the order they are tried.
constexpr std::array<double, 15> kSnapSides = {210,  148,  297,  420, 594, 841,  1189, 1682,
                                               2523, 1783, 1261, 891, 630, 1051, 1471};

// The largest side a key holds; larger ones come only from damaged page boxes.
constexpr double kMaxSide = 99999;

struct Format {
    const char* sizeKey;
    const char* name;
};

// Tested in this order; the first match wins.
constexpr std::array<Format, 20> kFormats = {{
    {"0210x0148", "A4"},   {"0297x0210", "A4"},   {"0420x0297", "A3"},   {"0594x0420", "A2"},
    {"0841x0594", "A1"},   {"1189x0841", "A0"},   {"1682x1189", "A0x2"}, {"2523x1189", "A0x3"},
    {"1783x0841", "A1x3"}, {"1261x0594", "A2x3"}, {"0891x0420", "A3x3"}, {"0630x0297", "A4x3"},
    {"2378x0841", "A1x4"}, {"1682x0594", "A2x4"}, {"1189x0420", "A3x4"}, {"0841x0297", "A4x4"},
    {"2102x0594", "A2x5"}, {"1486x0420", "A3x5"}, {"1051x0297", "A4x5"}, {"1261x0297", "A4x6"},
}};

// Under 1.5 mm off counts as standard: 211 gives 210, while 212 stays 212.
long SnappedSide(double side) {
    // Written as a negation so that NaN, like a negative side, gives 0.
    if (!(side >= 0)) return 0;
    for (double standard : kSnapSides)
        if (std::fabs(side - standard) < 1.5) return long(standard);
    // Capped before the conversion, since a huge or infinite value would not fit a long.
    return long(std::nearbyint(std::min(side, kMaxSide)));
}

// Ordering the sides makes portrait and landscape sheets share one key.
PageSortKey KeyOf(double width, double height, int page) {
    const long a = SnappedSide(width);
    const long b = SnappedSide(height);
    return {std::max(a, b), std::min(a, b), page};
}
} // namespace

std::string PageSortKey::SizeKey() const {
    return ZeroPadded(longSide, 4) + "x" + ZeroPadded(shortSide, 4);
}

std::string PageSortKey::Text() const {
    return SizeKey() + " |" + ZeroPadded(page, 4);
}

std::string MakeFormat(double width, double height) {
    return KeyOf(width, height, 0).SizeKey();
}

std::string FormatOf(double width, double height) {
    return FormatName(MakeFormat(std::nearbyint(width), std::nearbyint(height)));
}

// An unlisted size keeps its key as its name, such as 0250x0200.
std::string FormatName(const std::string& sizeKey) {
    for (const Format& format : kFormats)
        if (sizeKey == format.sizeKey) return format.name;
    return sizeKey;
}

std::vector<PageSortKey> SortByFormat(const std::vector<PageSize>& sizes) {
    std::vector<PageSortKey> keys;
    keys.reserve(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        keys.push_back(
            KeyOf(std::nearbyint(sizes[i].width), std::nearbyint(sizes[i].height), int(i + 1)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Positions count from 1 in the sorted list, not in the input. The map is needed because different
// keys can share a name: 0210x0148, 0250x0200, 0297x0210 give A4 positions 1 and 3.
std::vector<FormatGroup> GroupByFormat(const std::vector<PageSortKey>& sorted) {
    std::vector<FormatGroup> groups;
    std::map<std::string, size_t> groupOf;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const std::string name = FormatName(sorted[i].SizeKey());
        const auto [it, isNew] = groupOf.try_emplace(name, groups.size());
        if (isNew) groups.push_back({name, {}});
        groups[it->second].pages.push_back(int(i + 1));
    }
    return groups;
}

// Both ends are included; a last below first gives an empty list.
std::vector<int> PageRun(int first, int last) {
    std::vector<int> pages;
    for (int page = first; page <= last; ++page)
        pages.push_back(page);
    return pages;
}
