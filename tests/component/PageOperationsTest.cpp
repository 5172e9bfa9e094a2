// Page sizes and rotation, removing, appending, extracting and joining pages.
#include <gtest/gtest.h>

#include <cmath>

#include "ComponentTestSupport.h"
#include "CorpusFilters.h"
#include "PeerTools.h"

// Builds small PDFs whose pages are told apart by their width, runs page operations on them
// through TvqCustomPDFDocument, and reads the widths back to see which pages ended up where.
// PageWidths asks the component itself, while FilePageWidths and the peer tools read the written
// file, so the two views must agree. An EventLog attached to the component that does the work
// collects its status and progress texts in order. The joining tests at the end use corpus files
// instead, and compare rendered pages and the number of embedded font files with the sources.
TEST(PageOperations, PageSizeInEveryUnitAndRotation) {
    // Odd quarter turns swap the sides and even ones do not. 450 is a full turn plus 90, so 595 by
    // 842 comes back as 842 by 595; -720 is two full turns, so nothing swaps. 45 is no multiple of
    // 90 and gives 0 by 0 without an error.
    const struct {
        std::string rotate;
        TvqMeasurementUnit unit;
        double width;
        double height;
    } cases[] = {
        {"", muPoints, 595, 842},
        {"/Rotate 0", muMM, 595 / 2.83464, 842 / 2.83464},
        {"/Rotate 0", muInches, 595 / 72.0, 842 / 72.0},
        {"/Rotate 0", muTwips, 595 * 20.0, 842 * 20.0},
        {"/Rotate 0", muPixels, 595 * 96 / 72.0, 842 * 96 / 72.0},
        {"/Rotate 90", muMM, 842 / 2.83464, 595 / 2.83464},
        {"/Rotate -90", muMM, 842 / 2.83464, 595 / 2.83464},
        {"/Rotate 270", muPoints, 842, 595},
        {"/Rotate 180", muPoints, 595, 842},
        {"/Rotate 45", muMM, 0, 0},
        {"/Rotate 450", muPoints, 842, 595},
        {"/Rotate -720", muPoints, 595, 842},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotate + " unit " + std::to_string(c.unit));
        PlatformMemoryStream stream(PagesPdf({595}, c.rotate));
        TvqCustomPDFDocument document;
        document.OpenStream(stream, "");
        const auto [width, height] = document.PageSizeIn(1, c.unit);
        // This comparison allows only rounding in the last digits, so the table has to use the
        // same factors as the component. Millimetres divide by the rounded 2.83464; the exact 72 /
        // 25.4 would already differ too much to pass.
        EXPECT_DOUBLE_EQ(width, c.width);
        EXPECT_DOUBLE_EQ(height, c.height);
    }
    // An A4 page in millimetres.
    PlatformMemoryStream stream(PagesPdf({595}));
    TvqCustomPDFDocument document;
    document.OpenStream(stream, "");
    const auto [width, height] = document.PageSizeIn(1, muMM);
    // The page is in whole points, so it only comes near A4: 595 / 2.83464 is about 209.903 and
    // 842 / 2.83464 about 297.040. The height passes with only 0.01 to spare.
    EXPECT_NEAR(width, 209.9, 0.05);
    EXPECT_NEAR(height, 297.0, 0.05);
}

TEST(PageOperations, PageNumbersOutsideTheDocumentAreRefused) {
    PlatformMemoryStream stream(PagesPdf({101, 102}, "/Rotate -90"));
    TvqCustomPDFDocument document;
    document.OpenStream(stream, "");
    // The rotation comes back as the file states it, -90 and not 270; turning it into a quarter
    // turn is left to the page size.
    EXPECT_EQ(document.PageRotation(2), -90);
    // Numbers start at 1, so for two pages 0 and 3 are the nearest refused values on either side.
    // The message repeats the number as it was passed, sign included.
    for (int32_t n : {0, 3, -1}) {
        const std::string message = "Invalid page number (" + std::to_string(n) + ")";
        EXPECT_EQ(ErrorOf([&] { document.PageRotation(n); }), message);
        EXPECT_EQ(ErrorOf([&] { document.PageSizeIn(n, muMM); }), message);
    }
}

