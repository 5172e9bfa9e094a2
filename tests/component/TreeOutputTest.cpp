// What is written from a file whose pages or catalog are held oddly (pages
// held in /Kids, a page named twice, a fragment a repair left in /Kids, a
// catalog held in the trailer or lost, a very deep tree, a /Count missing or
// short) is a sound file:
// qpdf finds nothing wrong and counts the pages the component reported, and
// each page has the size and looks as the same page of a plain file does.
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "FixturePdf.h"
#include "PDFDocument.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The pages are 200 points wide and 300, 400 or 500 high; the content
// stream of a page (object 2, 3 or 4) draws its diagonal.
constexpr int kHeights[] = {300, 400, 500};

int ContentOf(int height) {
    return height / 100 - 1;
}

std::string DiagonalOf(int height) {
    return "4 w 20 20 m 180 " + std::to_string(height - 20) + " l S";
}

std::string PageOf(int height, const std::string& entries = "/Type /Page") {
    return "<< " + entries + " /MediaBox [0 0 200 " + std::to_string(height) + "] /Contents " +
           std::to_string(ContentOf(height)) + " 0 R >>";
}

constexpr const char* kCatalog = "<< /Type /Catalog /Pages 5 0 R >>";

// A file of the objects from 5 on, the contents 2 to 4 and the catalog 1
// (none when empty). Without cross-reference data the file is rebuilt from
// its objects.
std::string FileOf(const std::vector<std::string>& objects, const std::string& trailer,
                   bool crossReference = true, const std::string& catalog = kCatalog) {
    FixturePdf pdf;
    if (!catalog.empty()) pdf.Object(1, catalog);
    for (const int height : kHeights)
        pdf.Stream(ContentOf(height), "", DiagonalOf(height));
    for (size_t i = 0; i < objects.size(); ++i)
        pdf.Object(static_cast<int>(i) + 5, objects[i]);
    if (crossReference) return pdf.Finish(trailer);
    pdf.Raw("trailer\n<< " + trailer + " >>\n%%EOF\n");
    return pdf.Bytes();
}

// Page 6 under node 5 down a chain of that many nodes.
std::vector<std::string> ChainOf(int depth) {
    std::vector<std::string> objects;
    const int page = depth + 5;
    for (int node = 5; node < page; ++node)
        objects.push_back("<< /Type /Pages /Kids [" + std::to_string(node + 1) +
                          " 0 R] /Count 1 >>");
    objects.push_back(PageOf(300));
    return objects;
}

} // namespace

TEST(TreeOutput, OddlyHeldPagesAndCatalogsAreWrittenSound) {
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        std::vector<int> heights;
        std::vector<std::string> warnings;
    } cases[] = {
        {"pages-in-kids",
         FileOf({"<< /Type /Pages /Kids [" + PageOf(300) + " 6 0 R << /Type /Pages /Kids [" +
                     PageOf(500) + "] >>] /Count 3 >>",
                 PageOf(400)},
                "/Root 1 0 R"),
         {300, 400, 500},
         {}},
        {"page-named-twice",
         FileOf({"<< /Type /Pages /Kids [6 0 R 7 0 R 6 0 R] /Count 3 >>", PageOf(300), PageOf(400)},
                "/Root 1 0 R"),
         {300, 400, 300},
         {}},
        {"fragment-in-repaired-kids",
         FileOf({"<< /Type /Pages /Kids [6 0 R << >> 7 0 R] /Count 3 >>", PageOf(300), PageOf(400)},
                "/Root 1 0 R", false),
         {300, 400},
         {"File repaired: its cross-reference data was damaged and has been rebuilt",
          "Page tree claims 3 pages, 2 found"}},
        {"catalog-in-trailer",
         FileOf({"<< /Type /Pages /Kids [6 0 R] /Count 1 >>", PageOf(500)},
                "/Root << /Type /Catalog /Pages 5 0 R >>", true, ""),
         {500},
         {}},
        {"no-catalog",
         FileOf({"<< /Type /Pages /Kids [6 0 R 7 0 R] /Count 2 >>", PageOf(300), PageOf(500)}, "",
                true, ""),
         {300, 500},
         {"No catalog found: a new one is made over the page tree (object 5)"}},
        {"a-hundred-thousand-levels", FileOf(ChainOf(100000), "/Root 1 0 R"), {300}, {}},
        // A /Count that is missing or short hides no page the tree holds.
        {"count-missing",
         FileOf({"<< /Type /Pages /Kids [6 0 R 7 0 R] >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                 "<< /Type /Pages /Kids [8 0 R 9 0 R] /Count 2 >>", PageOf(300), PageOf(400)},
                "/Root 1 0 R"),
         {300, 400},
         {}},
        {"count-short", // the page past /Count without its /Type too
         FileOf({"<< /Type /Pages /Kids [6 0 R 7 0 R] /Count 1 >>", PageOf(300), PageOf(500, "")},
                "/Root 1 0 R"),
         {300, 500},
         {}},
    };
    // A failed assertion ends its case only.
    auto check = [&](const auto& c) {
        const std::string input = WriteFixture(dir, std::string(c.name) + ".pdf", c.bytes);
        const fs::path output = dir / (std::string(c.name) + ".out.pdf");
        {
            TvqPDFDocument document;
            bool opened = false;
            EXPECT_NO_THROW(opened = document.OpenFile(input, ""));
            ASSERT_TRUE(opened);
            EXPECT_EQ(document.PageCount(), static_cast<int>(c.heights.size()));
            EXPECT_EQ(document.Warnings(), c.warnings);
            document.WriteToFile(output.string(), false, false);
        }
        ExpectClean(output);
        EXPECT_EQ(QpdfPageCount(output), static_cast<int>(c.heights.size()));
        // The same pages in a plain file: sizes and renderings agree.
        std::vector<std::pair<std::string, std::string>> plain;
        std::vector<std::pair<double, double>> sizes;
        for (const int height : c.heights) {
            plain.emplace_back("/MediaBox [0 0 200 " + std::to_string(height) + "]",
                               DiagonalOf(height));
            sizes.emplace_back(200, height);
        }
        const fs::path reference = WriteFixture(dir, "reference.pdf", PdfOfPages(plain));
        EXPECT_EQ(PdfPageSizes(output), sizes);
        for (int page = 1; page <= static_cast<int>(c.heights.size()); ++page) {
            const std::string rendered = RenderPage(output, page);
            ASSERT_FALSE(rendered.empty()) << page;
            EXPECT_LT(PixelDifference(rendered, RenderPage(reference, page)), 0.001) << page;
        }
        // Read again, the written file is what it was written as.
        TvqPDFDocument again;
        bool opened = false;
        EXPECT_NO_THROW(opened = again.OpenFile(output.string(), ""));
        ASSERT_TRUE(opened);
        EXPECT_EQ(again.PageCount(), static_cast<int>(c.heights.size()));
        EXPECT_EQ(again.Warnings(), std::vector<std::string>{});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}
