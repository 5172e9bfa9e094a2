// Paper formats of drawing sheets: the size key of a page, the format it names
// (the ISO A series and the multiple formats of the drawing standards), the
// order pages are sorted in, and the grouping of sorted pages into one file
// per format. Sizes are in millimetres.
#pragma once

#include <compare>
#include <string>
#include <vector>

struct PageSize {
    double width;
    double height;
};

// The sort key of one page: its sides in whole millimetres after snapping,
// longer first, and its number in the merged document before sorting.
struct PageSortKey {
    long longSide;
    long shortSide;
    int page;

    // "0297x0210": both sides with at least four digits.
    std::string SizeKey() const;
    // "0297x0210 |0007": the size key and the page number with at least four digits.
    std::string Text() const;

    // Longer side, then shorter side, then page number.
    auto operator<=>(const PageSortKey&) const = default;
};

// The size key of a page of width and height, whole millimetres given as real
// numbers. Each side within 1.5 mm of a standard side is set to it; sides are
// capped at 99999 mm, and a side that is no number counts as 0.
std::string MakeFormat(double width, double height);

// The format of a page of width and height in millimetres: each side rounded
// to whole millimetres (halves to the even neighbour), snapped as MakeFormat
// does, and named as FormatName does.
std::string FormatOf(double width, double height);

// The format a size key stands for ("A4", "A0x2", ...), or the size key
// itself when it is no standard format.
std::string FormatName(const std::string& sizeKey);

// The sort keys of pages whose sizes are given in page order (page 1 first),
// each side rounded to whole millimetres with halves going to the even
// neighbour, in ascending order.
std::vector<PageSortKey> SortByFormat(const std::vector<PageSize>& sizes);

// The pages of one format: positions in the sorted document (1-based),
// ascending.
struct FormatGroup {
    std::string name;
    std::vector<int> pages;

    bool operator==(const FormatGroup&) const = default;
};

// One group per format name of the sorted keys, in the order the names first
// occur. Keys of other names may sort between two keys of one format (A5
// counts as A4); their pages still go to that one format's group.
std::vector<FormatGroup> GroupByFormat(const std::vector<PageSortKey>& sorted);

// The page numbers first to last; none when last is below first.
std::vector<int> PageRun(int first, int last);
