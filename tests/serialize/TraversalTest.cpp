// Numbering and the walk over references: which objects are written, in
// which order, under which numbers.
#include <gtest/gtest.h>

#include "FakeDocument.h"
#include "FixturePdf.h"
#include "PDArray.h"
#include "PDDictionary.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "SerializeTestSupport.h"

namespace {

// Catalog 12 -> page tree 5 -> page 7 -> contents 9, with a back reference
// from the page to its tree.
std::string SmallDocument() {
    FixturePdf pdf;
    pdf.Object(12, "<< /Type /Catalog /Pages 5 0 R >>");
    pdf.Object(5, "<< /Type /Pages /Kids [7 0 R] /Count 1 >>");
    pdf.Object(7, "<< /Type /Page /Parent 5 0 R /Contents 9 0 R >>");
    pdf.Stream(9, "/Filter /ASCIIHexDecode", "42542045543E");
    return pdf.Finish("/Root 12 0 R");
}

} // namespace

TEST(Traversal, ContainersTakeNumbersFirstAndBodiesFollowInFinishingOrder) {
    FakeDocument document(SmallDocument());
    MemoryOutput output(&document);
    output.Write(*document.ObjectByNumber(12));

    const std::string contents =
        "4 0 obj\r\n<</Filter /ASCIIHexDecode /Length 12 >>\r\nstream\r\n42542045543E"
        "\r\nendstream\r\nendobj\r\n";
    const std::string page =
        "3 0 obj\r\n<</Type /Page /Parent 2 0 R /Contents 4 0 R >>\r\nendobj\r\n";
    const std::string tree = "2 0 obj\r\n<</Type /Pages /Kids [ 3 0 R ] /Count 1 >>\r\nendobj\r\n";
    const std::string catalog = "1 0 obj\r\n<</Type /Catalog /Pages 2 0 R >>\r\nendobj\r\n";
    EXPECT_EQ(output.Bytes(), contents + page + tree + catalog);

    // Every entry points at the line that opens its object.
    EXPECT_EQ(output.xref.HighestNumber(), 4);
    for (int number = 1; number <= 4; ++number) {
        const int64_t offset = output.xref.Table().At(number).Offset;
        EXPECT_EQ(output.Bytes().substr(static_cast<size_t>(offset), 8),
                  std::to_string(number) + " 0 obj\r");
    }
    // Written once: a second walk from the page tree writes nothing new.
    EXPECT_TRUE(document.IsWritten(5));
    const size_t size = output.Bytes().size();
    EXPECT_EQ(document.ObjectByNumber(5)->Serialize(*output.stream, false, output.xref), 0);
    EXPECT_EQ(output.Bytes().size(), size);
}

TEST(Traversal, ReferencesToObjectsNotWrittenBecomeNull) {
    FixturePdf pdf;
    pdf.Object(1, "<< /Missing 99 0 R /Empty 4 0 R /List [4 0 R 99 0 R 5 0 R] >>");
    pdf.Object(4, "null");
    pdf.Object(5, "(five)");
    FakeDocument document(pdf.Finish("/Root 1 0 R"));
    MemoryOutput output(&document);
    output.Write(*document.ObjectByNumber(1));
    // The dictionary writes its indirect null; the array skips nulls; a
    // missing object's old number would name another object of the new file.
    EXPECT_EQ(output.Bytes(), "2 0 obj\r\nnull\r\nendobj\r\n"
                              "3 0 obj\r\n(five)\r\nendobj\r\n"
                              "1 0 obj\r\n<</Missing null /Empty 2 0 R /List [ 2 0 R null 3 0 R ] "
                              ">>\r\nendobj\r\n");
}

