// The page tree: walking it into a flat list, inherited attributes, page
// sizes and rotation, deletion, flattening, and malformed trees.
#include <gtest/gtest.h>

#include "Leafwright.h"
#include "Limits.h"
#include "ModelTestSupport.h"
#include "PDArray.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDReal.h"

namespace {

// /Parent is fixed to object 2, even for pages that a test hangs below another node. Tests whose
// pages need a true /Parent spell them out in full.
std::string Page(const std::string& entries = {}) {
    return "<< /Type /Page /Parent 2 0 R " + entries + " >>";
}

// Objects 3, 4, ... as pages under the root /Pages (object 2).
std::vector<std::string> FlatTree(int pages, const std::string& rootEntries = {}) {
    // For three pages this gives the kids "3 0 R 4 0 R 5 0 R " and a /Count of 3. The index in the
    // returned vector is the object number less 2, so tests replace objects[0] to change the root.
    std::string kids;
    for (int i = 0; i < pages; ++i)
        kids += std::to_string(i + 3) + " 0 R ";
    std::vector<std::string> objects{"<< /Type /Pages /Kids [" + kids + "] /Count " +
                                     std::to_string(pages) + " " + rootEntries + " >>"};
    for (int i = 0; i < pages; ++i)
        objects.push_back(Page("/MediaBox [0 0 100 " + std::to_string(100 + i) + "]"));
    return objects;
}

std::string Size(TvqPDPage* page) {
    // A missing page becomes "nil", so a comparison fails with a readable text where a dereference
    // would crash.
    if (!page) return "nil";
    const TvqPDPageSize size = page->PageSize();
    char text[64];
    std::snprintf(text, sizeof text, "%gx%g r%d", size.Width, size.Height, page->Rotation());
    return text;
}

std::vector<std::string> Sizes(TvqPDDocument& document) {
    std::vector<std::string> sizes;
    for (int n = 1; n <= document.PageCount(); ++n)
        sizes.push_back(Size(document.PageAt(n)));
    return sizes;
}

} // namespace

