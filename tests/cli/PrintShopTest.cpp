// What a joined run hands on to the print shop and the reviewers: the format
// files' sheets turned to stand one way (the merged file left as drawn), page
// labels naming every sheet like its bookmark, and the reduced review set,
// each sheet scaled down onto a page of A3 or A4.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>

#include "CliRun.h"
#include "CorpusFilters.h"
#include "GreyPicture.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {
using Strings = std::vector<std::string>;

constexpr double kPointsPerMm = 72 / 25.4;

// The content of a test sheet w x h points: a frame near its edges, a block
// in its upper left corner that shows which way it stands, and a large block
// in one of five places along its bottom (mark, 0 to 4) that tells the
// sheets apart.
std::string SheetContent(double w, double h, int mark) {
    auto n = [](double v) { return std::to_string(v); };
    return "4 w " + n(w * 0.05) + " " + n(h * 0.05) + " " + n(w * 0.9) + " " + n(h * 0.9) +
           " re S " + n(w * 0.1) + " " + n(h * 0.6) + " " + n(w * 0.3) + " " + n(h * 0.25) +
           " re f " + n(w * (0.1 + 0.16 * mark)) + " " + n(h * 0.1) + " " + n(w * 0.16) + " " +
           n(h * 0.4) + " re f ";
}

// A sheet: its media box, its own /Rotate (none when -1), and whether it
// lies under a node that passes /Rotate 90 on.
struct Sheet {
    double w;
    double h;
    int rotate = -1;
    bool inherited = false;
};

// A drawing of the sheets: those under the turning node come last.
std::string DrawingPdf(const std::vector<Sheet>& sheets) {
    FixturePdf pdf;
    std::string kids, turnedKids;
    int turnedCount = 0;
    for (size_t i = 0; i < sheets.size(); ++i)
        (sheets[i].inherited ? turnedKids : kids) += std::to_string(10 + 2 * i) + " 0 R ";
    for (const Sheet& sheet : sheets)
        turnedCount += sheet.inherited;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    if (turnedCount) kids += "3 0 R";
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(sheets.size()) +
                      " >>");
    if (turnedCount)
        pdf.Object(3, "<< /Type /Pages /Parent 2 0 R /Rotate 90 /Kids [" + turnedKids +
                          "] /Count " + std::to_string(turnedCount) + " >>");
    for (size_t i = 0; i < sheets.size(); ++i) {
        const Sheet& s = sheets[i];
        const int page = int(10 + 2 * i);
        pdf.Object(page, "<< /Type /Page /Parent " + std::string(s.inherited ? "3" : "2") +
                             " 0 R /MediaBox [0 0 " + std::to_string(s.w) + " " +
                             std::to_string(s.h) + "]" +
                             (s.rotate >= 0 ? " /Rotate " + std::to_string(s.rotate) : "") +
                             " /Resources << >> /Contents " + std::to_string(page + 1) + " 0 R >>");
        pdf.Stream(page + 1, "", SheetContent(s.w, s.h, int(i % 5)));
    }
    return pdf.Finish("/Root 1 0 R");
}

// Sheets that stand as drawn are those whose displayed height is at least
// their width.
bool Stands(const PeerPage& page) {
    const bool quarter = page.rotation % 180 != 0;
    return (quarter ? page.width : page.height) >= (quarter ? page.height : page.width);
}

// Every page of the file rendered by pdftoppm.
std::vector<GreyPicture> Pictures(const fs::path& file, int dpi) {
    RenderOptions options;
    options.dpi = dpi;
    int code = -1;
    std::vector<GreyPicture> pictures;
    for (const std::string& pgm : RenderAllPages(Renderer::Poppler, file, options, &code))
        pictures.push_back(GreyPicture::FromPgm(pgm));
    EXPECT_EQ(code, 0) << file;
    return pictures;
}

// How far apart two drawings of one sheet are once their white borders are
// trimmed and the second is scaled to the first's size.
double TrimmedDifference(const GreyPicture& a, const GreyPicture& b) {
    const GreyPicture first = a.Trimmed();
    const GreyPicture second = b.Trimmed().ScaledTo(first.width, first.height);
    return PixelDifference(first.Pgm(), second.Pgm());
}

