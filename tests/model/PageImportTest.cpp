// Copying pages between documents and within one: what the copy holds, what
// it leaves out, and that hostile object graphs end with a clear error.
#include <gtest/gtest.h>

#include "Leafwright.h"
#include "ModelTestSupport.h"
#include "PDArray.h"
#include "PDIndirectRef.h"
#include "PDStream.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace {

// A document with the given pages under one /Pages node (object 2), the page
// objects numbered from 3, then the extra objects.
std::unique_ptr<TvqPDDocument>
OpenPages(const std::vector<std::string>& pages, const std::vector<std::string>& extra = {},
          const std::string& pagesEntries = "/MediaBox [0 0 612 792]",
          const std::string& catalogEntries = "") {
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(i + 3) + " 0 R ";
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>",
                                     "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                         std::to_string(pages.size()) + " " + pagesEntries + " >>"};
    for (const auto& page : pages)
        objects.push_back("<< /Type /Page /Parent 2 0 R " + page + " >>");
    objects.insert(objects.end(), extra.begin(), extra.end());
    return OpenBytes(BuildPdf(objects));
}

std::unique_ptr<TvqPDDocument> EmptyDocument() {
    return OpenPages({});
}

TvqPDDictionary& PageDict(TvqPDDocument& document, int n) {
    return *document.PageAt(n)->Dict();
}

TvqPDDictionary* Resolved(TvqPDDictionary& dict, const std::string& key) {
    TvqPDBaseObject* value = dict.Lookup(key);
    return value ? value->As<TvqPDDictionary>() : nullptr;
}

std::string Written(TvqPDDocument& document) {
    auto stream = std::make_shared<PlatformMemoryStream>();
    document.WriteTo(stream, TvqPDSaveFlags{0, 1});
    return stream->Bytes();
}

// The two pages draw the same pixels, and the first draws something (a
// blank copy of a blank page proves nothing).
void ExpectSameDrawing(const std::filesystem::path& source, int sourcePage,
                       const std::filesystem::path& copy, int copyPage) {
    const std::string drawn = RenderPage(source, sourcePage);
    ASSERT_FALSE(drawn.empty()) << source;
    const size_t data = drawn.find("255\n") + 4;
    EXPECT_NE(drawn.find_first_not_of('\xff', data), std::string::npos) << "blank: " << source;
    EXPECT_EQ(PixelDifference(drawn, RenderPage(copy, copyPage)), 0.0) << copy;
}

void ExpectQpdfClean(const std::string& bytes) {
    TempDir dir;
    WriteFileBytes(dir / "out.pdf", bytes);
    const QpdfCheck check = CheckWithQpdf(dir / "out.pdf");
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

} // namespace

