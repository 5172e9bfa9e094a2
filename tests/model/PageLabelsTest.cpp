// Page labels written into the catalog and read back from the saved file:
// the ranges in order, each prefix a text string (UTF-16 with its byte order
// mark when it is not ASCII), style and start; ranges out of order are
// refused.
#include <gtest/gtest.h>

#include "Leafwright.h"
#include "ModelTestSupport.h"
#include "PDArray.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDPageLabels.h"
#include "PDString.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace {

// Three blank pages, so the page indices that label ranges count from are 0, 1 and 2.
std::unique_ptr<TvqPDDocument> ThreePages() {
    return OpenBytes(PdfOfPages({{"/MediaBox [0 0 100 100]", ""},
                                 {"/MediaBox [0 0 100 100]", ""},
                                 {"/MediaBox [0 0 100 100]", ""}}));
}

TEST(PageLabels, WrittenRangesReadBackFromTheSavedFile) {
    TempDir dir;
    auto document = ThreePages();
    // WriteInto gets the catalog dictionary and the ranges but no page count, so the range
    // starting at 3, one past the last index here, is written like the others.
    TvqPDPageLabels::WriteInto(*document->Catalog()->Dict(),
                               {{0, "plate, лист ", TvqPDPageLabelStyle::plDecimal, 4},
                                {2, "A-", TvqPDPageLabelStyle::plLowerRoman, 1},
                                {3, "", TvqPDPageLabelStyle::plNone, 1}});
    SaveToFile(*document, dir / "labels.pdf");
    ExpectClean(dir / "labels.pdf");

    // Reading goes through a second document opened from the file, so the checks see what was
    // saved and not the objects still in memory.
    auto read = OpenFile(dir / "labels.pdf");
    auto* labels = read->Catalog()->Dict()->LookupAs<TvqPDDictionary>("PageLabels");
    ASSERT_NE(labels, nullptr);
    auto* nums = labels->LookupAs<TvqPDArray>("Nums");
    ASSERT_NE(nums, nullptr);
    // A number tree lists keys and values in turn: three ranges give 3 * 2 = 6 items.
    ASSERT_EQ(nums->Count(), 6);
    struct Expected {
        int first;
        const char* style; // nullptr: no /S
        std::string prefixBytes;
        int start;
    };
    // The length is explicit because the text holds zero bytes, at which a plain literal would
    // end: 2 bytes of mark and 12 characters of 2 bytes make 26.
    const Expected expected[] = {
        {0, "D",
         std::string("\xFE\xFF\0p\0l\0a\0t\0e\0,\0 \x04\x3B\x04\x38\x04\x41\x04\x42\0 ", 26), 4},
        {2, "r", "A-", 1},
        {3, nullptr, "", 1},
    };
    for (int i = 0; i < 3; ++i) {
        // Range i has its first page at item 2 * i and its label at 2 * i + 1, so range 2 is items
        // 4 and 5.
        SCOPED_TRACE(i);
        auto* first = nums->ItemAs<TvqPDInteger>(2 * i);
        auto* label = nums->ItemAs<TvqPDDictionary>(2 * i + 1);
        ASSERT_TRUE(first && label);
        EXPECT_EQ(first->Value(), expected[i].first);
        auto* style = label->LookupAs<TvqPDName>("S");
        EXPECT_EQ(style ? style->Text() : "", expected[i].style ? expected[i].style : "");
        auto* prefix = label->LookupAs<TvqPDString>("P");
        // A missing /P counts as an empty prefix, so the third range passes with either.
        EXPECT_EQ(prefix ? prefix->Bytes() : "", expected[i].prefixBytes);
        auto* start = label->LookupAs<TvqPDInteger>("St");
        // /St must be present even where the start is 1.
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->Value(), expected[i].start);
    }
}

TEST(PageLabels, RangesMustStartAtTheFirstPageAndAscend) {
    // In turn: no range for page 0, a start given twice, and a start lower than the one before.
    for (const std::vector<int>& firsts :
         std::vector<std::vector<int>>{{1}, {0, 2, 2}, {0, 3, 1}}) {
        auto document = ThreePages();
        std::vector<TvqPDPageLabelRange> ranges;
        for (const int first : firsts)
            ranges.push_back({first, "x", TvqPDPageLabelStyle::plDecimal, 1});
        EXPECT_THROW(TvqPDPageLabels::WriteInto(*document->Catalog()->Dict(), ranges), ExMisuse);
    }
    // No ranges take the labels away.
    auto document = ThreePages();
    TvqPDDictionary& catalog = *document->Catalog()->Dict();
    TvqPDPageLabels::WriteInto(catalog, {{0, "x", TvqPDPageLabelStyle::plDecimal, 1}});
    // An empty list is exempt from the rule that ranges start at page 0.
    TvqPDPageLabels::WriteInto(catalog, {});
    EXPECT_EQ(catalog.LookupRaw("PageLabels"), nullptr);
}

} // namespace