TEST(Traversal, SharedArrayElementsAreWrittenWithNewNumbersEachTime) {
    // Two dictionaries holding clones of one array share its elements.
    FakeDocument document;
    auto target = std::make_unique<TvqPDDictionary>(&document, 30, 0);
    document.Add(std::move(target));
    TvqPDArray shared(&document);
    shared.Add(std::make_unique<TvqPDIndirectRef>(30, 0));
    auto first = std::make_unique<TvqPDDictionary>(&document, 40, 0);
    first->AddEntry("A", shared.Clone());
    auto second = std::make_unique<TvqPDDictionary>(&document, 41, 0);
    second->AddEntry("A", shared.Clone());
    auto* firstObject = document.Add(std::move(first));
    auto* secondObject = document.Add(std::move(second));

    MemoryOutput output(&document);
    output.Write(*firstObject);
    output.Write(*secondObject);
    EXPECT_EQ(output.Bytes(), "2 0 obj\r\n<<>>\r\nendobj\r\n"
                              "1 0 obj\r\n<</A [ 2 0 R ] >>\r\nendobj\r\n"
                              "3 0 obj\r\n<</A [ 2 0 R ] >>\r\nendobj\r\n");
}

TEST(Traversal, LongChainsAreWalkedWithoutDeepRecursion) {
    // Outline items linked both ways by /Next and /Prev.
    constexpr int kItems = 100000;
    FakeDocument document;
    for (int i = 1; i <= kItems; ++i) {
        auto item = std::make_unique<TvqPDDictionary>(&document, i + 10, 0);
        if (i > 1) item->AddEntry("Prev", std::make_unique<TvqPDIndirectRef>(i + 9, 0));
        if (i < kItems) item->AddEntry("Next", std::make_unique<TvqPDIndirectRef>(i + 11, 0));
        document.Add(std::move(item));
    }
    MemoryOutput output(&document);
    output.Write(*document.ObjectByNumber(11));

    // Item i gets number i; the last item finishes first.
    std::string expected;
    for (int i = kItems; i >= 1; --i) {
        expected += std::to_string(i) + " 0 obj\r\n<<";
        if (i > 1) expected += "/Prev " + std::to_string(i - 1) + " 0 R ";
        if (i < kItems) expected += "/Next " + std::to_string(i + 1) + " 0 R ";
        expected += ">>\r\nendobj\r\n";
    }
    EXPECT_EQ(output.xref.HighestNumber(), kItems);
    EXPECT_TRUE(output.Bytes() == expected);
}

TEST(Traversal, IncrementalWritesOnlyChangesAndTheContainersAboveThem) {
    FakeDocument document(SmallDocument());
    auto* page = document.ObjectByNumber(7)->As<TvqPDDictionary>();
    auto* catalog = document.ObjectByNumber(12);
    // The page is changed; contents stay as they are.
    page->SetEntry("Rotate", std::make_unique<TvqPDInteger>(90));

    MemoryOutput output(&document);
    output.xref.SetFirstNumber(13);
    output.xref.SetHighestNumber(12);
    output.Write(*catalog, true);

    // The page keeps its number; the catalog and the tree above the page take
    // new ones; the unchanged contents stay object 9. (Looking for page
    // dictionaries orders every dictionary's keys.)
    EXPECT_EQ(output.Bytes(),
              "7 0 obj\r\n<</Contents 9 0 R /Parent 14 0 R /Rotate 90 /Type /Page >>\r\nendobj\r\n"
              "14 0 obj\r\n<</Count 1 /Kids [ 7 0 R ] /Type /Pages >>\r\nendobj\r\n"
              "13 0 obj\r\n<</Pages 14 0 R /Type /Catalog >>\r\nendobj\r\n");
    EXPECT_EQ(output.xref.HighestNumber(), 14);
}

TEST(Traversal, IncrementalWithoutChangesWritesNothingAndGivesNumbersBack) {
    FakeDocument document(SmallDocument());
    MemoryOutput output(&document);
    output.xref.SetHighestNumber(12);
    output.Write(*document.ObjectByNumber(12), true);
    EXPECT_EQ(output.Bytes(), "");
    EXPECT_EQ(output.xref.HighestNumber(), 12);
    EXPECT_EQ(document.ObjectByNumber(12)->ObjectNumber(), 12);
}