TEST(PageOperations, PageCountIsThePagesTheTreeHolds) {
    // /Count claims nine pages; the tree holds two (same length, so the
    // cross-reference offsets stay right).
    std::string bytes = PagesPdf({101, 102});
    const size_t count = bytes.find("/Count 2");
    // Without a match the position would be npos, and the replace below would throw instead of
    // failing the test with a clear line.
    ASSERT_NE(count, std::string::npos);
    // The 8 is the length of "/Count 2", so the replacement covers exactly those characters and
    // the file keeps its size.
    PlatformMemoryStream stream(bytes.replace(count, 8, "/Count 9"));
    TvqCustomPDFDocument document;
    document.OpenStream(stream, "");
    EXPECT_EQ(document.PageCount(), 2);
    // An empty range means all pages. It has to be built from the two pages found, since a range
    // of 1 to 9 would name pages the tree does not hold. ErrorOf gives an empty text when nothing
    // is thrown.
    EXPECT_EQ(ErrorOf([&] { document.RemovePages(""); }), "");
    EXPECT_EQ(document.PageCount(), 0);
}

TEST(PageOperations, RemovePagesDeletesTheNamedPages) {
    PlatformMemoryStream stream(PagesPdf({101, 102, 103, 104, 105}));
    TvqCustomPDFDocument document;
    EventLog log;
    log.Attach(document);
    document.OpenStream(stream, "");
    document.RemovePages("1-3");
    EXPECT_EQ(PageWidths(document), std::vector<int>({104, 105}));
    // The log was attached before the document was opened, so this also shows that opening adds no
    // status text of its own.
    EXPECT_EQ(log.status, std::vector<std::string>({"3 pages deleted"}));
    // A bad range removes nothing.
    EXPECT_EQ(ErrorOf([&] { document.RemovePages("1,3"); }), "Invalid page number (3)");
    // Page 1 of the refused "1,3" exists, yet it is still here: the whole list is checked before
    // the first page goes.
    EXPECT_EQ(PageWidths(document), std::vector<int>({104, 105}));
}

TEST(PageOperations, AppendPagesOfIntoANewComponentHoldsOnlyTheAppendedPages) {
    TempDir dir;
    PlatformMemoryStream stream(PagesPdf({101, 102, 103}));
    TvqCustomPDFDocument source;
    source.OpenStream(stream, "");
    TvqCustomPDFDocument target;
    EventLog log;
    log.Attach(target);
    // The target was never opened. Appending gives it a document to hold the pages, which is why
    // it counts as loaded below while its file name stays empty.
    target.AppendPagesOf(source, "3,1");
    EXPECT_TRUE(target.IsLoaded());
    EXPECT_EQ(target.FileName(), "");
    EXPECT_EQ(PageWidths(target), std::vector<int>({103, 101}));
    EXPECT_EQ(log.status, std::vector<std::string>({"Appending Pages..."}));
    // Progress counts the pages asked for, here two, and not the three pages of the source.
    EXPECT_EQ(log.progress, std::vector<std::string>({"append 1/2", "append 2/2"}));

    // Appending to a loaded component adds at its end.
    target.AppendPagesOf(source, "2");
    EXPECT_EQ(PageWidths(target), std::vector<int>({103, 101, 102}));

    const std::string out = (dir / "out.pdf").string();
    target.WriteToFile(out, false, false);
    ExpectClean(out);
    EXPECT_EQ(PdfinfoPages(out).size(), 3u);
    EXPECT_EQ(FilePageWidths(out), std::vector<int>({103, 101, 102}));
    // The source is untouched by the copies.
    EXPECT_EQ(PageWidths(source), std::vector<int>({101, 102, 103}));
}