// The size comes from a crop box, own or inherited, before any media box; for each kind the
// nearest holder up the tree wins, and Letter comes last. Rotation is looked up apart from the
// box: in the first case object 4 takes its box from node 3 but its rotation from the root.
TEST(PageTree, SizesAndRotationComeFromThePageOrItsNearestAncestor) {
    using Sizes_ = std::vector<std::string>;
    // The first string is object 2, the next object 3 and so on; the references inside the strings
    // count on it. In the case with indirect values, object 5 is the box and object 6 its right
    // edge, so the width is 100.25 - 0.5 = 99.75.
    const struct {
        std::string name;
        std::vector<std::string> objects;
        // One text per page, in page order. The crop box [10 10 200 300] gives "190x290", the
        // differences of its corners.
        Sizes_ sizes;
    } cases[] = {
        {"nearest ancestor wins",
         {"<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 595 842] /Rotate 90 >>",
          "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 /MediaBox [0 0 842 595] >>",
          "<< /Type /Page /Parent 3 0 R >>", "<< /Type /Page /Parent 2 0 R /Rotate 0 >>"},
         {"842x595 r90", "595x842 r0"}},
        {"crop box before media box",
         {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          Page("/CropBox [10 10 200 300] /MediaBox [0 0 595 842]")},
         {"190x290 r0"}},
        {"inherited crop box over the page's own media box",
         {"<< /Type /Pages /Kids [3 0 R] /Count 1 /CropBox [0 0 50 60] >>",
          Page("/MediaBox [0 0 595 842]")},
         {"50x60 r0"}},
        {"reversed box, real and indirect values",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", Page("/MediaBox [595 842 0 0]"),
          Page("/MediaBox 5 0 R"), "[0.5 0 6 0 R 10]", "100.25"},
         {"595x842 r0", "99.75x10 r0"}},
        {"rotation as stored; a non-integer one is not",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Rotate 180 /MediaBox [0 0 1 2] >>",
          Page("/Rotate -90"), Page("/Rotate 90.0")},
         {"1x2 r-90", "1x2 r180"}},
        {"no box at all: US Letter",
         {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", Page()},
         {"612x792 r0"}},
        {"an empty own box gives way to the inherited one",
         {"<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 400] >>",
          Page("/MediaBox [0 0 0 0]")},
         {"300x400 r0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = OpenTree(c.objects);
        EXPECT_EQ(Sizes(*document), c.sizes);
    }
}

TEST(PageTree, BoxThatIsNotUsableCountsAsAbsent) {
    auto document =
        OpenTree({"<< /Type /Pages /Kids [3 0 R] /Count 1 /CropBox 7 >>", Page("/MediaBox (A4)")});
    TvqPDPage* page = document->PageAt(1);
    ASSERT_NE(page, nullptr);
    // Without a usable box of its own or inherited, the page is US Letter,
    // and its dictionary says so from then on.
    ASSERT_NE(page->MediaBox(), nullptr);
    EXPECT_EQ(page->MediaBox()->Right(), 612);
    EXPECT_EQ(page->MediaBox()->Top(), 792);
    EXPECT_EQ(page->MediaBox()->Array(), page->Dict()->Lookup("MediaBox"));
    // The box was asked for several times above, yet one warning is expected: once the default is
    // in the dictionary, later calls find it there.
    ASSERT_EQ(document->BaseDoc()->Warnings().size(), 1u);
    EXPECT_NE(document->BaseDoc()->Warnings()[0].find("US Letter"), std::string::npos);
    EXPECT_EQ(page->CropBox(), nullptr);
}

// The stored value is the remainder of a division by 360 with the sign of the argument, as C++ `%`
// gives it: 450 becomes 90, -450 becomes -90, 720 becomes 0. It replaces the old rotation and is
// not added to it: -90 over an own /Rotate 90 stores -90, not 0.
TEST(PageTree, SetRotationKeepsTheSignOfTheRemainder) {
    const struct {
        std::string own;
        int32_t rotation;
        std::string stored;
    } cases[] = {
        {"", 450, "90"},
        {"", -450, "-90"},
        {"/Rotate 270", 720, "0"},
        {"/Rotate 90", -90, "-90"},
        {"/Rotate (x)", 180, "180"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own + " " + std::to_string(c.rotation));
        // The root's /Rotate 90 gives the 720 case its point: the zero must be written out, since
        // a page without the entry would inherit 90.
        auto document =
            OpenTree({"<< /Type /Pages /Kids [3 0 R] /Count 1 /Rotate 90 >>", Page(c.own)});
        TvqPDPage* page = document->PageAt(1);
        page->SetRotation(c.rotation);
        EXPECT_EQ(EntryText(*page->Dict(), "Rotate"), c.stored);
        EXPECT_EQ(std::to_string(page->Rotation()), c.stored);
    }
}

TEST(PageTree, RectangleWritesBackIntoItsArray) {
    // The second element is written 0.0 to be a real, while the other three are integers. The type
    // found in the array decides how a setter's value is stored.
    auto document =
        OpenTree({"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", Page("/MediaBox [0 0.0 612 792]")});
    TvqPDRect* box = document->PageAt(1)->MediaBox();
    box->SetLeft(10.5);   // integer element: halves to even
    box->SetBottom(2.25); // real element: as it is
    box->SetRight(611.5);
    box->SetTop(-1.5);
    EXPECT_FALSE(TvqPDRect().Changed());
    EXPECT_TRUE(box->Changed());
    // The rectangle keeps the exact 10.5 while its array element becomes 10, so the two can differ
    // by the rounding.
    EXPECT_EQ(box->Left(), 10.5);
    TvqPDArray& array = *box->Array();
    // Halves go to the even neighbour: 10.5 to 10, 611.5 to 612, -1.5 to -2. Rounding away from
    // zero would give 11 here, and cutting off would give 611 for the right edge.
    EXPECT_EQ(array.Item(0)->As<TvqPDInteger>()->Value(), 10);
    EXPECT_EQ(array.Item(1)->As<TvqPDReal>()->Value(), 2.25);
    EXPECT_EQ(array.Item(2)->As<TvqPDInteger>()->Value(), 612);
    EXPECT_EQ(array.Item(3)->As<TvqPDInteger>()->Value(), -2);
    EXPECT_EQ(TvqPDRect().Left(), -1.0);
}

TEST(PageTree, CountLargerThanTheTreeCountsRoundTheFoundPages) {
    auto objects = FlatTree(3);
    objects[0] = "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 5 >>";
    auto document = OpenTree(objects);
    EXPECT_EQ(document->PageCount(), 5);
    EXPECT_EQ(document->Catalog()->PageTree()->ListedPageCount(), 3);
    // Numbers past the three found pages wrap round as (n - 1) % 3 + 1, so 4 gives page 1 and 5
    // gives page 2. The wrapping ends at the claimed count, which is why 6 is null.
    EXPECT_EQ(document->PageAt(4), document->PageAt(1));
    EXPECT_EQ(document->PageAt(5), document->PageAt(2));
    EXPECT_EQ(document->PageAt(6), nullptr);
    EXPECT_EQ(document->PageAt(0), nullptr);
    document->DeletePage(5); // claimed but not found: no effect
    EXPECT_EQ(document->PageCount(), 5);
    // Flush writes the number of listed pages over the claimed one, and PageCount follows it.
    document->Catalog()->Flush();
    EXPECT_EQ(EntryText(*document->BaseDoc()->ObjectByNumber(2)->As<TvqPDDictionary>(), "Count"),
              "3");
    EXPECT_EQ(document->PageCount(), 3);
}

TEST(PageTree, HugeCountNeedsNoMemory) {
    auto objects = FlatTree(2);
    objects[0] = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2147483647 >>";
    auto document = OpenTree(objects);
    // This is the largest int32_t, so no list can be sized by the claim. With two found pages, the
    // last number maps to 2147483646 % 2 + 1 = 1 and the one before it to 2.
    EXPECT_EQ(document->PageCount(), 2147483647);
    EXPECT_EQ(document->PageAt(2147483647), document->PageAt(1));
    EXPECT_EQ(document->PageAt(2147483646), document->PageAt(2));
}

TEST(PageTree, MalformedTreesWalkEachNodeOnceAndListOnlyPages) {
    const struct {
        std::string name;
        std::vector<std::string> objects;
        // Pages the walk finds, whatever /Count claims. In the loop below the root it goes from 2
        // to 3 to 4, passes over 3 when it meets it again, takes page 5 and then page 6: two pages
        // against a claimed nine.
        int listed;
    } cases[] = {
        {"a node that is its own kid",
         {"<< /Type /Pages /Kids [3 0 R 2 0 R 5 0 R] /Count 3 >>", Page(),
          "<< /Type /Pages /Kids [4 0 R 2 0 R] /Count 1 >>", Page()},
         2},
        {"a loop below the root",
         {"<< /Type /Pages /Kids [3 0 R] /Count 9 >>", "<< /Type /Pages /Kids [4 0 R 6 0 R] >>",
          "<< /Type /Pages /Kids [3 0 R 5 0 R] >>", Page(), Page()},
         2},
        {"a direct node whose kids array holds it",
         {"<< /Type /Pages /Kids 3 0 R /Count 2 >>", "[<< /Type /Pages /Kids 3 0 R >> 4 0 R]",
          Page()},
         1},
        {"kids that are neither pages nor nodes",
         {"<< /Type /Pages /Kids [7 0 R 3 0 R 4 0 R (x) 5 0 R] /Count 2 >>", Page(),
          "<< /Type /Annot /Parent 2 0 R >>", Page()},
         2},
        {"kids with a missing or mangled type: a node with kids, else a page with contents",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R 6 0 R] /Count 3 >>", "<< /Parent 2 0 R >>",
          "<< /Type /Pageb /Kids [5 0 R] >>", Page(), "<< /Type /Pag /Contents 7 0 R >>"},
         3},
        {"fragments a repair left in /Kids are no pages; a typeless kid with a box, or one "
         "named by reference, is one",
         {"<< /Type /Pages /Kids [3 0 R << >> << /Length 3 >> << /MediaBox [0 0 5 5] >> 4 0 R] "
          "/Count 5 >>",
          Page(), "<< /CS1 7 0 R >>"},
         3},
        {"two nodes that share one /Kids array",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", "<< /Type /Pages /Kids 5 0 R >>",
          "<< /Type /Pages /Kids 5 0 R >>", "[6 0 R]", Page()},
         1},
        {"a node without kids is passed over",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", Page(),
          "<< /Type /Pages /Count 0 >>", Page()},
         2},
        {"a root without kids", {"<< /Type /Pages /Kids 9 0 R /Count 1 >>"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = OpenTree(c.objects);
        EXPECT_EQ(document->Catalog()->PageTree()->ListedPageCount(), c.listed);
    }
}

