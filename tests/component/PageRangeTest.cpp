// Page-range texts and the page numbers they name.
#include <gtest/gtest.h>

#include <climits>

#include "ComponentTestSupport.h"

namespace {

// The numbers as "3 1 2", or the error's message.
std::string Parse(const std::string& text, int32_t count) {
    try {
        std::string result;
        for (int32_t n : TvqCustomPDFDocument::ParsePageRange(text, count))
            result += (result.empty() ? "" : " ") + std::to_string(n);
        return result;
    } catch (const EInvalidPageError& error) {
        return std::string("error: ") + error.what();
    }
}

} // namespace

TEST(PageRange, TextsNameTheirPagesInOrder) {
    const struct {
        std::string text;
        int32_t count;
        std::string expected;
    } cases[] = {
        {"", 5, "1 2 3 4 5"},
        {"3,1-2", 5, "3 1 2"},
        {"2-", 5, "2 3 4 5"},
        {"-2", 5, "1 2"},
        {"-", 5, "1 2 3 4 5"},
        {"1,1", 5, "1 1"},
        {"1 2", 5, "1 2"},
        {"0003", 5, "3"},
        {"+2", 5, "2"},
        {"5-3", 5, "error: Invalid page range (5-3)"},
        {"1-6", 5, "error: Invalid page range (1-6)"},
        {"0", 5, "error: Invalid page number (0)"},
        {"6", 5, "error: Invalid page number (6)"},
        {"-1", 5, "1"},
        {"1,a", 5, "error: Invalid page range (1,a)"},
        {"1,", 5, "error: Invalid page range (1,)"},
        {"1,,2", 5, "error: Invalid page range (1,,2)"},
        {",1", 5, "error: Invalid page range (,1)"},
        {"x-2", 5, "error: Invalid page range (x-2)"},
        {"0-2", 5, "error: Invalid page range (0-2)"},
        {"1--3", 5, "error: Invalid page range (1--3)"},
        {"99999999999", 5, "error: Invalid page range (99999999999)"},
        // Blanks and quotes: blanks separate items and are dropped around
        // them; a quoted item keeps its blanks and commas.
        {"  4 ,\t1  ", 5, "4 1"},
        {"1, ", 5, "1"},
        {"\"2 - 4\",5", 5, "2 3 4 5"},
        {"\"1,2\"", 5, "error: Invalid page range (\"1,2\")"},
        {"\"3\"\"\"", 5, "error: Invalid page range (\"3\"\"\")"},
        {"\"3\"5", 5, "3 5"},
        {"   ", 5, ""},
        // A document without pages: the range of all pages is 1-0.
        {"", 0, "error: Invalid page range (1-0)"},
        {"1", 0, "error: Invalid page number (1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" of " + std::to_string(c.count));
        EXPECT_EQ(Parse(c.text, c.count), c.expected);
    }
}

TEST(PageRange, AHugeClaimedCountIsRefusedInsteadOfExhaustingMemory) {
    // A damaged file's /Count can claim two thousand million pages; a list of
    // them would need gigabytes.
    EXPECT_EQ(Parse("", INT32_MAX),
              "error: Invalid page range (1-" + std::to_string(INT32_MAX) + ")");
    EXPECT_EQ(Parse("5", INT32_MAX), "5");
    EXPECT_EQ(TvqCustomPDFDocument::ParsePageRange("1-100000", INT32_MAX).size(), 100000u);
}