TEST(PageImport, AppendedPageCarriesContentResourcesBoxAndRotation) {
    auto source = OpenPages(
        {"/Contents 6 0 R", "/Contents 7 0 R /Resources << /Font << /F1 8 0 R >> >>",
         "/Contents 6 0 R"},
        {"<< /Length 0 >> stream\n\nendstream", "<< /Length 9 >> stream\nBT ET q Q\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    auto target = EmptyDocument();
    target->AppendPageFrom(*source, 2, 1, 2);
    ASSERT_EQ(target->PageCount(), 1);
    TvqPDDictionary& page = PageDict(*target, 1);
    EXPECT_EQ(EntryText(page, "MediaBox"), "0.000000 0.000000 612.000000 792.000000");
    EXPECT_EQ(EntryText(page, "Rotate"), "0");
    EXPECT_EQ(page.LookupRaw("Parent"), nullptr);
    auto* contents = page.Lookup("Contents");
    ASSERT_TRUE(contents && contents->IsStream());
    EXPECT_EQ(contents->As<TvqPDStream>()->StoredBytes(), "BT ET q Q");
    TvqPDDictionary* fonts = Resolved(*Resolved(page, "Resources"), "Font");
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(EntryText(*Resolved(*fonts, "F1"), "BaseFont"), "/Helvetica");

    const std::string bytes = Written(*target);
    ExpectQpdfClean(bytes);
    EXPECT_EQ(OpenBytes(bytes)->PageCount(), 1);
}

TEST(PageImport, ObjectsPagesShareAreCopiedOnce) {
    const std::vector<std::string> pages{"/Resources << /Font << /F1 5 0 R >> >>",
                                         "/Resources << /Font << /F1 5 0 R >> >>"};
    const std::vector<std::string> font{"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"};
    auto source = OpenPages(pages, font);
    auto target = EmptyDocument();
    auto fontRef = [](TvqPDDocument& document, int n) {
        return Resolved(*Resolved(PageDict(document, n), "Resources"), "Font")
            ->LookupRaw("F1")
            ->ObjectNumber();
    };
    // In one call and in a later one from the same source: one copy.
    target->InsertPagesFrom(0, *source, 1, 2, 2);
    target->AppendPageFrom(*source, 2, 1, 2);
    ASSERT_EQ(target->PageCount(), 3);
    EXPECT_EQ(fontRef(*target, 1), fontRef(*target, 2));
    EXPECT_EQ(fontRef(*target, 1), fontRef(*target, 3));
    EXPECT_NE(PageDict(*target, 2).ObjectNumber(), PageDict(*target, 3).ObjectNumber());
    // Another source has its own font.
    auto other = OpenPages(pages, font);
    target->AppendPageFrom(*other, 1, 1, 2);
    EXPECT_NE(fontRef(*target, 4), fontRef(*target, 1));
    const std::string bytes = Written(*target);
    ExpectQpdfClean(bytes);
    size_t fonts = 0;
    for (size_t at = bytes.find("/Courier"); at != std::string::npos;
         at = bytes.find("/Courier", at + 1))
        ++fonts;
    EXPECT_EQ(fonts, 2U);

    // A page copied within its document refers to the objects it used.
    source->AppendPageFrom(*source, 2, 1, 2);
    ASSERT_EQ(source->PageCount(), 3);
    EXPECT_EQ(fontRef(*source, 3), 5);
    EXPECT_NE(PageDict(*source, 3).ObjectNumber(), PageDict(*source, 2).ObjectNumber());
}

TEST(PageImport, SourcesLetGoOfWhatCopiesReadAndKeepWhatPagesShare) {
    // Pages 3, 4 and 5 with contents 6, 7 and 8, all using font 9.
    const std::string font = "/Resources << /Font << /F1 9 0 R >> >>";
    auto source = OpenPages(
        {"/Contents 6 0 R " + font, "/Contents 7 0 R " + font, "/Contents 8 0 R " + font},
        {"<< /Length 3 >> stream\nq Q\nendstream", "<< /Length 5 >> stream\nBT ET\nendstream",
         "<< /Length 1 >> stream\nn\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"});
    TvqPDBaseDoc& core = *source->BaseDoc();
    auto loaded = [&](std::initializer_list<int> numbers) {
        std::string text;
        for (const int number : numbers)
            text += core.IsLoaded(number) ? "1" : "0";
        return text;
    };
    // The walk lists the pages without keeping their dictionaries.
    ASSERT_EQ(source->PageCount(), 3);
    EXPECT_EQ(source->PageObjectNumber(2), 4);
    EXPECT_EQ(loaded({3, 4, 5}), "000");

    // Pages 2 and 3 are let go with their contents; the font was read for
    // this target by page 2 and let go with it (page 3 knew its copy).
    auto first = EmptyDocument();
    first->AppendPageFrom(*source, 2, 2, 2);
    EXPECT_EQ(loaded({4, 5, 7, 8, 9}), "00000");
    // The same page for another target reads it again and lets go again;
    // read for another page (into a target without it), it is shared and
    // stays.
    auto second = EmptyDocument();
    second->AppendPageFrom(*source, 2, 1, 2);
    EXPECT_EQ(loaded({4, 7, 9}), "000");
    auto other = EmptyDocument();
    other->AppendPageFrom(*source, 3, 1, 2);
    EXPECT_EQ(loaded({5, 8, 9}), "001");
    // Shared objects are let go after a round of page uses, and read again
    // when used after; one asked for outside a page use stays for good.
    // (Into one target, the font is read for the first copy only.)
    auto aRound = [&] {
        auto target = EmptyDocument();
        for (int i = 0; i < TvqPDBaseDoc::kLetGoRounds; ++i)
            target->AppendPageFrom(*source, 3, 1, 2);
    };
    aRound();
    EXPECT_EQ(loaded({9}), "0");
    EmptyDocument()->AppendPageFrom(*source, 3, 1, 2);
    EXPECT_EQ(loaded({9}), "1");
    ASSERT_NE(core.ObjectByNumber(9), nullptr);
    aRound();
    EXPECT_EQ(loaded({9}), "1");
    // A page whose handle is held keeps it, and what its copy read.
    TvqPDPage* held = source->PageAt(1);
    ASSERT_NE(held, nullptr);
    auto third = EmptyDocument();
    third->AppendPageFrom(*source, 1, 1, 2);
    EXPECT_EQ(loaded({3, 6}), "11");
    EXPECT_EQ(source->PageAt(1), held);

    auto contents = [](TvqPDDocument& document, int n) {
        return PageDict(document, n).Lookup("Contents")->As<TvqPDStream>()->StoredBytes();
    };
    // One page to several targets in one use.
    auto left = EmptyDocument();
    auto right = EmptyDocument();
    source->CopyPageToEach(2, {left.get(), right.get()});
    EXPECT_EQ(loaded({4, 7}), "00");
    ASSERT_EQ(left->PageCount() + right->PageCount(), 2);
    EXPECT_EQ(contents(*left, 1) + contents(*right, 1), "BT ETBT ET");
    ExpectQpdfClean(Written(*left));
    EXPECT_EQ(contents(*first, 1) + contents(*first, 2), "BT ETn");
    EXPECT_EQ(contents(*second, 1) + contents(*other, 1) + contents(*third, 1), "BT ETnq Q");
    for (TvqPDDocument* target : {first.get(), second.get(), other.get(), third.get()}) {
        const std::string bytes = Written(*target);
        ExpectQpdfClean(bytes);
        // One font per target.
        EXPECT_NE(bytes.find("/Courier"), std::string::npos);
        EXPECT_EQ(bytes.find("/Courier"), bytes.rfind("/Courier"));
    }
}

TEST(PageImport, InheritedAttributesBecomeThePagesOwn) {
    struct Case {
        const char* name;
        std::string pagesEntries;
        const char* key;
        std::string expected;
    } cases[] = {
        {"media box", "/MediaBox [0 0 595 842]", "MediaBox",
         "0.000000 0.000000 595.000000 842.000000"},
        {"crop box", "/MediaBox [0 0 595 842] /CropBox [10 10 585 832]", "CropBox",
         "10.000000 10.000000 585.000000 832.000000"},
        {"resources with an XObject",
         "/MediaBox [0 0 1 1] /Resources << /XObject << /X1 4 0 R >> >>", "Resources", "other"},
        {"resources without an XObject",
         "/MediaBox [0 0 1 1] /Resources << /Font << /F1 4 0 R >> >>", "Resources", "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = OpenPages(
            {""},
            {"<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 >> stream\n\nendstream"},
            c.pagesEntries);
        auto target = EmptyDocument();
        target->AppendPageFrom(*source, 1, 1, 2);
        EXPECT_EQ(EntryText(PageDict(*target, 1), c.key), c.expected);
    }
}

TEST(PageImport, OnlyThePagesOwnBackPointersGo) {
    // A form XObject and a bead both named by a key /P: only the page's own
    // /P-like keys (/Parent, /B) go; the annotation's /P names the copy.
    auto source = OpenPages(
        {"/Annots [5 0 R] /B [6 0 R] /P 3 0 R /Resources << /XObject << /P 7 0 R >> >>", "/Foo 1"},
        {"<< /Type /Annot /Subtype /Text /P 3 0 R /Rect [0 0 1 1] >>", "<< /T 3 0 R /P 3 0 R >>",
         "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 >> stream\n\nendstream"});
    auto target = EmptyDocument();
    target->AppendPageFrom(*source, 1, 1, 2);
    TvqPDDictionary& page = PageDict(*target, 1);
    EXPECT_EQ(page.LookupRaw("B"), nullptr);
    EXPECT_EQ(page.LookupRaw("P"), nullptr);
    EXPECT_EQ(page.LookupRaw("Parent"), nullptr);
    auto* note = page.Lookup("Annots")->As<TvqPDArray>()->Item(0)->As<TvqPDDictionary>();
    ASSERT_NE(note->LookupRaw("P"), nullptr);
    EXPECT_EQ(note->LookupRaw("P")->ObjectNumber(), page.ObjectNumber());
    TvqPDDictionary* xobjects = Resolved(*Resolved(page, "Resources"), "XObject");
    ASSERT_NE(xobjects->Lookup("P"), nullptr);
    EXPECT_TRUE(xobjects->Lookup("P")->IsStream());
    EXPECT_EQ(target->PageCount(), 1);
    ExpectQpdfClean(Written(*target));
}

TEST(PageImport, AFormNamedPIsDrawnByTheCopy) {
    const std::string bytes =
        BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                  " /Resources << /XObject << /P 5 0 R >> >> >>",
                  "<< /Length 26 >> stream\nq 1 0 0 1 50 50 cm /P Do Q\nendstream",
                  "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length 16 >> stream\n"
                  "0 0 100 100 re f\nendstream"});
    TempDir dir;
    WriteFileBytes(dir / "source.pdf", bytes);
    auto source = OpenBytes(bytes);
    auto target = EmptyDocument();
    target->AppendPageFrom(*source, 1, 1, 2);
    WriteFileBytes(dir / "copy.pdf", Written(*target));
    ExpectSameDrawing(dir / "source.pdf", 1, dir / "copy.pdf", 1);
}