// A node met again is passed over, but a page named again in /Kids gets an entry of its own, so
// two page objects make a list of three.
TEST(PageTree, APageNamedTwiceIsTwoPagesEachWithItsOwnDictionary) {
    auto document = OpenTree({"<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] /Count 3 >>",
                              Page("/MediaBox [0 0 10 20]"), Page("/MediaBox [0 0 30 40]")});
    EXPECT_EQ(Sizes(*document), (std::vector<std::string>{"10x20 r0", "30x40 r0", "10x20 r0"}));
    TvqPDPage* first = document->PageAt(1);
    TvqPDPage* again = document->PageAt(3);
    ASSERT_NE(again->Dict(), first->Dict());
    EXPECT_EQ(document->PageByDictionary(again->Dict()), again);
    // Turning one leaves the other as it was.
    again->SetRotation(90);
    EXPECT_EQ(Size(first), "10x20 r0");
    EXPECT_EQ(Size(again), "10x20 r90");
    document->Catalog()->Flush();
    TvqPDBaseDoc& core = *document->BaseDoc();
    // The test cannot know which number the copy is given, so it asks the dictionary. /Kids must
    // name that number in third place; naming object 3 again would lose the rotation set above.
    const std::string copy = std::to_string(again->Dict()->ObjectNumber());
    EXPECT_EQ(EntryText(*core.ObjectByNumber(2)->As<TvqPDDictionary>(), "Kids"),
              "3 0 R 4 0 R " + copy + " 0 R");
    EXPECT_EQ(EntryText(*again->Dict(), "Parent"), "2 0 R");
}

