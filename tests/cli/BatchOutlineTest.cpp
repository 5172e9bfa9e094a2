// The bookmarks of what a joined run writes, read back by mutool: one entry
// per joined file on its first sheet with the file's own outline beneath,
// one entry per sheet in the per-format files, broken outlines left out with
// a warning, and none at all with --no-bookmarks. The sheet report says
// where every sheet went, so it tells the pages the entries must lead to.
#include <gtest/gtest.h>

#include <map>

#include "CliRun.h"
#include "CorpusFilters.h"
#include "FixturePdf.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {
const fs::path kCli = VELLUMO_CLI;

struct ReportRow {
    std::string source;
    int sourcePage;
    std::string output;
    int outputPage;
};

// The sheet report's rows in order.
std::vector<ReportRow> ReportRows(const fs::path& csv) {
    std::vector<ReportRow> rows;
    for (const Strings& fields : CsvRows(csv)) {
        EXPECT_EQ(fields.size(), 10u);
        if (fields.size() == 10)
            rows.push_back({fields[0], std::stoi(fields[1]), fields[6], std::stoi(fields[7])});
    }
    return rows;
}

// A two-page A4 PDF whose catalog entries and further objects (numbered from
// 5 on) are given; pages are objects 3 and 4.
std::string OutlinedPdf(const std::string& catalogEntries, const Strings& objects) {
    FixturePdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    for (int page : {3, 4})
        pdf.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    for (size_t i = 0; i < objects.size(); ++i)
        pdf.Object(int(5 + i), objects[i]);
    return pdf.Finish("/Root 1 0 R");
}

// An outline of two entries under the root 5 0 R: item 6 on page 1 and item
// 7 going where secondGoesTo says, with the given links of each.
std::string TwoItems(const std::string& first, const std::string& second,
                     const std::string& root = "/First 6 0 R /Last 7 0 R /Count 2",
                     const std::string& secondGoesTo = "/Dest [4 0 R /Fit]") {
    return OutlinedPdf("/Outlines 5 0 R",
                       {"<< /Type /Outlines " + root + " >>",
                        "<< /Title (One) /Parent 5 0 R /Dest [3 0 R /Fit] " + first + " >>",
                        "<< /Title (Two) /Parent 5 0 R " + secondGoesTo + " " + second + " >>"});
}
const char kAllThere[] = "/First 6 0 R /Last 7 0 R /Count 2";

class BatchOutlineTest : public ::testing::Test {
protected:
    CliResult Run(const Strings& arguments) const {
        return RunCli("", kCli, arguments, logs / "stderr.txt");
    }
    fs::path Copy(const fs::path& from, const std::string& name) const {
        fs::create_directories((work / name).parent_path());
        fs::copy_file(from, work / name);
        return work / name;
    }

    TempDir work;
    TempDir logs;
};

// The outline the merged file must have: per joined file (in list order) its
// name on the merged page of its sheet 1, then its own outline one level
// down, each page taken to where the report says that sheet went.
Strings ExpectedMergedOutline(const std::vector<std::pair<std::string, fs::path>>& sources,
                              const std::vector<ReportRow>& rows) {
    std::map<std::pair<std::string, int>, int> merged;
    for (size_t i = 0; i < rows.size(); ++i)
        merged[{rows[i].source, rows[i].sourcePage}] = int(i + 1);
    Strings expected;
    for (const auto& [title, path] : sources) {
        const Strings own = MutoolOutline(path);
        const int first = merged[{path.string(), 1}];
        expected.push_back(std::string(own.empty() ? "|" : "+") + " " + title + " p" +
                           std::to_string(first));
        for (const std::string& entry : own) {
            const size_t p = entry.rfind(" p");
            const std::string page = entry.substr(p + 2);
            const int to = page == "?" ? 0 : merged[{path.string(), std::stoi(page)}];
            expected.push_back("  " + entry.substr(0, p) + " p" +
                               (to > 0 ? std::to_string(to) : "?"));
        }
    }
    return expected;
}
} // namespace

