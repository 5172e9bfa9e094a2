// Joining files with their outlines: items copied with their destinations
// pointed at the copied pages, headings per file, and hostile outlines.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ComponentTestSupport.h"
#include "CorpusFilters.h"
#include "PDArray.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDReal.h"
#include "PDString.h"
#include "PeerTools.h"

namespace {

// Gives null both for a missing entry and for one of another type, so the walk below treats either
// as the end of a chain.
TvqPDDictionary* DictionaryOf(TvqPDBaseObject* object) {
    return object ? object->As<TvqPDDictionary>() : nullptr;
}

// The number of the object a stored entry refers to; -1 when it is no reference.
int32_t ReferenceOf(TvqPDDictionary& dict, const char* key) {
    // The raw entry is needed here, because Lookup gives the object behind a reference and not the
    // reference itself. The -1 for an absent entry equals the starting value of Level::previous,
    // so a first item without /Prev compares as equal.
    const TvqPDBaseObject* value = dict.LookupRaw(key);
    return value && value->IsReference() ? value->ObjectNumber() : -1;
}

// PDF writers may store 1.0 as the integer 1, so both number types are accepted. Anything else
// gives -1, which is no valid colour component and therefore shows up in the compared line.
double RealOf(const TvqPDBaseObject* number) {
    if (const auto* integer = number ? number->As<TvqPDInteger>() : nullptr)
        return integer->Value();
    const auto* real = number ? number->As<TvqPDReal>() : nullptr;
    return real ? real->Value() : -1;
}

// The outline of a file read with the document model, one line per item:
// indentation by depth, title, "p<page> /<fit>+<parameters>" or "-" for the
// destination, then /C, /F and /Count when they are there. Checks on the way that /Parent, /Prev,
// /First and /Last agree with the chains.
std::vector<std::string> OutlineOf(const std::string& path) {
    // Only /Dest is read, not /A. An item that still had its destination in an action would be
    // printed with "-", so the expected lines also prove that the join turned actions into
    // explicit destinations.
    TvqPDDocument document;
    document.OpenFrom(PlatformFileStream::OpenRead(path));
    // Destinations refer to page objects, so this map turns an object number back into a page
    // number counted from 1.
    std::map<int32_t, int> pages;
    for (int n = 1; n <= document.PageCount(); ++n)
        pages[document.PageAt(n)->Dict()->ObjectNumber()] = n;

    std::vector<std::string> lines;
    TvqPDDictionary* root = DictionaryOf(document.Catalog()->Dict()->Lookup("Outlines"));
    if (!root) return lines;
    struct Level {
        TvqPDDictionary* parent;
        TvqPDDictionary* next;
        int32_t previous;
        int depth;
    };
    // The root is in the set from the start, so a link back to it is reported as a repeat instead
    // of being followed.
    std::set<TvqPDDictionary*> seen{root};
    // The stack is a vector and not recursion, because one test nests items five thousand deep.
    // Each level holds the next sibling to visit and the number of the one visited before it.
    std::vector<Level> levels{{root, DictionaryOf(root->Lookup("First")), -1, 0}};
    while (!levels.empty()) {
        Level& level = levels.back();
        TvqPDDictionary* item = level.next;
        if (!item) {
            // At the end of a chain, previous is the last item visited, which /Last must name. A
            // leaf passes too: it has no /Last and no visited child, so both sides are -1.
            EXPECT_EQ(ReferenceOf(*level.parent, "Last"), level.previous) << "Last of a node";
            levels.pop_back();
            continue;
        }
        // Stops at a repeat, since following it could loop forever; the lines gathered so far are
        // returned and the test has already failed.
        if (!seen.insert(item).second) {
            ADD_FAILURE() << "an item is reached twice";
            return lines;
        }
        EXPECT_EQ(ReferenceOf(*item, "Parent"), level.parent->ObjectNumber()) << "Parent";
        EXPECT_EQ(ReferenceOf(*item, "Prev"), level.previous) << "Prev";
        // The level is moved on to its next sibling before the children are pushed, so the walk
        // resumes there once they are done. The output is thus in reading order, parents before
        // children.
        level.previous = item->ObjectNumber();
        level.next = DictionaryOf(item->Lookup("Next"));

        std::string line(static_cast<size_t>(level.depth) * 2, ' ');
        const TvqPDBaseObject* title = item->Lookup("Title");
        line += title && title->IsString() ? title->As<TvqPDString>()->Text() : "?";
        const TvqPDBaseObject* dest = item->Lookup("Dest");
        const auto* array = dest ? dest->As<TvqPDArray>() : nullptr;
        // The raw item is tested because the page must be given by reference; the object number is
        // what the map is searched for.
        if (array && array->RawItem(0) && array->RawItem(0)->IsReference()) {
            const auto page = pages.find(array->RawItem(0)->ObjectNumber());
            const TvqPDBaseObject* fit = array->Item(1);
            line += " p" + (page == pages.end() ? std::string("?") : std::to_string(page->second));
            line += " /" + (fit && fit->IsName() ? fit->As<TvqPDName>()->Text() : std::string("?"));
            // The page and the fit name are not counted: [page /XYZ 0 800 0] has five items and
            // gives "+3".
            line += "+" + std::to_string(array->Count() - 2);
        } else {
            // "bad" marks a /Dest that is there but is no array starting with a reference, such as
            // a name left unresolved by the join.
            line += dest ? " bad" : " -";
        }
        if (const TvqPDBaseObject* colour = item->Lookup("C")) {
            line += " C";
            for (int i = 0; i < 3; ++i) {
                char number[32];
                // %g drops trailing zeros, so 1.0 is printed as "1" and the expected lines stay
                // short.
                std::snprintf(number, sizeof number, " %g",
                              RealOf(colour->As<TvqPDArray>()->Item(i)));
                line += number;
            }
        }
        if (const TvqPDBaseObject* flags = item->Lookup("F"))
            line += " F " + std::to_string(flags->As<TvqPDInteger>()->Value());
        if (const TvqPDBaseObject* count = item->Lookup("Count"))
            line += " count " + std::to_string(count->As<TvqPDInteger>()->Value());
        lines.push_back(line);
        // The push below may move the vector's storage and leave the reference level dangling, so
        // nothing may use level after it.
        const int depth = level.depth;
        levels.push_back({item, DictionaryOf(item->Lookup("First")), -1, depth + 1});
    }
    return lines;
}

// The root's /Count of a file's outline; 0 without one.
int RootCount(const std::string& path) {
    // The value is taken as stored and not recomputed, so tests compare it with the number of
    // visible items they expect.
    TvqPDDocument document;
    document.OpenFrom(PlatformFileStream::OpenRead(path));
    TvqPDDictionary* root = DictionaryOf(document.Catalog()->Dict()->Lookup("Outlines"));
    const TvqPDBaseObject* count = root ? root->Lookup("Count") : nullptr;
    return count ? count->As<TvqPDInteger>()->Value() : 0;
}

// Three pages with an outline that reaches its pages in every way a
// destination can be given: an explicit array, a name of /Dests, a string of
// the /Dests name tree (through a dictionary with /D), and a page that is not
// in the document.
std::string OutlinedPdf() {
    // With three pages the extra objects start at 10, so ref(0) is "10 0 R", the outline root, and
    // ref(7) is "17 0 R", the dictionary with /D.
    const int o = FirstExtraObject(3);
    auto ref = [&](int offset) { return std::to_string(o + offset) + " 0 R"; };
    auto page = [](int n) { return std::to_string(PageObject(n)) + " 0 R"; };
    // The position of each body in the list is its offset in ref(), so inserting one shifts all
    // references after it. The root's /Count is 3 for A1, its open child A1.1 and A2; A2.1 is
    // hidden, as A2 has a negative count. Object 999 does not exist in the file.
    return PagesPdf(
        {101, 102, 103}, "",
        "/Outlines " + ref(0) + " /Dests << /named [" + page(2) + " /Fit] >> /Names << /Dests " +
            ref(5) + " >>",
        {
            "<< /Type /Outlines /First " + ref(1) + " /Last " + ref(3) + " /Count 3 >>",
            "<< /Title (A1) /Parent " + ref(0) + " /Next " + ref(3) + " /First " + ref(2) +
                " /Last " + ref(2) + " /Count 1 /Dest [" + page(1) +
                " /XYZ 0 800 0] /C [1 0 0] /F 2 >>",
            "<< /Title (A1.1) /Parent " + ref(1) + " /Dest /named >>",
            "<< /Title (A2) /Parent " + ref(0) + " /Prev " + ref(1) + " /First " + ref(4) +
                " /Last " + ref(4) + " /Count -1 /A << /S /GoTo /D (tree) >> >>",
            "<< /Title (A2.1) /Parent " + ref(3) + " /Dest [999 0 R /Fit] >>",
            "<< /Kids [" + ref(6) + "] >>",
            "<< /Limits [(a) (z)] /Names [(other) [" + page(1) + " /Fit] (tree) " + ref(7) + "] >>",
            "<< /D [" + page(3) + " /FitH 500] >>",
        });
}

// One page with a one-item outline.
std::string BasePdf() {
    // For one page the root is object 6 and its only item object 7. The width 901 sets the page
    // apart from those of the other files.
    const int o = FirstExtraObject(1);
    return PagesPdf({901}, "", "/Outlines " + std::to_string(o) + " 0 R",
                    {"<< /Type /Outlines /First " + std::to_string(o + 1) + " 0 R /Last " +
                         std::to_string(o + 1) + " 0 R /Count 1 >>",
                     "<< /Title (Base) /Parent " + std::to_string(o) + " 0 R /Dest [" +
                         std::to_string(PageObject(1)) + " 0 R /Fit] >>"});
}

// The titles qpdf finds in a file's outline, in the order of its report.
std::vector<std::string> QpdfTitles(const std::string& path) {
    // The report is searched as text and not parsed, so this relies on each title standing on a
    // line of its own. What follows the key is kept up to the line end, quotes included, so the
    // results suit counting and comparing with each other, not with plain titles.
    const std::string json = QpdfOutlineJson(path);
    std::vector<std::string> titles;
    const std::string key = "\"title\": ";
    for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1))
        titles.push_back(json.substr(at + key.size(), json.find('\n', at) - at - key.size()));
    return titles;
}