TEST(PageImport, CyclesThroughTheCopiedPageOrOtherObjectsEnd) {
    // An action leading back to the page itself, and two objects naming each
    // other through keys that are not removed.
    auto source = OpenPages(
        {"/Annots [4 0 R]"},
        {"<< /Subtype /Link /A << /S /GoTo /D [3 0 R /Fit] >> /Next 5 0 R /Rect [0 0 1 1] >>",
         "<< /Prev 4 0 R /Next 5 0 R >>"});
    auto target = EmptyDocument();
    target->AppendPageFrom(*source, 1, 1, 2);
    TvqPDDictionary& page = PageDict(*target, 1);
    auto* link = page.Lookup("Annots")->As<TvqPDArray>()->Item(0)->As<TvqPDDictionary>();
    auto* destination = Resolved(*link, "A")->Lookup("D")->As<TvqPDArray>();
    ASSERT_EQ(destination->Count(), 2);
    EXPECT_EQ(destination->RawItem(0)->ObjectNumber(), page.ObjectNumber());
    auto* next = Resolved(*link, "Next");
    EXPECT_EQ(next->LookupRaw("Prev")->ObjectNumber(), link->ObjectNumber());
    EXPECT_EQ(next->LookupRaw("Next")->ObjectNumber(), next->ObjectNumber());
    ExpectQpdfClean(Written(*target));
}