// The page labels qpdf reads in the file, as each page shows: page index to
// label text.
Strings QpdfPageLabels(const fs::path& file, int pages) {
    const std::string json =
        RunCommand("qpdf --json --json-key=pagelabels " + ShellQuote(file.string()));
    const std::regex range(R"re("index": (\d+),\s*"label": \{([^}]*)\})re");
    const std::regex prefix(R"re("/P": "u:([^"]*)")re");
    const std::regex start(R"re("/St": (\d+))re");
    std::vector<std::pair<int, std::pair<std::string, int>>> ranges;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), range);
         it != std::sregex_iterator(); ++it) {
        const std::string label = (*it)[2];
        std::smatch p, s;
        std::regex_search(label, p, prefix);
        const bool hasStart = std::regex_search(label, s, start);
        ranges.push_back(
            {std::stoi((*it)[1]), {p.empty() ? "" : p[1].str(), hasStart ? std::stoi(s[1]) : 1}});
    }
    Strings labels;
    for (int page = 0; page < pages && !ranges.empty(); ++page) {
        size_t r = 0;
        while (r + 1 < ranges.size() && ranges[r + 1].first <= page)
            ++r;
        labels.push_back(ranges[r].second.first +
                         std::to_string(ranges[r].second.second + page - ranges[r].first));
    }
    return labels;
}

fs::path MergedOf(const TempDir& dir) {
    return dir / (dir.Path().filename().string() + "_merged.pdf");
}
} // namespace

// A drawing with sheets of every orientation and rotation, through each
// orientation option: the format file's sheets stand (or lie) as asked,
// turned by a quarter where needed and drawn like the source turned; the
// merged file and every sheet's format stay as drawn.
TEST(PrintShop, FormatSheetsStandTheWayAskedAndTheMergedFileAsDrawn) {
    std::vector<Sheet> sheets;
    for (const bool portrait : {true, false})
        for (const int rotate : {-1, 90, 180, 270})
            sheets.push_back({portrait ? 595.28 : 841.89, portrait ? 841.89 : 595.28, rotate});
    sheets.push_back({595.28, 841.89, -1, true});
    sheets.push_back({841.89, 595.28, -1, true});
    sheets.push_back({841.89, 595.28, 0, true}); // its own /Rotate 0 wins
    struct Case {
        const char* option;
        int wantStanding; // 1 all stand, 0 all lie, -1 as drawn
    };
    const Case cases[] = {
        {nullptr, -1}, {"--orient=drawn", -1}, {"--orient=portrait", 1}, {"--orient=landscape", 0}};
    std::string merged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "default");
        TempDir dir, logs;
        const fs::path source = dir / "d.pdf";
        WriteFileBytes(source, DrawingPdf(sheets));
        Strings arguments = {"-m", "-f", source.string()};
        if (c.option) arguments.insert(arguments.begin(), c.option);
        const CliResult result = RunCli("", VELLUMO_CLI, arguments, logs / "stderr.txt");
        ASSERT_EQ(result.code, 0) << result.err;

        const fs::path mergedFile = MergedOf(dir);
        const fs::path format = dir / (dir.Path().filename().string() + "_merged_A4.pdf");
        ExpectClean(mergedFile);
        ExpectClean(format);
        const std::vector<PeerPage> drawn = PdfinfoPages(source);
        const std::vector<PeerPage> asMerged = PdfinfoPages(mergedFile);
        const std::vector<PeerPage> printed = PdfinfoPages(format);
        ASSERT_EQ(drawn.size(), sheets.size());
        ASSERT_EQ(asMerged.size(), sheets.size());
        ASSERT_EQ(printed.size(), sheets.size());
        const std::vector<GreyPicture> sourcePictures = Pictures(source, 20);
        const std::vector<GreyPicture> mergedPictures = Pictures(mergedFile, 20);
        const std::vector<GreyPicture> formatPictures = Pictures(format, 20);
        const std::vector<Strings> rows = CsvRows(fs::path(mergedFile).replace_extension(".csv"));
        ASSERT_EQ(rows.size(), sheets.size());
        for (size_t i = 0; i < sheets.size(); ++i) {
            SCOPED_TRACE("sheet " + std::to_string(i + 1));
            // All A4 and one source: every file holds the sheets in their
            // order.
            ASSERT_EQ(std::stoi(rows[i][1]), int(i + 1));
            EXPECT_EQ(rows[i][2], "A4");
            EXPECT_EQ(asMerged[i].rotation, drawn[i].rotation);
            EXPECT_EQ(PixelDifference(mergedPictures[i].Pgm(), sourcePictures[i].Pgm()), 0);
            const bool stands = Stands(drawn[i]);
            const bool turn = c.wantStanding >= 0 && stands != bool(c.wantStanding);
            EXPECT_EQ(rows[i][8], turn ? "1" : "0");
            EXPECT_EQ(Stands(printed[i]), turn ? !stands : stands);
            EXPECT_EQ(printed[i].rotation, (drawn[i].rotation + (turn ? 90 : 0)) % 360);
            const GreyPicture expected =
                turn ? sourcePictures[i].TurnedClockwise() : sourcePictures[i];
            EXPECT_LT(PixelDifference(formatPictures[i].Pgm(), expected.Pgm()), 0.02);
        }
        // The merged file is the same whatever the orientation option says
        // (but for its identifier, made anew for every file).
        const std::string bytes = std::regex_replace(
            QpdfUncompressed(mergedFile), std::regex("/ID \\[<[0-9a-f]+><[0-9a-f]+>\\]"), "");
        if (merged.empty())
            merged = bytes;
        else
            EXPECT_EQ(bytes, merged);
    }
}