TEST(PageOperations, AppendPagesOfItselfCopiesToItsOwnEnd) {
    TempDir dir;
    PlatformMemoryStream stream(PagesPdf({101, 102, 103}));
    TvqCustomPDFDocument document;
    document.OpenStream(stream, "");
    // The reordering of sheets: copy in the new order, drop the originals.
    document.AppendPagesOf(document, "3,1,2");
    EXPECT_EQ(PageWidths(document), std::vector<int>({101, 102, 103, 103, 101, 102}));
    // The copies were added behind the originals, which therefore still are pages 1 to 3. The
    // append has to come first: once removed, the originals could not be copied.
    document.RemovePages("1-3");
    EXPECT_EQ(PageWidths(document), std::vector<int>({103, 101, 102}));

    const std::string out = (dir / "out.pdf").string();
    document.WriteToFile(out, false, false);
    ExpectClean(out);
    EXPECT_EQ(FilePageWidths(out), std::vector<int>({103, 101, 102}));
    // The pages render as their originals did.
    const std::string original = WriteFixture(dir, "original.pdf", PagesPdf({101, 102, 103}));
    // Page 2 of the output is the copy of original page 1, the one 101 wide, so the two page
    // numbers differ on purpose.
    EXPECT_LT(PixelDifference(RenderPage(out, 2), RenderPage(original, 1)), 0.001);
}

TEST(PageOperations, CopyPagesIntoReplacesWhatTheTargetHeld) {
    PlatformMemoryStream stream(PagesPdf({101, 102, 103}));
    TvqCustomPDFDocument source;
    EventLog log;
    log.Attach(source);
    source.OpenStream(stream, "");
    TvqCustomPDFDocument target;
    PlatformMemoryStream other(PagesPdf({201, 202}));
    target.OpenStream(other, "");

    // The range expands to 2, 2, 3. A page named twice is copied twice, which makes three progress
    // steps from two different pages.
    source.CopyPagesInto(target, "2,2-3");
    EXPECT_EQ(PageWidths(target), std::vector<int>({102, 102, 103}));
    // The events come from the source, which does the copying, so the log is attached there and
    // not to the target.
    EXPECT_EQ(log.status, std::vector<std::string>({"Extracting Pages..."}));
    EXPECT_EQ(log.progress,
              std::vector<std::string>({"extract 1/3", "extract 2/3", "extract 3/3"}));

    // A bad range leaves the target as it was.
    EXPECT_EQ(ErrorOf([&] { source.CopyPagesInto(target, "4"); }), "Invalid page number (4)");
    // The target still holds the result of the first copy, so the range is checked before the old
    // pages are dropped.
    EXPECT_EQ(PageWidths(target), std::vector<int>({102, 102, 103}));
}

TEST(PageOperations, WritePagesToFileLeavesTheSourceLoadedAndUnchanged) {
    TempDir dir;
    const std::string bytes = PagesPdf({101, 102, 103});
    const std::string a = WriteFixture(dir, "a.pdf", bytes);
    TvqCustomPDFDocument document;
    document.OpenFile(a, "");
    const std::string out = (dir / "sheet.pdf").string();
    document.WritePagesToFile(out, "2");
    document.WritePagesToFile((dir / "sheets.pdf").string(), "3,1");

    EXPECT_TRUE(document.IsLoaded());
    // Writing pages out does not make the new file the document's own; the name stays that of the
    // opened file.
    EXPECT_EQ(document.FileName(), a);
    EXPECT_EQ(PageWidths(document), std::vector<int>({101, 102, 103}));
    EXPECT_EQ(ReadFileBytes(a), bytes);
    ExpectClean(out);
    EXPECT_EQ(FilePageWidths(out), std::vector<int>({102}));
    EXPECT_EQ(FilePageWidths((dir / "sheets.pdf").string()), std::vector<int>({103, 101}));
    // The output must be let go once the call returns, although the document it came from is still
    // open.
    EXPECT_FALSE(PlatformFileStream::IsHeldForReading(out));
}