namespace {

// Where each link of each page of a written file leads: per page, its links'
// target pages ("-" for a link without a destination), as "1:2,3 2:1".
std::string LinksOf(const std::string& bytes) {
    auto document = OpenBytes(bytes);
    std::string text;
    for (int n = 1; n <= document->PageCount(); ++n) {
        text += (n > 1 ? " " : "") + std::to_string(n) + ":";
        TvqPDBaseObject* annots = PageDict(*document, n).Lookup("Annots");
        auto* list = annots ? annots->As<TvqPDArray>() : nullptr;
        for (int i = 0; list && i < list->Count(); ++i) {
            auto* link = list->Item(i)->As<TvqPDDictionary>();
            TvqPDBaseObject* destination = link->Lookup("Dest");
            if (TvqPDDictionary* action = Resolved(*link, "A")) destination = action->Lookup("D");
            auto* array = destination ? destination->As<TvqPDArray>() : nullptr;
            std::string leads = "-";
            for (int m = 1; array && m <= document->PageCount(); ++m)
                if (array->RawItem(0)->ObjectNumber() == document->PageObjectNumber(m))
                    leads = std::to_string(m);
            text += (i > 0 ? "," : "") + leads;
        }
    }
    return text;
}

} // namespace

TEST(PageImport, LinksLeadToTheCopiesOfTheirPages) {
    // Page 1 links to page 2 (an explicit destination) and to page 3 (a GoTo
    // action naming a destination of the /Names tree); page 2 links to page
    // 1 through a destination of the catalog's /Dests.
    auto source = OpenPages(
        {"/Annots [6 0 R 7 0 R]", "/Annots [8 0 R]", "/Foo 3"},
        {"<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest [4 0 R /XYZ 0 792 0] >>",
         "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /GoTo /D (three) >> >>",
         "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest /one >>"},
        "/MediaBox [0 0 612 792]",
        "/Dests << /one [3 0 R /Fit] >> /Names << /Dests << /Names [(three) [5 0 R /Fit]] >> >>");
    struct Case {
        std::vector<int32_t> pages;
        const char* expected;
    } cases[] = {
        {{1, 2, 3}, "1:2,3 2:1 3:"},
        {{2, 1}, "1:2 2:1,-"}, // page 2 leads forward to page 1's copy
        {{1}, "1:-,-"},
        {{3, 2, 1}, "1: 2:3 3:2,1"},
        {{1, 1, 2}, "1:3,- 2:3,- 3:1"}, // links lead to a page's first copy
    };
    for (const Case& c : cases) {
        for (const bool pageByPage : {false, true}) {
            SCOPED_TRACE(std::string(c.expected) + (pageByPage ? ", page by page" : ""));
            auto target = std::make_unique<TvqPDDocument>();
            target->OpenEmpty();
            std::string bytes;
            if (pageByPage) {
                auto stream = std::make_shared<PlatformMemoryStream>();
                target->StartWriteThrough(stream);
                for (const int32_t n : c.pages) {
                    target->AppendPageFrom(*source, n, 1, 2);
                    target->WritePagesThrough();
                }
                target->FinishWriteThrough();
                bytes = stream->Bytes();
            } else {
                for (const int32_t n : c.pages)
                    target->AppendPageFrom(*source, n, 1, 2);
                bytes = Written(*target);
            }
            EXPECT_EQ(LinksOf(bytes), c.expected);
            ExpectQpdfClean(bytes);
        }
    }
}

