// The blank one-page template document, opened and written, byte for byte.
#include <gtest/gtest.h>

#include "SaveTestSupport.h"

namespace {

// The template's lines, each ended by CR LF except the last.
std::string Template() {
    const std::string lines[] = {
        "%PDF-1.4",
        "1 0 obj",
        "<</Type /Catalog/Pages 2 0 R>>",
        "endobj",
        "2 0 obj",
        "<</Type /Pages/Kids [3 0 R]" + std::string(23, ' ') + "/Count 1>>",
        "endobj",
        "3 0 obj",
        "<</Type /Page/Parent 2 0 R>>",
        "endobj",
        "xref",
        "0 4",
        "0000000000 65535 f",
        "0000000010 00000 n",
        "0000000059 00000 n",
        "0000000138 00000 n",
        "trailer",
        "<</Size 4/Root 1 0 R>>",
        "startxref",
        "185",
    };
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text + "%%EOF";
}

} // namespace

TEST(Template, TemplateIsTheFixed330Bytes) {
    const std::string bytes = Template();
    EXPECT_EQ(bytes.size(), 330u);
    EXPECT_EQ(bytes.substr(185, 4), "xref");
    EXPECT_EQ(bytes.substr(138, 7), "3 0 obj");
}

TEST(Template, OpenedAndWrittenGivesTheExpectedFile) {
    auto document = OpenBytes(Template());
    const std::string written = SaveToBytes(*document);

    // The page is written first, the catalog last of the three; the file
    // had no information dictionary, so one was made (object 4 of the
    // source) with this program's producer. Dictionaries are written with
    // their keys in the order the document left them: sorted by its
    // lookups, then /Parent, /Kids and /Count set anew by the flattening of
    // the page tree.
    const std::string objects[] = {
        "%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n",
        "3 0 obj\r\n<</Type /Page /Parent 2 0 R >>\r\nendobj\r\n",
        "2 0 obj\r\n<</Kids [ 3 0 R ] /Type /Pages /Count 1 >>\r\nendobj\r\n",
        "1 0 obj\r\n<</Pages 2 0 R /Type /Catalog >>\r\nendobj\r\n",
        "4 0 obj\r\n<</Producer (Marvessa Paginor 5.0.0.297) >>\r\nendobj\r\n",
    };
    std::string expected;
    std::vector<size_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(expected.size());
        expected += object;
    }
    const size_t xref = expected.size();
    expected += "xref\r\n0 5\r\n0000000000 65535 f\r\n";
    // Entries by object number: 1 catalog, 2 tree, 3 page, 4 information.
    for (const size_t index : {3, 2, 1, 4}) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", offsets[index]);
        expected += line;
    }
    expected += "trailer\r\n<</Size 5 /Root 1 0 R /Info 4 0 R >>\r\nstartxref\r\n" +
                std::to_string(xref) + "\r\n%%EOF";
    EXPECT_EQ(written, expected);
}