TEST(PageOperations, PageNumbersNameThePagesAsTheirTextsDo) {
    TempDir dir;
    PlatformMemoryStream stream(PagesPdf({101, 102, 103}));
    TvqCustomPDFDocument source;
    source.OpenStream(stream, "");
    TvqCustomPDFDocument appended;
    // The list is taken literally: order and repeats are kept, so page 3 comes out twice.
    appended.AppendPagesOf(source, TvqPageNumbers{3, 1, 3});
    EXPECT_EQ(PageWidths(appended), std::vector<int>({103, 101, 103}));
    appended.RemovePages(TvqPageNumbers{1, 2});
    EXPECT_EQ(PageWidths(appended), std::vector<int>({103}));
    TvqCustomPDFDocument copied;
    // One number in braces names page 2; it does not mean a list of two entries.
    source.CopyPagesInto(copied, TvqPageNumbers{2});
    EXPECT_EQ(PageWidths(copied), std::vector<int>({102}));
    const std::string out = (dir / "sheets.pdf").string();
    source.WritePagesToFile(out, TvqPageNumbers{3, 2});
    EXPECT_EQ(FilePageWidths(out), std::vector<int>({103, 102}));

    // A number beyond the pages is refused before anything changes.
    for (const int32_t n : {0, 4, -1}) {
        SCOPED_TRACE(n);
        const std::string message = "Invalid page number (" + std::to_string(n) + ")";
        // A valid page stands before the bad one, so a version that checked while appending would
        // leave an extra page behind and fail the width check after the loop.
        EXPECT_EQ(ErrorOf([&] { appended.AppendPagesOf(source, TvqPageNumbers{1, n}); }), message);
        EXPECT_EQ(ErrorOf([&] { source.CopyPagesInto(copied, TvqPageNumbers{n}); }), message);
        // The output already exists from the good write above. Its widths are read again after the
        // loop, so a refused call must not have emptied or replaced it.
        EXPECT_EQ(ErrorOf([&] { source.WritePagesToFile(out, TvqPageNumbers{n}); }), message);
        EXPECT_EQ(ErrorOf([&] { source.RemovePages(TvqPageNumbers{2, n}); }), message);
    }
    EXPECT_EQ(PageWidths(source), std::vector<int>({101, 102, 103}));
    EXPECT_EQ(PageWidths(appended), std::vector<int>({103}));
    EXPECT_EQ(PageWidths(copied), std::vector<int>({102}));
    EXPECT_EQ(FilePageWidths(out), std::vector<int>({103, 102}));
}

TEST(PageOperations, JoinFilesPutsTheFilesInListOrder) {
    TempDir dir;
    const std::vector<std::string> files = {
        WriteFixture(dir, "a.pdf", PagesPdf({101, 102})),
        WriteFixture(dir, "b.pdf", PagesPdf({201})),
        WriteFixture(dir, "c.pdf", PagesPdf({301, 302})),
    };
    TvqCustomPDFDocument document;
    EventLog log;
    log.Attach(document);
    document.JoinFiles(files);

    EXPECT_EQ(PageWidths(document), std::vector<int>({101, 102, 201, 301, 302}));
    // The last file serves as the base and gets no event of its own. After an opening event for
    // the first file, the others are reported from back to front, b.pdf as 2/3 and then a.pdf as
    // 1/3.
    EXPECT_EQ(log.status,
              std::vector<std::string>({"Merging File: a.pdf", "Merging File: b.pdf",
                                        "Merging File: a.pdf", "3 documents merged successfully"}));
    EXPECT_EQ(log.progress, std::vector<std::string>({"merge 1/3", "merge 2/3", "merge 1/3"}));
    // The component was empty, so it opened the last file of the list as its document and took
    // that file's name.
    EXPECT_EQ(document.FileName(), files[2]);

    // The sources stay held until the write; the base file until the close.
    for (const std::string& file : files)
        EXPECT_TRUE(PlatformFileStream::IsHeldForReading(file)) << file;
    const std::string out = (dir / "joined.pdf").string();
    document.WriteToFile(out, false, false);
    // The write has copied what it needed from the inserted files, so they are released here. The
    // base is still the open document and stays held until CloseDocument.
    EXPECT_FALSE(PlatformFileStream::IsHeldForReading(files[0]));
    EXPECT_FALSE(PlatformFileStream::IsHeldForReading(files[1]));
    EXPECT_TRUE(PlatformFileStream::IsHeldForReading(files[2]));
    document.CloseDocument();
    EXPECT_FALSE(PlatformFileStream::IsHeldForReading(files[2]));

    ExpectClean(out);
    EXPECT_EQ(PdfinfoPages(out).size(), 5u);
    EXPECT_EQ(FilePageWidths(out), std::vector<int>({101, 102, 201, 301, 302}));
}