TEST(PageImport, LayersKeepTheirDefaultStates) {
    // Two layers, the second off; page 1 draws in the first, page 2 in the
    // second (a black square that a viewer must not show).
    const std::string bytes = BuildPdf(
        {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [7 0 R 8 0 R]"
         " /D << /Order [[(Drawing) 7 0 R 8 0 R]] /OFF [8 0 R] >> >> >>",
         "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200] >>",
         "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Properties << /L 7 0 R >> >> "
         ">>",
         "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << /Properties << /L 8 0 R >> >> "
         ">>",
         "<< /Length 33 >> stream\n/OC /L BDC 50 50 100 100 re f EMC\nendstream",
         "<< /Length 48 >> stream\n0 0 20 20 re f /OC /L BDC 50 50 100 100 re f EMC\nendstream",
         "<< /Type /OCG /Name (Frame) >>", "<< /Type /OCG /Name (Hidden) >>"});
    TempDir dir;
    WriteFileBytes(dir / "source.pdf", bytes);
    auto source = OpenBytes(bytes);
    auto other = OpenBytes(bytes);

    // A join of page 2 of two sources: each source's group is a group of
    // its own, and both stay off.
    auto target = EmptyDocument();
    target->AppendPageFrom(*source, 2, 1, 2);
    target->AppendPageFrom(*other, 2, 1, 2);
    target->AppendPageFrom(*source, 1, 1, 2);
    WriteFileBytes(dir / "join.pdf", Written(*target));
    ExpectQpdfClean(ReadFileBytes(dir / "join.pdf"));
    ExpectSameDrawing(dir / "source.pdf", 2, dir / "join.pdf", 1);
    ExpectSameDrawing(dir / "source.pdf", 2, dir / "join.pdf", 2);
    ExpectSameDrawing(dir / "source.pdf", 1, dir / "join.pdf", 3);

    auto join = OpenBytes(ReadFileBytes(dir / "join.pdf"));
    auto* properties = Resolved(*join->BaseDoc()->RootDictionary(), "OCProperties");
    ASSERT_NE(properties, nullptr);
    auto* groups = properties->Lookup("OCGs")->As<TvqPDArray>();
    auto* shown = Resolved(*properties, "D");
    auto* off = shown->Lookup("OFF")->As<TvqPDArray>();
    auto* order = shown->Lookup("Order")->As<TvqPDArray>();
    ASSERT_EQ(groups->Count(), 3); // the first's two, the other's hidden one
    ASSERT_EQ(off->Count(), 2);
    // The first source's list holds both its groups, the other's only its
    // hidden one, each under its label.
    ASSERT_EQ(order->Count(), 2);
    EXPECT_EQ(order->Item(0)->As<TvqPDArray>()->Count(), 3);
    EXPECT_EQ(order->Item(1)->As<TvqPDArray>()->Count(), 2);
    auto groupOf = [&](int page) {
        auto* resources = Resolved(PageDict(*join, page), "Resources");
        return Resolved(*resources, "Properties")->LookupRaw("L")->ObjectNumber();
    };
    EXPECT_NE(groupOf(1), groupOf(2));
    EXPECT_EQ(off->RawItem(0)->ObjectNumber(), groupOf(1));
    EXPECT_EQ(off->RawItem(1)->ObjectNumber(), groupOf(2));
}