TEST(PageTree, RepeatsOfPagesAreBounded) {
    // One page named again and again: repeats past the bound are passed
    // over, with a warning, instead of each becoming a page of its own.
    std::string kids;
    // Both pages are named kMaxRepeatedPages + 10 times. The first mention of each is no repeat,
    // so the list ends up with the bound plus 2 pages.
    for (size_t i = 0; i < vqLimits::kMaxRepeatedPages + 10; ++i)
        kids += "3 0 R 4 0 R ";
    auto document = OpenTree({"<< /Type /Pages /Kids [" + kids + "] /Count 1 >>",
                              Page("/MediaBox [0 0 10 20]"), Page("/MediaBox [0 0 30 40]")});
    EXPECT_EQ(document->Catalog()->PageTree()->ListedPageCount(),
              static_cast<int32_t>(vqLimits::kMaxRepeatedPages + 2));
    const std::vector<std::string>& warnings = document->BaseDoc()->Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "A page tree names pages again more than " +
                               std::to_string(vqLimits::kMaxRepeatedPages) +
                               " times; the further repeats are passed over");
}

TEST(PageTree, PagesHeldInKidsBecomeObjectsOfTheirOwn) {
    // Two pages held directly, one of them inside a node held directly.
    auto document = OpenTree({
        "<< /Type /Pages /Kids [<< /Type /Page /MediaBox [0 0 1 2] >> 3 0 R "
        "<< /Type /Pages /Kids [<< /Type /Page /MediaBox [0 0 5 6] >>] >>] /Count 3 >>",
        Page("/MediaBox [0 0 3 4]"),
    });
    EXPECT_EQ(Sizes(*document), (std::vector<std::string>{"1x2 r0", "3x4 r0", "5x6 r0"}));
    TvqPDBaseDoc& core = *document->BaseDoc();
    std::vector<int32_t> numbers;
    // Each number must lead back to the very dictionary the page uses, not to a copy, or changes
    // made through the page would miss the document's object.
    for (int n = 1; n <= 3; ++n) {
        TvqPDPage* page = document->PageAt(n);
        const int32_t number = page->Dict()->ObjectNumber();
        EXPECT_EQ(core.ObjectByNumber(number), page->Dict()) << n;
        EXPECT_EQ(document->PageObjectNumber(n), number);
        EXPECT_EQ(document->PageByDictionary(page->Dict()), page);
        numbers.push_back(number);
    }
    EXPECT_EQ(numbers[1], 3);
    document->Catalog()->Flush();
    // The page from the inner node now stands in the root's own /Kids, and the directly held
    // dictionaries have given way to references. Object 3 keeps its number.
    EXPECT_EQ(EntryText(*core.ObjectByNumber(2)->As<TvqPDDictionary>(), "Kids"),
              std::to_string(numbers[0]) + " 0 R 3 0 R " + std::to_string(numbers[2]) + " 0 R");
}