// Two drawings whose sheets interleave once sorted: every joined file labels
// each page "<drawing>, лист N" like the report (non-ASCII names as UTF-16),
// with bookmarks off too; --no-page-labels leaves them out.
TEST(PrintShop, PageLabelsNameEachSheetByItsDrawingAndNumber) {
    for (const bool labels : {true, false}) {
        SCOPED_TRACE(labels ? "labels" : "--no-page-labels");
        TempDir dir, logs;
        WriteFileBytes(
            dir / "Вал.pdf",
            DrawingPdf({{595.28, 841.89}, {1190.55, 841.89}, {595.28, 841.89}, {595.28, 841.89}}));
        WriteFileBytes(dir / "plate.pdf",
                       DrawingPdf({{841.89, 595.28}, {1190.55, 841.89}, {595.28, 841.89}}));
        Strings arguments = {"-m", "-f", "--no-bookmarks", "--review=A4", dir.Path().string()};
        if (!labels) arguments.insert(arguments.begin(), "--no-page-labels");
        const CliResult result = RunCli("", VELLUMO_CLI, arguments, logs / "stderr.txt");
        ASSERT_EQ(result.code, 0) << result.err;
        const fs::path merged = MergedOf(dir);
        const std::vector<Strings> rows = CsvRows(fs::path(merged).replace_extension(".csv"));
        ASSERT_EQ(rows.size(), 7u);
        std::map<fs::path, Strings> expected;
        for (const Strings& row : rows) {
            const std::string label = fs::path(row[0]).stem().string() + ", лист " + row[1];
            expected[merged].push_back(label);
            Strings& format = expected[dir / row[6]];
            format.resize(size_t(std::stoi(row[7])));
            format.back() = label;
        }
        expected[dir / (dir.Path().filename().string() + "_merged_review_A4.pdf")] =
            expected[merged];
        ASSERT_EQ(expected.size(), 4u);
        for (const auto& [file, pageLabels] : expected) {
            SCOPED_TRACE(file.filename().string());
            ExpectClean(file);
            EXPECT_EQ(QpdfPageLabels(file, int(pageLabels.size())),
                      labels ? pageLabels : Strings{});
        }
    }
}