TEST_F(BatchOutlineTest, MergedAndFormatFilesLeadToEverySheet) {
    const std::vector<CorpusFile> outlined = CorpusFilesWhere(Outlined);
    const std::vector<CorpusFile> plain = CorpusFilesWhere(FewSheets);
    ASSERT_GE(outlined.size(), 2u);
    ASSERT_FALSE(plain.empty());
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "-m -f" : "-m");
        TempDir dir;
        // File-manager order: "Лист 2" before "Лист 10".
        const std::vector<std::pair<std::string, fs::path>> sources = {
            {"Лист 2", dir / "Лист 2.pdf"},
            {"Лист 10", dir / "Лист 10.pdf"},
            {"Лист 11", dir / "Лист 11.pdf"}};
        fs::copy_file(outlined[0].path, sources[0].second);
        fs::copy_file(plain[0].path, sources[1].second);
        fs::copy_file(outlined[1].path, sources[2].second);
        Strings arguments = {"-m", dir.Path().string()};
        if (sorted) arguments.push_back("-f");
        const CliResult result = Run(arguments);
        ASSERT_EQ(result.code, 0) << result.err;

        const fs::path merged = dir / (dir.Path().filename().string() + "_merged.pdf");
        const std::vector<ReportRow> rows = ReportRows(fs::path(merged).replace_extension(".csv"));
        EXPECT_EQ(CheckWithQpdf(merged).exitCode, 0) << CheckWithQpdf(merged).output;
        EXPECT_EQ(MutoolOutline(merged), ExpectedMergedOutline(sources, rows));
        // One closed entry per source shows at the top.
        EXPECT_EQ(MutoolShow(merged, "trailer/Root/Outlines/Count"), "3\n");
        if (!sorted) continue;

        // Each format's file: one entry per sheet, in its page order.
        std::map<std::string, Strings> perFormat;
        for (const ReportRow& row : rows) {
            const std::string title = fs::path(row.source).stem().string();
            Strings& entries = perFormat[row.output];
            if (entries.size() < size_t(row.outputPage)) entries.resize(size_t(row.outputPage));
            entries[size_t(row.outputPage - 1)] = "| " + title + ", лист " +
                                                  std::to_string(row.sourcePage) + " p" +
                                                  std::to_string(row.outputPage);
        }
        EXPECT_GE(perFormat.size(), 1u);
        for (const auto& [file, entries] : perFormat) {
            EXPECT_EQ(MutoolOutline(file), entries) << file;
            EXPECT_EQ(CheckWithQpdf(file).exitCode, 0) << file;
        }
    }
}

TEST_F(BatchOutlineTest, BrokenOutlinesAreLeftOutWithAWarning) {
    struct Case {
        const char* name;
        std::string pdf;
        std::string warning;
    };
    const Case cases[] = {
        {"a loop through /Next", TwoItems("/Next 7 0 R", "/Prev 6 0 R /Next 6 0 R"),
         "the outline loops (object 6)"},
        {"a /First leading back to the root", TwoItems("/Next 7 0 R /First 5 0 R /Count 1", ""),
         "the outline loops (object 5)"},
        {"children without /First", TwoItems("/Next 7 0 R", "", "/Last 7 0 R /Count 2"),
         "an outline entry has children but no /First (object 5)"},
        {"a page that is not copied", TwoItems("/Next 7 0 R", "", kAllThere, "/Dest [9 0 R /Fit]"),
         "a bookmark leads to a page that is not copied (object 7)"},
        {"a name that no destination has",
         TwoItems("/Next 7 0 R", "", kAllThere, "/A << /S /GoTo /D (nowhere) >>"),
         "a bookmark leads to a page that is not copied (object 7)"},
    };
    const fs::path good = work / "good.pdf";
    WriteFileBytes(good, TwoItems("/Next 7 0 R", "/Prev 6 0 R"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path broken = dir / "broken.pdf";
        WriteFileBytes(broken, c.pdf);
        const CliResult result = Run({"-m", "-o", broken.string(), good.string()});
        EXPECT_EQ(result.code, 3) << result.err;
        EXPECT_NE(
            result.err.find("warning: " + broken.string() + ": outline left out: " + c.warning),
            std::string::npos)
            << result.err;
        const fs::path merged = work / (work.Path().filename().string() + "_merged.pdf");
        EXPECT_EQ(MutoolOutline(merged),
                  (Strings{"| broken p1", "+ good p3", "  | One p3", "  | Two p4"}));
        EXPECT_EQ(CheckWithQpdf(merged).exitCode, 0);
    }
}

TEST_F(BatchOutlineTest, NoBookmarksGivesNoOutline) {
    const std::vector<CorpusFile> outlined = CorpusFilesWhere(Outlined);
    ASSERT_FALSE(outlined.empty());
    const fs::path source = Copy(outlined[0].path, "set/a.pdf");
    ASSERT_FALSE(MutoolOutline(source).empty());
    const CliResult result = Run({"--no-bookmarks", "-m", "-f", source.string()});
    ASSERT_EQ(result.code, 0) << result.err;
    int written = 0;
    for (const auto& entry : fs::directory_iterator(work / "set")) {
        if (entry.path() == source || entry.path().extension() != ".pdf") continue;
        ++written;
        EXPECT_EQ(MutoolOutline(entry.path()), Strings()) << entry.path();
    }
    EXPECT_GE(written, 2); // the merged file and a format's file
}