TEST(PageTree, DeepTreesAreWalkedWithoutRecursion) {
    // A chain of nodes, each the only kid of the one above, with one page at
    // the bottom; every node sets /Rotate, and one near the top the box. As
    // deep as the bound allows, the tree is walked and freed without
    // recursion; one node deeper, it is refused.
    static_assert(vqLimits::kMaxPageTreeDepth >= 100000, "other readers read such trees");
    for (const size_t depth : {vqLimits::kMaxPageTreeDepth, vqLimits::kMaxPageTreeDepth + 1}) {
        SCOPED_TRACE(depth);
        std::vector<std::string> objects;
        // Node i is object i + 2 and names object i + 3 as its kid; for the last node that is the
        // page appended after the loop. /Rotate cycles through 0, 90, 180 and 270, so neighbouring
        // nodes differ.
        for (size_t i = 0; i < depth; ++i)
            objects.push_back("<< /Type /Pages /Kids [" + std::to_string(i + 3) +
                              " 0 R] /Count 1 /Rotate " + std::to_string(i % 4 * 90) +
                              (i == 1 ? " /MediaBox [0 0 3 4]" : "") + " >>");
        objects.push_back(Page());
        auto document = OpenTree(objects);
        if (depth <= vqLimits::kMaxPageTreeDepth) {
            // The rotation must come from the bottom node, i = depth - 1, and the box from i = 1.
            // The page's own /Parent names the root, so its ancestors have to be those met on the
            // walk.
            EXPECT_EQ(Size(document->PageAt(1)), "3x4 r" + std::to_string((depth - 1) % 4 * 90));
        } else {
            EXPECT_THROW(document->PageAt(1), ExBadPage);
            // Later accesses fail the same way instead of seeing a part of the tree.
            EXPECT_THROW(document->PageAt(1), ExBadPage);
        }
    }
}

TEST(PageTree, DeletingAPageShiftsTheOnesAfterIt) {
    auto document = OpenTree(FlatTree(3));
    TvqPDPage* third = document->PageAt(3);
    for (int ignored : {0, -1, 4})
        document->DeletePage(ignored);
    document->DeletePage(2);
    EXPECT_EQ(document->PageCount(), 2);
    EXPECT_EQ(document->PageAt(2), third);
    EXPECT_TRUE(document->Catalog()->PageTree()->Changed());
    // Page 2 was object 4. Its dictionary leads to no page now, while the page that moved up is
    // still found by its own.
    EXPECT_EQ(document->PageByDictionary(document->BaseDoc()->ObjectByNumber(4)), nullptr);
    EXPECT_EQ(document->PageByDictionary(third->Dict()), third);
    // The deleted page stays loaded; only the list forgets it.
    EXPECT_NE(document->BaseDoc()->ObjectByNumber(4), nullptr);
}