// The review set: every sheet of the merged set in its order, on a page of
// the paper turned its way, scaled to fit within 10 mm margins (never
// enlarged) and centred, drawn like the sheet; a wrong sheet does not pass
// for it.
TEST(PrintShop, ReviewPagesShowEachSheetScaledOntoItsPaper) {
    const std::vector<Sheet> sheets = {
        {595.28, 841.89},           // A4, smaller than the A3 area
        {2383.94, 1683.78},         // A1 landscape
        {1190.55, 1683.78, 90},     // A2 turned: lies as displayed
        {841.89, 595.28, 270},      // A4 turned: stands
        {1190.55, 841.89, -1, true} // A3 under a turning node: stands
    };
    struct Paper {
        const char* option;
        const char* name;
        double shortSide, longSide;
    };
    for (const Paper& paper :
         {Paper{"--review=A3", "A3", 297, 420}, Paper{"--review=A4", "A4", 210, 297}}) {
        SCOPED_TRACE(paper.name);
        TempDir dir, logs;
        WriteFileBytes(dir / "d.pdf", DrawingPdf(sheets));
        const CliResult result =
            RunCli("", VELLUMO_CLI, {"-m", paper.option, dir.Path().string()}, logs / "stderr.txt");
        ASSERT_EQ(result.code, 0) << result.err;
        const fs::path merged = MergedOf(dir);
        const fs::path review =
            fs::path(merged).replace_extension().string() + "_review_" + paper.name + ".pdf";
        ExpectClean(review);
        EXPECT_NE(result.err.find("Уменьшенный комплект: " + review.string() + "\n"),
                  std::string::npos)
            << result.err;
        const std::vector<PeerPage> shown = PdfinfoPages(merged);
        const std::vector<PeerPage> pages = PdfinfoPages(review);
        ASSERT_EQ(pages.size(), sheets.size());
        const std::vector<Strings> rows = CsvRows(fs::path(merged).replace_extension(".csv"));
        ASSERT_EQ(rows.size(), sheets.size());

        // The one content stream of each page, in page order.
        const std::string text = QpdfUncompressed(review);
        const std::regex draw(R"re(q (\S+) 0 0 (\S+) (\S+) (\S+) cm /P0 Do Q)re");
        std::vector<std::smatch> draws;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), draw);
             it != std::sregex_iterator(); ++it)
            draws.push_back(*it);
        ASSERT_EQ(draws.size(), sheets.size());
        const std::vector<GreyPicture> sheetPictures = Pictures(merged, 10);
        const std::vector<GreyPicture> reviewPictures = Pictures(review, 30);
        for (size_t i = 0; i < sheets.size(); ++i) {
            SCOPED_TRACE("sheet " + std::to_string(i + 1));
            EXPECT_EQ(rows[i][9], std::to_string(i + 1));
            const bool quarter = shown[i].rotation % 180 != 0;
            const double w = quarter ? shown[i].height : shown[i].width;
            const double h = quarter ? shown[i].width : shown[i].height;
            const bool landscape = w > h;
            const double pw = (landscape ? paper.longSide : paper.shortSide) * kPointsPerMm;
            const double ph = (landscape ? paper.shortSide : paper.longSide) * kPointsPerMm;
            EXPECT_EQ(pages[i].rotation, 0);
            EXPECT_NEAR(pages[i].width, pw, 0.1);
            EXPECT_NEAR(pages[i].height, ph, 0.1);
            const double margin = 10 * kPointsPerMm;
            const double scale = std::min({1.0, (pw - 2 * margin) / w, (ph - 2 * margin) / h});
            EXPECT_NEAR(std::stod(draws[i][1]), scale, 1e-4);
            EXPECT_EQ(draws[i][2], draws[i][1]);
            EXPECT_NEAR(std::stod(draws[i][3]), (pw - scale * w) / 2, 0.1);
            EXPECT_NEAR(std::stod(draws[i][4]), (ph - scale * h) / 2, 0.1);
            EXPECT_GE(std::stod(draws[i][3]), margin - 0.1);
            EXPECT_GE(std::stod(draws[i][4]), margin - 0.1);
            // Drawn like its sheet: the scaled frame lines leave up to 5 % of
            // the pixels apart. The next sheet, whose mark stands elsewhere,
            // leaves 16 % or more and must not pass for it.
            EXPECT_LT(TrimmedDifference(sheetPictures[i], reviewPictures[i]), 0.08);
            const size_t other = (i + 1) % sheets.size();
            EXPECT_GT(TrimmedDifference(sheetPictures[other], reviewPictures[i]), 0.12);
        }
    }
}