// Joins the files with their outlines into dir/out.pdf and gives its path.
std::string JoinWithOutlines(const std::vector<std::string>& files, const TempDir& dir) {
    TvqCustomPDFDocument document;
    // The option must be set before JoinFiles, which does the merging; the write afterwards only
    // stores the result.
    document.MergeOptions.Include(moIncludeOutlines);
    document.JoinFiles(files);
    const std::string out = (dir / "out.pdf").string();
    document.WriteToFile(out, false, false);
    return out;
}

} // namespace

TEST(BookmarkMerge, OutlinesOfTheFilesPointAtTheCopiedPages) {
    TempDir dir;
    // The last file is the base of a join and has no outline here, so the result's outline comes
    // entirely from the first file.
    const std::vector<std::string> files = {WriteFixture(dir, "a.pdf", OutlinedPdf()),
                                            WriteFixture(dir, "b.pdf", PagesPdf({201}))};
    const std::string out = JoinWithOutlines(files, dir);

    ExpectClean(out);
    EXPECT_EQ(FilePageWidths(out), std::vector<int>({101, 102, 103, 201}));
    // A1.1 reached its page through a name, and A2 through an action and the name tree; both come
    // out as explicit arrays. A2.1 pointed at no page of the file, so it keeps its title and loses
    // its destination.
    EXPECT_EQ(OutlineOf(out), std::vector<std::string>({
                                  "A1 p1 /XYZ+3 C 1 0 0 F 2 count 1",
                                  "  A1.1 p2 /Fit+0",
                                  "A2 p3 /FitH+1 count -1",
                                  "  A2.1 -",
                              }));
    // The root counts the three visible items, while qpdf reports all four, the one under the
    // closed A2 included.
    EXPECT_EQ(RootCount(out), 3);
    EXPECT_EQ(QpdfTitles(out).size(), 4u);
}