TEST(PageImport, HostileObjectGraphsAreCutOrEndWithAnError) {
    // A chain of 5000 arrays is copied as deep as the bound lets it, with a
    // warning, in another document and within one.
    std::vector<std::string> chain;
    for (int i = 0; i < 5000; ++i)
        chain.push_back("[" + std::to_string(i + 5) + " 0 R]");
    chain.push_back("1");
    auto source = OpenPages({"/Foo 4 0 R"}, chain);
    auto target = EmptyDocument();
    target->AppendPageFrom(*source, 1, 1, 2);
    EXPECT_EQ(target->PageCount(), 1);
    ASSERT_EQ(target->BaseDoc()->Warnings().size(), 1u);
    EXPECT_NE(target->BaseDoc()->Warnings()[0].find("nested deeper"), std::string::npos);
    source->AppendPageFrom(*source, 1, 1, 2);
    EXPECT_EQ(source->PageCount(), 2);

    // 40 levels of objects naming the next twice (2^40 ways through them)
    // take one copy per object.
    std::vector<std::string> fan;
    for (int i = 0; i < 40; ++i)
        fan.push_back("[" + std::to_string(i + 5) + " 0 R " + std::to_string(i + 5) + " 0 R]");
    fan.push_back("1");
    auto wide = OpenPages({"/Foo 4 0 R"}, fan);
    auto copy = EmptyDocument();
    const int32_t before = copy->LastObjectNumber();
    copy->AppendPageFrom(*wide, 1, 1, 2);
    EXPECT_EQ(copy->LastObjectNumber() - before, 1 + 40 + 1); // the page, the arrays, the 1
}