// Drawings of several sheets: the review set holds each embedded font once,
// as the merged file does, and its bookmarks are the merged file's.
TEST(PrintShop, ReviewSetSharesEachFontAndKeepsTheBookmarks) {
    std::vector<CorpusFile> drawings = CorpusFilesWhere(
        [](const CorpusFile& file) { return Drawing(file) && ListedPages(file) > 1; });
    ASSERT_GE(drawings.size(), 2u);
    TempDir dir, logs;
    int fonts = 0;
    for (size_t i = 0; i < drawings.size(); ++i) {
        const fs::path copy = dir / ("d" + std::to_string(i) + ".pdf");
        fs::copy_file(drawings[i].path, copy);
        fonts += QpdfFontFileCount(copy);
    }
    ASSERT_GT(fonts, 0);
    const CliResult result = RunCli(
        "", VELLUMO_CLI, {"-m", "-f", "--review=A3", dir.Path().string()}, logs / "stderr.txt");
    ASSERT_EQ(result.code, 0) << result.err;
    const fs::path merged = MergedOf(dir);
    const fs::path review = fs::path(merged).replace_extension().string() + "_review_A3.pdf";
    ExpectClean(review);
    EXPECT_EQ(QpdfPageCount(review), QpdfPageCount(merged));
    EXPECT_EQ(QpdfFontFileCount(review), fonts);
    EXPECT_EQ(MutoolOutline(review), MutoolOutline(merged));
    for (const std::string& file : FilesBelow(dir.Path()))
        if (fs::path(file).extension() == ".pdf") ExpectClean(dir / file);
}

// Sheets that show one content stream, far enough apart that it is written
// with the first before the last comes, the last ones on a larger sheet:
// every review page still draws its sheet. The sheets drawn alike share one
// form; the larger ones, whose content went out with the first, draw that
// form too, which the run says.
TEST(PrintShop, ReviewPagesOfSheetsSharingTheirContentAllDrawIt) {
    constexpr int kSheets = 70;
    FixturePdf pdf;
    std::string kids;
    for (int i = 0; i < kSheets; ++i)
        kids += std::to_string(10 + i) + " 0 R ";
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kSheets) + " >>");
    pdf.Stream(3, "", SheetContent(595.28, 841.89, 2));
    pdf.Object(4, "<< >>");
    for (int i = 0; i < kSheets; ++i)
        pdf.Object(10 + i, std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") +
                               (i < kSheets - 5 ? "[0 0 595.28 841.89]" : "[0 0 841.89 1190.55]") +
                               " /Resources 4 0 R /Contents 3 0 R >>");
    TempDir dir, logs;
    WriteFileBytes(dir / "d.pdf", pdf.Finish("/Root 1 0 R"));
    const CliResult result =
        RunCli("", VELLUMO_CLI, {"-m", "--review=A4", dir.Path().string()}, logs / "stderr.txt");
    ASSERT_EQ(result.code, 3) << result.err;
    EXPECT_NE(result.err.find("Review page drawn with the boxes of an earlier page showing the "
                              "same content"),
              std::string::npos)
        << result.err;
    const fs::path merged = MergedOf(dir);
    const fs::path review = fs::path(merged).replace_extension().string() + "_review_A4.pdf";
    ExpectClean(review);
    const std::vector<GreyPicture> sheets = Pictures(merged, 10);
    const std::vector<GreyPicture> pages = Pictures(review, 10);
    ASSERT_EQ(pages.size(), size_t(kSheets));
    for (int i = 0; i < kSheets; ++i)
        EXPECT_LT(TrimmedDifference(sheets[size_t(i)], pages[size_t(i)]), 0.08)
            << "sheet " << i + 1;
    // One form for them all.
    const std::string text = QpdfUncompressed(review);
    size_t forms = 0;
    for (size_t at = text.find("/Subtype /Form"); at != std::string::npos;
         at = text.find("/Subtype /Form", at + 1))
        ++forms;
    EXPECT_EQ(forms, 1u);
}