TEST(BookmarkMerge, TheHandlerGivesEachFileAHeading) {
    TempDir dir;
    const std::vector<std::string> files = {WriteFixture(dir, "a.pdf", OutlinedPdf()),
                                            WriteFixture(dir, "b.pdf", PagesPdf({201, 202})),
                                            WriteFixture(dir, "base.pdf", BasePdf())};
    TvqCustomPDFDocument document;
    document.MergeOptions.Include(moIncludeOutlines);
    std::vector<std::string> named;
    document.OnBookmarkMerge = [&](TvqCustomPDFDocument&, const std::string& fileName,
                                   std::string& title, TvqPDFGoToAction& action,
                                   TvqPDFBookmarkAttribute& attribute) {
        // Recorded before anything is changed, so the log shows what the handler is given: an
        // empty title and the fit "Fit".
        named.push_back(fileName + "|" + title + "|" + action.Fit);
        title = std::filesystem::path(fileName).filename().string();
        action.Fit = "FitH";
        attribute.Blue = 1.0;
        attribute.Bold = true;
        // This compares the title just assigned above, so the order matters. Only the heading of
        // a.pdf is open.
        attribute.Expanded = title == "a.pdf";
    };
    document.JoinFiles(files);
    const std::string out = (dir / "out.pdf").string();
    document.WriteToFile(out, false, false);

    // The base, files[2], gets no call, and the others are handled from the back: b.pdf comes
    // before a.pdf although its pages come later.
    EXPECT_EQ(named, std::vector<std::string>({files[1] + "||Fit", files[0] + "||Fit"}));
    ExpectClean(out);
    // The heading of a.pdf counts 3: A1, A1.1 and A2. The heading of b.pdf has no children and so
    // no /Count. Base stays at the top level and points at page 6, after three pages of a.pdf and
    // two of b.pdf.
    EXPECT_EQ(OutlineOf(out), std::vector<std::string>({
                                  "a.pdf p1 /FitH+1 C 0 0 1 F 2 count 3",
                                  "  A1 p1 /XYZ+3 C 1 0 0 F 2 count 1",
                                  "    A1.1 p2 /Fit+0",
                                  "  A2 p3 /FitH+1 count -1",
                                  "    A2.1 -",
                                  "b.pdf p4 /FitH+1 C 0 0 1 F 2",
                                  "Base p6 /Fit+0",
                              }));
    // Visible: the open heading a.pdf with its three visible items, b.pdf, Base.
    EXPECT_EQ(RootCount(out), 6);
}