TEST(PageImport, NeedAppearancesIsPassedOnToADocumentWithoutAForm) {
    auto source = OpenPages({""}, {}, "/MediaBox [0 0 1 1]",
                            "/AcroForm << /Fields [] /NeedAppearances true >>");
    auto bare = EmptyDocument();
    bare->AppendPageFrom(*source, 1, 1, 2);
    TvqPDDictionary* form = Resolved(*bare->BaseDoc()->RootDictionary(), "AcroForm");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Count(), 1);
    EXPECT_EQ(EntryText(*form, "NeedAppearances"), "other");

    auto withForm = OpenPages({}, {}, "", "/AcroForm << /Fields [] >>");
    withForm->AppendPageFrom(*source, 1, 1, 2);
    EXPECT_EQ(
        Resolved(*withForm->BaseDoc()->RootDictionary(), "AcroForm")->LookupRaw("NeedAppearances"),
        nullptr);
}

TEST(PageImport, InsertAtTheFrontAndCopyWithinOneDocument) {
    auto source = OpenPages({"/Foo 1", "/Foo 2", "/Foo 3"});
    auto target = OpenPages({"/Foo 4", "/Foo 5"});
    target->InsertPagesFrom(0, *source, 1, 3, 2);
    ASSERT_EQ(target->PageCount(), 5);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(EntryText(PageDict(*target, n), "Foo"), std::to_string(n));

    // Page 1 copied to the end and deleted: the written file holds the copy only.
    auto same = OpenPages({"/Foo 7", "/Foo 8"});
    same->AppendPageFrom(*same, 1, 1, 2);
    same->DeletePage(1);
    ASSERT_EQ(same->PageCount(), 2);
    EXPECT_EQ(EntryText(PageDict(*same, 2), "Foo"), "7");
    const std::string bytes = Written(*same);
    ExpectQpdfClean(bytes);
    auto reopened = OpenBytes(bytes);
    ASSERT_EQ(reopened->PageCount(), 2);
    EXPECT_EQ(EntryText(PageDict(*reopened, 1), "Foo"), "8");
    EXPECT_EQ(EntryText(PageDict(*reopened, 2), "Foo"), "7");
    EXPECT_EQ(bytes.find("/Foo 7"), bytes.rfind("/Foo 7"));
}

TEST(PageImport, CopiesKeepNamesEmptyDictionariesAndEveryArraySlot) {
    // Names are copied as they were read (#230C is the text "#0C", not a form
    // feed); an empty dictionary is a value, and an element that is not
    // copied (a reference to nothing, a page-tree node) keeps its place.
    auto source = OpenPages({"/N1 /#230C /N2 /#0B#80 /N3 /#0B /Empty << >> "
                             "/Slots [1 << >> 99 0 R 2 0 R 3] /Parms [<< >> << /Predictor 12 >>]"});
    auto target = EmptyDocument();
    target->AppendPageFrom(*source, 1, 1, 2);
    TvqPDDictionary& page = PageDict(*target, 1);
    EXPECT_EQ(EntryText(page, "N1"), "/#0C");
    EXPECT_EQ(EntryText(page, "N2"), "/\x0B\x80");
    EXPECT_EQ(EntryText(page, "N3"), "/\x0B");
    auto* empty = Resolved(page, "Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(EntryText(page, "Slots"), "1 other null null 3");
    auto* slots = page.Lookup("Slots")->As<TvqPDArray>();
    EXPECT_TRUE(slots->Item(1)->IsDictionary());
    auto* parms = page.Lookup("Parms")->As<TvqPDArray>();
    ASSERT_EQ(parms->Count(), 2);
    EXPECT_EQ(EntryText(*parms->Item(1)->As<TvqPDDictionary>(), "Predictor"), "12");

    const std::string written = Written(*target);
    ExpectQpdfClean(written);
    EXPECT_NE(written.find("/N1 /#230C "), std::string::npos);
    EXPECT_NE(written.find("/N2 /#0B#80 "), std::string::npos);
    EXPECT_NE(written.find("/N3 /#0B "), std::string::npos);
}