TEST(PageOperations, JoinFilesOnALoadedComponentPutsItsPagesLast) {
    TempDir dir;
    const std::vector<std::string> files = {WriteFixture(dir, "a.pdf", PagesPdf({101})),
                                            WriteFixture(dir, "b.pdf", PagesPdf({201}))};
    PlatformMemoryStream own(PagesPdf({901}));
    TvqCustomPDFDocument document;
    EventLog log;
    log.Attach(document);
    document.OpenStream(own, "");
    document.JoinFiles(files);
    // A component that already has a document keeps it as the base, so both files go in front of
    // its page and neither replaces it.
    EXPECT_EQ(PageWidths(document), std::vector<int>({101, 201, 901}));
    EXPECT_EQ(log.progress, std::vector<std::string>({"merge 1/2", "merge 2/2", "merge 1/2"}));

    // A missing file stops the join; what was inserted stays.
    const std::vector<std::string> more = {(dir / "missing.pdf").string(),
                                           WriteFixture(dir, "c.pdf", PagesPdf({301}))};
    EXPECT_EQ(ErrorOf([&] { document.JoinFiles(more); }), "File Not Found");
    // The page of c.pdf is in although the missing file stands before it in the list: files are
    // inserted from the last to the first, each at the front. Callers cannot expect a failed join
    // to be undone.
    EXPECT_EQ(PageWidths(document), std::vector<int>({301, 101, 201, 901}));

    const std::string out = (dir / "joined.pdf").string();
    document.WriteToFile(out, false, false);
    ExpectClean(out);
    EXPECT_EQ(FilePageWidths(out), std::vector<int>({301, 101, 201, 901}));

    TvqCustomPDFDocument empty;
    // An empty list is refused with the same error as a missing file, rather than passing as a
    // join of nothing.
    EXPECT_EQ(ErrorOf([&] { empty.JoinFiles({}); }), "File Not Found");
}

TEST(PageOperations, JoiningAndSplittingCorpusFilesGivesSoundFiles) {
    // Two readable, undamaged files of the manifest: joined, then every page
    // of the join written to its own file.
    std::vector<CorpusFile> chosen = CorpusFilesWhere([](const CorpusFile& file) {
        // The test for "-" has to come before atoi, which would turn it into 0 and let a file of
        // unknown length through the limit of 10. The limit also keeps the page-by-page writing
        // below to at most 20 sheets.
        return file.peerCheck == "ok" && file.userPassword.empty() && !file.Has("damaged") &&
               !file.Has("page-count-wrong") && !file.Has("enc-aes-256") && file.pages != "-" &&
               std::atoi(file.pages.c_str()) <= 10;
    });
    // Only ever shortened: growing a short list would add blank entries, and the check for two
    // files would then pass wrongly.
    if (chosen.size() > 2) chosen.resize(2);
    ASSERT_EQ(chosen.size(), 2u);
    TempDir dir;
    TvqCustomPDFDocument document;
    document.JoinFiles({chosen[0].path.string(), chosen[1].path.string()});
    const int pages = std::atoi(chosen[0].pages.c_str()) + std::atoi(chosen[1].pages.c_str());
    // The loop below asks for every page up to this sum, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(document.PageCount(), pages);
    for (int n = 1; n <= pages; ++n) {
        const std::string sheet = (dir / ("sheet" + std::to_string(n) + ".pdf")).string();
        document.WritePagesToFile(sheet, std::to_string(n));
        ExpectClean(sheet);
    }
    const std::string out = (dir / "joined.pdf").string();
    document.WriteToFile(out, false, false);
    ExpectClean(out);
    EXPECT_EQ(QpdfPageCount(out), pages);
    // The first page of the join must look like the first of one file and the last page like the
    // last of the other, which also shows the order of the two.
    EXPECT_LT(PixelDifference(RenderPage(out, 1), RenderPage(chosen[0].path, 1)), 0.01);
    EXPECT_LT(PixelDifference(RenderPage(out, pages),
                              RenderPage(chosen[1].path, std::atoi(chosen[1].pages.c_str()))),
              0.01);
}