TEST(BookmarkMerge, HostileOutlinesAreWalkedOnceAndBounded) {
    TempDir dir;
    // A loop through /Next, a /First back to the root and an absurd /Count.
    const int o = FirstExtraObject(1);
    auto ref = [&](int offset) { return std::to_string(o + offset) + " 0 R"; };
    // L1 names L2 both as its child and as its next sibling, and L2 leads back to L1 and to the
    // root. Without a record of visited items the walk would never end.
    const std::string looped = PagesPdf(
        {101}, "", "/Outlines " + ref(0),
        {"<< /Type /Outlines /First " + ref(1) + " /Last " + ref(2) + " /Count 2147483647 >>",
         "<< /Title (L1) /Parent " + ref(0) + " /Next " + ref(2) + " /Count 2147483647 /First " +
             ref(2) + " >>",
         "<< /Title (L2) /Parent " + ref(0) + " /Next " + ref(1) + " /First " + ref(0) + " >>"});
    // Items nested five thousand deep.
    constexpr int kDepth = 5000;
    const int d = FirstExtraObject(1);
    std::vector<std::string> nested{"<< /Type /Outlines /First " + std::to_string(d + 1) +
                                    " 0 R >>"};
    // Item i is object d + i and its parent d + i - 1, which for the first item is the root. With
    // d = 6, D1 is object 7 and D5000 object 5006. The deepest item has /Count 1 but no child.
    for (int i = 1; i <= kDepth; ++i) {
        std::string item = "<< /Title (D" + std::to_string(i) + ") /Parent " +
                           std::to_string(d + i - 1) + " 0 R /Count 1";
        if (i < kDepth) item += " /First " + std::to_string(d + i + 1) + " 0 R";
        nested.push_back(item + " >>");
    }
    const std::string deep = PagesPdf({201}, "", "/Outlines " + std::to_string(d) + " 0 R", nested);

    // The plain file comes last to serve as the base, so both hostile outlines are copied into it
    // rather than kept as its own.
    const std::vector<std::string> files = {WriteFixture(dir, "looped.pdf", looped),
                                            WriteFixture(dir, "deep.pdf", deep),
                                            WriteFixture(dir, "plain.pdf", PagesPdf({301}))};
    const std::string out = JoinWithOutlines(files, dir);

    ExpectClean(out);
    const std::vector<std::string> outline = OutlineOf(out);
    // Two items of the loop plus 5000 nested ones make 5002. This is an ASSERT because the lines
    // below index into the result.
    ASSERT_EQ(outline.size(), 2u + kDepth);
    // L1 keeps its child L2 (reached first through /First); the loop back
    // ends there, and the absurd count becomes the real one.
    EXPECT_EQ(outline[0], "L1 - count 1");
    EXPECT_EQ(outline[1], "  L2 -");
    EXPECT_EQ(outline[2], "D1 - count " + std::to_string(kDepth - 1));
    // The deepest item is indented by 4999 levels of two spaces, and the /Count it had without
    // children is gone.
    EXPECT_EQ(outline.back(),
              std::string(2 * (kDepth - 1), ' ') + "D" + std::to_string(kDepth) + " -");
    // Every item is open, so the root counts all 5002.
    EXPECT_EQ(RootCount(out), 2 + kDepth);
}

