// What the batch run writes beside files it does not own: the report follows
// the merged file's name and replaces nothing without overwriting, a source
// changed under a running join fails by name, and the list says why a line
// names no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "AppTestSupport.h"
#include "FixturePdf.h"
#include "PlatformStream.h"

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

TEST_F(CoreTest, TheReportTakesTheMergedFilesNameAndReplacesOnlyWhenOverwriting) {
    Pdf("set/a.pdf", {{595, 842}});
    Pdf("set/b.pdf", {{842, 595}});
    Touch("set/set_merged.csv", "the user's");
    window.list = At("set/a.pdf") + "\n" + At("set/b.pdf");
    core.Options().MIMergePDF = true;
    core.MIStartConvClick();
    EXPECT_EQ(core.LastRun().end, RunEnd::reSummary);
    EXPECT_EQ(core.LastRun().reportFile, At("set/set_merged_1.csv"));
    EXPECT_EQ(Files(), (Strings{"set/a.pdf", "set/b.pdf", "set/set_merged.csv",
                                "set/set_merged_1.csv", "set/set_merged_1.pdf"}));
    EXPECT_EQ(ReadFileBytes(PathOfText(At("set/set_merged.csv"))), "the user's");
    EXPECT_NE(
        ReadFileBytes(PathOfText(At("set/set_merged_1.csv"))).find(At("set/set_merged_1.pdf")),
        std::string::npos);

    core.Options().MIOverwrite = true;
    core.MIStartConvClick();
    EXPECT_EQ(core.LastRun().reportFile, At("set/set_merged.csv"));
    EXPECT_EQ(Files(),
              (Strings{"set/a.pdf", "set/b.pdf", "set/set_merged.csv", "set/set_merged.pdf",
                       "set/set_merged_1.csv", "set/set_merged_1.pdf"}));
    EXPECT_NE(ReadFileBytes(PathOfText(At("set/set_merged.csv"))).find(At("set/set_merged.pdf")),
              std::string::npos);
}

#ifndef _WIN32 // when Windows dates a write to a file held open by others is its own affair
TEST_F(CoreTest, ASourceWrittenDuringTheJoinFailsByNameAndNothingMixedIsWritten) {
    // Large enough to be read in place rather than whole when opened, and
    // dated back as such a file usually is.
    FixturePdf big;
    big.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    big.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    big.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>");
    big.Stream(4, "", "0 0 m 100 100 l S\n%" + std::string(size_t(5) << 20, 'x') + "\n");
    const std::string bytes = big.Finish("/Root 1 0 R");
    fs::create_directories(dir.Path() / "job");
    const fs::path a = PathOfText(At("job/a.pdf"));
    Pdf("job/b.pdf", {{595, 842}});
    // Once a.pdf is processed, another program writes into it: same size,
    // other bytes.
    window.onPump = [&] {
        if (window.messagePumps != 1) return;
        std::fstream out(a, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(std::streamoff(bytes.size() / 2));
        out.write("y", 1);
    };
    const fs::path merged = PathOfText(At("job/job_merged.pdf"));
    core.Options().MIMergePDF = true;
    core.Options().MIOverwrite = true;
    for (const bool sorted : {true, false}) {
        SCOPED_TRACE(sorted ? "sorted" : "in list order");
        WriteFileBytes(a, bytes);
        fs::last_write_time(a, fs::file_time_type::clock::now() - std::chrono::hours(1));
        window.list = At("job/a.pdf") + "\n" + At("job/b.pdf");
        window.messagePumps = 0;
        core.Options().MIDistrByFormat = sorted;
        core.MIStartConvClick();
        if (sorted) {
            // Sorted, the sheets are copied once every file is processed:
            // the join finds the change as it copies a.pdf's pages, and goes
            // on without them.
            EXPECT_EQ(core.LastRun().problems,
                      Strings{At("job/a.pdf") + ": Cannot read " + At("job/a.pdf") +
                              ": the file changed while it was open"});
            EXPECT_EQ(core.LastRun().failedFiles, 1);
            EXPECT_EQ(QpdfPageCount(merged), 1);
        } else {
            // In list order, a.pdf's sheets were written before the change.
            EXPECT_EQ(core.LastRun().problems, Strings{});
            EXPECT_EQ(QpdfPageCount(merged), 2);
        }
        EXPECT_EQ(CheckWithQpdf(merged).exitCode, 0);
    }
}
#endif

TEST_F(CoreTest, AFailedWriteIsToldOnce) {
    // A folder has the merged file's name, and the merged file is to replace it.
    Pdf("job/a.pdf", {{595, 842}});
    Pdf("job/b.pdf", {{842, 595}});
    std::filesystem::create_directories(dir.Path() / "prog" / "job_merged.pdf");
    core.Options().MIExeSave = true;
    core.Options().MIOverwrite = true;
    core.Options().MIMergePDF = true;
    const std::string merged = TextOfPath(dir.Path() / "prog" / "job_merged.pdf");
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "in list order");
        core.Options().MIDistrByFormat = sorted;
        window.events.clear();
        window.list = At("job/a.pdf") + "\n" + At("job/b.pdf");
        core.MIStartConvClick();
        EXPECT_EQ(core.LastRun().end, RunEnd::reWriteFailed);
        const Strings statuses = window.Statuses();
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back().rfind("Не удалось записать " + merged + ": ", 0), 0u)
            << statuses.back();
        EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(),
                                [](const std::string& status) {
                                    return status.rfind("Не удалось записать", 0) == 0;
                                }),
                  1)
            << ::testing::PrintToString(statuses);
        EXPECT_EQ(core.LastRun().problems.size(), 1u);
    }
}
