// The page labels of a document: the catalog's /PageLabels number tree,
// whose ranges tell viewers what to show in place of the page numbers. A
// range starts at a page and holds every page up to the next range's first;
// each page is labelled with the range's prefix followed by its number within
// the range, from the range's start, in the range's style.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TvqPDDictionary;

// How a range numbers its pages (/S): not at all (the prefix alone), in
// decimal digits, in upper or lower case roman numerals, or in upper or lower
// case letters.
enum class TvqPDPageLabelStyle {
    plNone,
    plDecimal,
    plUpperRoman,
    plLowerRoman,
    plUpperLetters,
    plLowerLetters
};

struct TvqPDPageLabelRange {
    int32_t firstPage = 0; // the page index (0 for page 1) the range starts at
    std::string prefix;    // UTF-8
    TvqPDPageLabelStyle style = TvqPDPageLabelStyle::plDecimal;
    int32_t start = 1; // the number of its first page
};

class TvqPDPageLabels {
public:
    // Gives the catalog a /PageLabels tree of one node whose /Nums hold the
    // ranges, which must start at page 0 and follow each other in ascending
    // order of their first pages (else ExMisuse); the prefixes are text strings.
    // No ranges remove the catalog's labels.
    static void WriteInto(TvqPDDictionary& catalog, const std::vector<TvqPDPageLabelRange>& ranges);
};
