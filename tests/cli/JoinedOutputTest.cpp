// What a joined run writes as it goes: the merged file and each format's
// file hold every sheet as its source shows it, and each source's fonts once
// per file, however the sheets of the sources interleave once sorted.
#include <gtest/gtest.h>

#include <map>

#include "CliRun.h"
#include "CorpusFilters.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

TEST(JoinedOutput, SortedSheetsOfSeveralDrawingsLookLikeTheirSourcesAndShareTheirFonts) {
    // Drawings of several sheets in several formats: sorted, the sheets of
    // one drawing end up far apart, between those of the others.
    const std::optional<CorpusFile> mixed = FirstCorpusFileWhere(
        [](const CorpusFile& file) { return Drawing(file) && file.Has("mixed-sizes"); });
    ASSERT_TRUE(mixed);
    std::vector<CorpusFile> drawings = {*mixed};
    for (const CorpusFile& file : CorpusFilesWhere([&](const CorpusFile& file) {
             return DerivedFrom(file, *mixed) && file.Has("object-streams");
         }))
        drawings.push_back(file);
    for (const CorpusFile& file : CorpusFilesWhere([&](const CorpusFile& file) {
             return Drawing(file) && ListedPages(file) > 1 && file.file != mixed->file;
         }))
        drawings.push_back(file);
    ASSERT_GE(drawings.size(), 3u);
    TempDir dir;
    TempDir logs;
    std::map<std::string, fs::path> original;
    int fonts = 0;
    for (size_t i = 0; i < drawings.size(); ++i) {
        const fs::path copy = dir / ("d" + std::to_string(i) + ".pdf");
        fs::copy_file(drawings[i].path, copy);
        original[copy.string()] = drawings[i].path;
        fonts += QpdfFontFileCount(copy);
    }
    const CliResult result =
        RunCli("", VELLUMO_CLI, {"-m", "-f", dir.Path().string()}, logs / "stderr.txt");
    ASSERT_EQ(result.code, 0) << result.err;

    const fs::path merged = dir / (dir.Path().filename().string() + "_merged.pdf");
    ExpectClean(merged);
    EXPECT_EQ(QpdfFontFileCount(merged), fonts);
    const std::vector<std::vector<std::string>> rows =
        CsvRows(fs::path(merged).replace_extension(".csv"));
    ASSERT_GT(rows.size(), drawings.size());
    EXPECT_EQ(QpdfPageCount(merged), int(rows.size()));
    std::map<std::string, int> formatPages;
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 10u);
        const fs::path source = original[rows[i][0]];
        const int sourcePage = std::stoi(rows[i][1]);
        const fs::path format = rows[i][6];
        const int formatPage = std::stoi(rows[i][7]);
        formatPages[format.string()] = std::max(formatPages[format.string()], formatPage);
        SCOPED_TRACE(source.filename().string() + " page " + std::to_string(sourcePage));
        const std::string expected = RenderPage(source, sourcePage);
        ASSERT_FALSE(expected.empty());
        EXPECT_LT(PixelDifference(RenderPage(merged, int(i + 1)), expected), 0.001);
        EXPECT_LT(PixelDifference(RenderPage(format, formatPage), expected), 0.001);
    }
    EXPECT_GT(formatPages.size(), 1u);
    for (const auto& [format, pages] : formatPages) {
        SCOPED_TRACE(format);
        ExpectClean(format);
        EXPECT_EQ(QpdfPageCount(format), pages);
        // A format holds some sheets of each drawing, so at most its fonts.
        EXPECT_LE(QpdfFontFileCount(format), fonts);
    }
}