namespace {
// The drawings of several sheets, whose sheets share their embedded fonts,
// and the variants of the first of mixed formats with object streams and
// with RC4 under an empty user password.
std::vector<CorpusFile> SharedFontDrawings() {
    const std::optional<CorpusFile> mixed = FirstCorpusFileWhere(
        [](const CorpusFile& file) { return Drawing(file) && file.Has("mixed-sizes"); });
    // With no such drawing the list is empty, and the callers' check for four files fails instead
    // of the tests passing on nothing.
    if (!mixed) return {};
    return CorpusFilesWhere([&](const CorpusFile& file) {
        // A drawing is judged by its listed pages alone. Only files that are not drawings
        // themselves are tried as variants of the mixed one.
        if (Drawing(file)) return ListedPages(file) > 1;
        // The RC4 variant needs an empty user password because the tests open these files without
        // giving one.
        return DerivedFrom(file, *mixed) &&
               (file.Has("object-streams") ||
                (file.Has("enc-rc4-128") && file.userPassword.empty()));
    });
}
} // namespace

TEST(PageOperations, JoiningDrawingsWritesEachSharedFontOnce) {
    // Multi-sheet drawings whose sheets share their embedded fonts: the join
    // holds each file's fonts once, and every sheet looks like its source.
    const std::vector<CorpusFile> drawings = SharedFontDrawings();
    ASSERT_EQ(drawings.size(), 4u);
    std::vector<std::string> files;
    int fonts = 0;
    for (const CorpusFile& drawing : drawings) {
        files.push_back(drawing.path.string());
        const int own = QpdfFontFileCount(drawing.path);
        // A drawing without embedded fonts would add nothing to the sum and so prove nothing about
        // sharing.
        ASSERT_GT(own, 0) << drawing.file;
        fonts += own;
    }
    TempDir dir;
    const std::string out = (dir / "joined.pdf").string();
    {
        // The inner block ends the component's life before the output is examined, so the checks
        // see a finished file.
        TvqCustomPDFDocument document;
        document.JoinFiles(files);
        document.WriteToFile(out, false, false);
    }
    ExpectClean(out);
    // More would mean fonts copied again for each sheet, fewer that some were lost. A drawing of
    // three sheets sharing two font files has to add 2, not 6.
    EXPECT_EQ(QpdfFontFileCount(out), fonts);
    int page = 0;
    for (const CorpusFile& drawing : drawings) {
        for (int n = 1; n <= std::atoi(drawing.pages.c_str()); ++n) {
            SCOPED_TRACE(drawing.file + " page " + std::to_string(n));
            // The output page runs on across the drawings while n starts again at 1 for each, so
            // after the loops it equals the total number of sheets.
            const std::string rendered = RenderPage(out, ++page);
            ASSERT_FALSE(rendered.empty());
            EXPECT_LT(PixelDifference(rendered, RenderPage(drawing.path, n)), 0.001);
        }
    }
    EXPECT_EQ(QpdfPageCount(out), page);
}