TEST(BookmarkMerge, ADirectOutlineRootOfTheBaseIsKept) {
    TempDir dir;
    const int o = FirstExtraObject(1);
    // The outline root stands directly in the catalog and has no object number to refer to, which
    // is why its item has no /Parent. Being last, this file is the base, so its own root has to
    // take in the items of a.pdf.
    const std::string base =
        PagesPdf({901}, "",
                 "/Outlines << /Type /Outlines /First " + std::to_string(o) + " 0 R /Last " +
                     std::to_string(o) + " 0 R /Count 1 >>",
                 {"<< /Title (Base) /Dest [" + std::to_string(PageObject(1)) + " 0 R /Fit] >>"});
    const std::vector<std::string> files = {WriteFixture(dir, "a.pdf", OutlinedPdf()),
                                            WriteFixture(dir, "base.pdf", base)};
    const std::string out = JoinWithOutlines(files, dir);

    ExpectClean(out);
    // OutlineOf also checks /Parent and /Prev here, so Base must have gained both links in the
    // join. Its page is the fourth, after the three of a.pdf.
    EXPECT_EQ(OutlineOf(out), std::vector<std::string>({
                                  "A1 p1 /XYZ+3 C 1 0 0 F 2 count 1",
                                  "  A1.1 p2 /Fit+0",
                                  "A2 p3 /FitH+1 count -1",
                                  "  A2.1 -",
                                  "Base p4 /Fit+0",
                              }));
    EXPECT_EQ(RootCount(out), 4);
}

TEST(BookmarkMerge, CorpusOutlinesSurviveAJoin) {
    std::vector<std::string> files;
    std::vector<std::string> titles;
    // JoinWithOutlines sets no password handler, so files that need a password are left out.
    // Damaged files and wrong page counts would blur whether a difference comes from the join.
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             return file.Has("outlines") && file.peerCheck == "ok" && file.userPassword.empty() &&
                    !file.Has("damaged") && !file.Has("page-count-wrong") &&
                    !file.Has("enc-aes-256");
         })) {
        files.push_back(file.path.string());
        const std::vector<std::string> own = QpdfTitles(files.back());
        // Titles are gathered in the order of the files, which is the order the joined outline
        // must have.
        titles.insert(titles.end(), own.begin(), own.end());
    }
    // Without two files and at least one title the comparisons below would pass while proving
    // nothing.
    ASSERT_GE(files.size(), 2u);
    ASSERT_FALSE(titles.empty());
    TempDir dir;
    const std::string out = JoinWithOutlines(files, dir);
    ExpectClean(out);
    EXPECT_EQ(QpdfTitles(out), titles);
    // The second count comes from the document model, which follows the links itself and checks
    // them on the way.
    EXPECT_EQ(OutlineOf(out).size(), titles.size());
}