TEST(PageTree, FlushMakesAThreeLevelTreeFlat) {
    // The walk is depth first in /Kids order: node 3, then node 4 with pages 5 and 8, then page 6,
    // and last page 7. The result differs from an order by object number.
    auto document = OpenTree({
        "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 4 /MediaBox [0 0 10 20] >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 6 0 R] /Count 3 >>",
        "<< /Type /Pages /Parent 3 0 R /Kids [5 0 R 8 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 4 0 R >>",
        "<< /Type /Page /Parent 3 0 R >>",
        "<< /Type /Page /Parent 2 0 R >>",
        "<< /Type /Page /Parent 4 0 R >>",
    });
    TvqPDBaseDoc& core = *document->BaseDoc();
    auto& root = *core.ObjectByNumber(2)->As<TvqPDDictionary>();
    document->Catalog()->Flush(); // before any page access: nothing to do
    EXPECT_EQ(EntryText(root, "Kids"), "3 0 R 7 0 R");
    ASSERT_NE(document->PageAt(1), nullptr);
    document->Catalog()->Flush();
    EXPECT_EQ(EntryText(root, "Kids"), "5 0 R 8 0 R 6 0 R 7 0 R");
    EXPECT_EQ(EntryText(root, "Count"), "4");
    for (int number : {5, 6, 7, 8}) {
        auto& page = *core.ObjectByNumber(number)->As<TvqPDDictionary>();
        EXPECT_EQ(EntryText(page, "Parent"), "2 0 R") << number;
        EXPECT_TRUE(page.Modified());
    }
    // The sizes inherited from the dropped nodes stay with the pages.
    EXPECT_EQ(Size(document->PageAt(1)), "10x20 r0");
}

TEST(PageTree, InsertionsOutsideTheRangesDoNothing) {
    auto target = OpenTree(FlatTree(2));
    auto source = OpenTree(FlatTree(3));
    // The target has two pages and the source three. Positions -1 and 3 lie outside the target,
    // first pages 0 and 4 outside the source, and {0, 2, 3} would need a page 4. Such a range is
    // turned down whole, not cut to the pages that exist.
    const struct {
        int position, first, count;
    } cases[] = {{-1, 1, 1}, {3, 1, 1}, {0, 0, 1}, {0, 4, 1}, {0, 2, 3}, {0, 1, 0}, {0, 1, -2}};
    for (const auto& c : cases) {
        target->Catalog()->PageTree()->InsertPagesFrom(c.position, *source, c.first, c.count, 2);
        EXPECT_EQ(target->PageCount(), 2);
        EXPECT_EQ(target->Catalog()->PageTree()->ListedPageCount(), 2);
    }
}

TEST(PageTree, FlushKeepsWhatPagesInheritFromIntermediateNodes) {
    // The inner node gives its page an A3 box, resources and a rotation; once
    // the tree is flat, the page must carry them itself.
    auto document = OpenTree({
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 595 842] >>",
        "<< /Type /Page /Parent 2 0 R >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 /MediaBox [0 0 1191 842] "
        "/Rotate 90 /Resources << /Font << >> >> >>",
        "<< /Type /Page /Parent 4 0 R >>",
    });
    TvqPDDictionary& first = *document->PageAt(1)->Dict();
    TvqPDDictionary& second = *document->PageAt(2)->Dict();
    document->Catalog()->Flush();
    // The root remains this page's parent, so the box inherited from it is not copied into the
    // page.
    EXPECT_EQ(EntryText(first, "MediaBox"), "?");
    // The inner node's box, 1191 wide, must be copied: without it the page would fall back to the
    // root's 595 once the inner node is out of the tree.
    EXPECT_EQ(EntryText(second, "MediaBox"), "0.000000 0.000000 1191.000000 842.000000");
    EXPECT_EQ(EntryText(second, "Rotate"), "90");
    EXPECT_NE(second.LookupRaw("Resources"), nullptr);
    EXPECT_EQ(EntryText(second, "Parent"), "2 0 R");
}