TEST(PageOperations, WritingPageByPageGivesTheJoinWhateverTheOrderAndTheClosing) {
    // Sheets of several drawings written one by one, the drawings taken in
    // turns and each closed after its last sheet: the file holds every sheet,
    // each looking like its source, and each drawing's shared fonts once,
    // although what a sheet reached was let go as soon as it was written.
    // The output is protected as asked.
    const std::vector<CorpusFile> drawings = SharedFontDrawings();
    ASSERT_EQ(drawings.size(), 4u);
    std::vector<std::unique_ptr<TvqCustomPDFDocument>> sources;
    int fonts = 0;
    int most = 0;
    for (const CorpusFile& drawing : drawings) {
        // Each source is held by its own pointer so that it can be closed alone, in the middle of
        // the writing, while the others stay open.
        sources.push_back(std::make_unique<TvqCustomPDFDocument>());
        ASSERT_TRUE(sources.back()->OpenFile(drawing.path.string(), ""));
        fonts += QpdfFontFileCount(drawing.path);
        most = std::max(most, sources.back()->PageCount());
    }
    TempDir dir;
    const std::string out = (dir / "joined.pdf").string();
    // Which sheet of which drawing each page of the output is.
    std::vector<std::pair<size_t, int>> written;
    {
        TvqCustomPDFDocument document;
        // The protection is set before StartWriting because pages go into the file from the first
        // WritePages on, long before FinishWriting.
        document.Encryption.Enabled = true;
        document.Encryption.Level = vqCrypt::elAES128bit;
        document.Encryption.UserPassword = "user";
        document.Encryption.OwnerPassword = "owner";
        document.StartWriting(out);
        std::vector<std::pair<std::string, int32_t>> bookmarks;
        // The sheet number is the outer loop, so the drawings alternate. With three and two sheets
        // the order is A1, B1, A2, B2, A3, and each later round returns to fonts that were already
        // written.
        for (int n = 1; n <= most; ++n)
            for (size_t i = 0; i < sources.size(); ++i) {
                // A drawing that is finished has become a null pointer, so that test must stand
                // before the page count is asked for.
                if (!sources[i] || n > sources[i]->PageCount()) continue;
                document.AppendPagesOf(*sources[i], TvqPageNumbers{n});
                document.WritePages();
                written.emplace_back(i, n);
                // The sheet has just been added to the list, so the list's size is its page number
                // in the output, counted from 1. Taken before that line, every bookmark would
                // point one page too low.
                bookmarks.emplace_back(drawings[i].file + ", " + std::to_string(n),
                                       int32_t(written.size()));
                if (n == sources[i]->PageCount()) {
                    // The call takes the source itself, so it has to come before the reset that
                    // destroys it.
                    document.ForgetCopiesOf(*sources[i]);
                    sources[i].reset();
                }
            }
        // The bookmarks name output pages up to the last one, so they are added once all pages are
        // written, but before the file is finished.
        document.InsertBookmarks(bookmarks);
        document.FinishWriting();
        // Finishing leaves the component without a document, unlike WriteToFile, after which the
        // joined document stays open.
        EXPECT_FALSE(document.IsLoaded());
    }
    ExpectClean(out, "user");
    EXPECT_EQ(QpdfPageCount(out, "user"), int(written.size()));
    EXPECT_EQ(QpdfFontFileCount(out, "user"), fonts);
    const std::string shown = QpdfEncryptionText(out, "user");
    // The text must show that "user" opens the file as the user password and not as the owner's.
    EXPECT_NE(shown.find("Supplied password is user password"), std::string::npos) << shown;
    const std::filesystem::path plain = dir / "plain.pdf";
    // The outline is read from a decrypted copy, as that reader is given no password.
    ASSERT_EQ(QpdfDecrypt(out, "user", plain), 0);
    const std::string outline = QpdfOutlineJson(plain);
    size_t titles = 0;
    // Each search starts one character after the last match; starting at the match itself would
    // find it forever.
    for (size_t at = outline.find("\"title\""); at != std::string::npos;
         at = outline.find("\"title\"", at + 1))
        ++titles;
    EXPECT_EQ(titles, written.size()) << outline;
    for (size_t page = 0; page < written.size(); ++page) {
        // The list is counted from 0 and the output's pages from 1, hence the added 1 when
        // rendering. The sheet number n already counts from 1.
        const auto [source, n] = written[page];
        SCOPED_TRACE(drawings[source].file + " page " + std::to_string(n));
        const std::string rendered = RenderPage(out, int(page + 1), "user");
        ASSERT_FALSE(rendered.empty());
        EXPECT_LT(PixelDifference(rendered, RenderPage(drawings[source].path, n)), 0.001);
    }
}
