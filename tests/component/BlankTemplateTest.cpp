// The blank one-page template a component without a document starts from.
#include <gtest/gtest.h>

#include "BlankTemplate.h"
#include "ComponentTestSupport.h"

// The expected file is built from a table of lines and offsets, so a mismatch names the line where
// it starts rather than just reporting two unequal strings.
TEST(BlankTemplate, IsTheFixedBytesWithExactOffsets) {
    const std::string& bytes = BlankTemplatePdf();
    ASSERT_EQ(bytes.size(), 330u);
    const struct {
        // Offsets count the two bytes of each line end: "%PDF-1.4" has 8 characters, so the next
        // line starts at 10.
        size_t offset;
        std::string line;
    } lines[] = {
        {0, "%PDF-1.4"},
        {10, "1 0 obj"},
        {19, "<</Type /Catalog/Pages 2 0 R>>"},
        {51, "endobj"},
        {59, "2 0 obj"},
        {68, "<</Type /Pages/Kids [3 0 R]" + std::string(23, ' ') + "/Count 1>>"},
        {130, "endobj"},
        {138, "3 0 obj"},
        {147, "<</Type /Page/Parent 2 0 R>>"},
        {177, "endobj"},
        {185, "xref"},
        {191, "0 4"},
        {196, "0000000000 65535 f"},
        {216, "0000000010 00000 n"},
        {236, "0000000059 00000 n"},
        {256, "0000000138 00000 n"},
        {276, "trailer"},
        {285, "<</Size 4/Root 1 0 R>>"},
        {309, "startxref"},
        {320, "185"},
        {325, "%%EOF"},
    };
    std::string expected;
    for (const auto& entry : lines) {
        SCOPED_TRACE(entry.line);
        // Checked before the line is appended, this proves the table against itself; 10, 59 and
        // 138 are also the offsets in the xref entries, and 185 is the startxref value.
        EXPECT_EQ(expected.size(), entry.offset);
        expected += entry.line;
        // The last line has no line end: 325 plus the five characters of "%%EOF" gives 330.
        if (entry.offset != 325) expected += "\r\n";
    }
    EXPECT_EQ(bytes, expected);
}

TEST(BlankTemplate, LoadsAsOnePageWithoutABox) {
    PlatformMemoryStream stream(BlankTemplatePdf());
    TvqCustomPDFDocument document;
    ASSERT_TRUE(document.OpenStream(stream, ""));
    EXPECT_EQ(document.PageCount(), 1);
    EXPECT_TRUE(document.Warnings().empty());
    // Asked for its size, the page without a box is shown as US Letter, as
    // readers show it, and says so.
    EXPECT_EQ(document.PageSizeIn(1, muPoints), std::make_pair(612.0, 792.0));
    // The warning arises from the size request, since the list was still empty after loading.
    ASSERT_EQ(document.Warnings().size(), 1u);
    EXPECT_NE(document.Warnings()[0].find("US Letter"), std::string::npos);
}
