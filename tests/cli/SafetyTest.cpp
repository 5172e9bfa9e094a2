// vellumo-cli against what shares its folders and its process limits: a low
// descriptor limit, a second run writing into the same folder at the same
// time, links named like its outputs, signals during a write, a file size
// limit that stops a split part-way, and names that lead to no file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "CliRun.h"
#include "FixturePdf.h"
#include "PeerTools.h"
#include "TestSupport.h"

extern char** environ;

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {
const fs::path kCli = VELLUMO_CLI;

// A PDF of one page per (width in points, padding): the page, 842 points
// high, draws a line followed by a comment of padding bytes that do not
// compress.
std::string PaddedPdf(const std::vector<std::pair<int, size_t>>& pages, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::vector<std::pair<std::string, std::string>> described;
    for (const auto& [width, padding] : pages) {
        std::string comment(padding, ' ');
        for (char& c : comment)
            c = char('!' + random() % 90); // printable, no line break
        described.push_back({"/MediaBox [0 0 " + std::to_string(width) + " 842]",
                             "0 0 m 100 100 l S\n%" + comment + "\n"});
    }
    return PdfOfPages(described);
}

// The hidden files of ours in folder.
Strings Hidden(const fs::path& folder) {
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".vq", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

// Every name in folder, in order.
Strings Names(const fs::path& folder) {
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class SafetyTest : public ::testing::Test {
protected:
    // Runs the program with the arguments, after the shell commands of
    // prefix (limits, signal dispositions).
    CliResult Run(const Strings& arguments, const std::string& prefix = {}) const {
        return RunCli(prefix, kCli, arguments, logs / "stderr.txt");
    }
    fs::path Folder(const std::string& name) const {
        fs::create_directories(work / name);
        return work / name;
    }

    TempDir work;
    TempDir logs;
};

TEST_F(SafetyTest, ThousandsOfFilesJoinUnderALowDescriptorLimit) {
    // More than is read whole when opened, so most files are read in place.
    const fs::path many = Folder("many");
    const std::string one = PaddedPdf({{595, 1500}});
    const int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i)
        WriteFileBytes(many / ("f" + std::to_string(10000 + i) + ".pdf"), one);
    const CliResult result = Run({"-m", many.string()}, "ulimit -n 32 && ");
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "Конвертация...\nОбъединено файлов: " + std::to_string(kFiles) +
                              "; Листов: " + std::to_string(kFiles) + "\n");
    const fs::path merged = many / "many_merged.pdf";
    EXPECT_EQ(QpdfPageCount(merged), kFiles);
    EXPECT_EQ(CheckWithQpdf(merged).exitCode, 0);
}

TEST_F(SafetyTest, TwoRunsAtOnceEachWriteTheirOwnFiles) {
    const fs::path job = Folder("job");
    WriteFileBytes(job / "a.pdf", PaddedPdf({{595, 20000}, {1191, 20000}})); // A4, A3
    WriteFileBytes(job / "b.pdf", PaddedPdf({{595, 20000}}));
    const Strings expected = {"a.pdf",
                              "b.pdf",
                              "job_merged.csv",
                              "job_merged.pdf",
                              "job_merged_1.csv",
                              "job_merged_1.pdf",
                              "job_merged_A3.pdf",
                              "job_merged_A3_1.pdf",
                              "job_merged_A4.pdf",
                              "job_merged_A4_1.pdf"};
    const std::string run = ShellQuote(kCli.string()) + " -m -f " + ShellQuote(job.string());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        for (const std::string& name : Names(job))
            if (name != "a.pdf" && name != "b.pdf") fs::remove(job / name);
        const std::string codes = RunCommand("(" + run + " >/dev/null 2>&1; echo $?) & (" + run +
                                             " >/dev/null 2>&1; echo $?) & wait");
        EXPECT_EQ(codes, "0\n0\n");
        // Each run's files are whole and its own: nothing replaced another.
        ASSERT_EQ(Names(job), expected);
        for (const char* merged : {"job_merged.pdf", "job_merged_1.pdf"}) {
            EXPECT_EQ(QpdfPageCount(job / merged), 3) << merged;
            EXPECT_EQ(CheckWithQpdf(job / merged).exitCode, 0) << merged;
        }
        for (const char* a4 : {"job_merged_A4.pdf", "job_merged_A4_1.pdf"})
            EXPECT_EQ(QpdfPageCount(job / a4), 2) << a4;
        for (const char* a3 : {"job_merged_A3.pdf", "job_merged_A3_1.pdf"})
            EXPECT_EQ(QpdfPageCount(job / a3), 1) << a3;
        // Each report has a row per sheet of its run.
        for (const char* report : {"job_merged.csv", "job_merged_1.csv"}) {
            const std::string text = ReadFileBytes(job / report);
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << report;
        }
    }
}

TEST_F(SafetyTest, LinksNamedLikeOutputsAreReplacedNeverWrittenThrough) {
    const fs::path job = Folder("job"), elsewhere = Folder("elsewhere");
    WriteFileBytes(job / "a.pdf", PaddedPdf({{595, 100}, {842, 100}}));
    WriteFileBytes(elsewhere / "target.pdf", "theirs");
    fs::create_symlink(elsewhere / "target.pdf", job / "a_p2.pdf");
    fs::create_symlink(elsewhere / "missing.pdf", job / "job_merged.pdf");

    // A sheet file replaces the link itself; a merged file takes the next
    // free name, as a link of its name is a taken name even when it leads
    // nowhere.
    CliResult result = Run({"-s", "-m", (job / "a.pdf").string()});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_FALSE(fs::is_symlink(job / "a_p2.pdf"));
    EXPECT_EQ(QpdfPageCount(job / "a_p2.pdf"), 1);
    EXPECT_EQ(ReadFileBytes(elsewhere / "target.pdf"), "theirs");
    EXPECT_TRUE(fs::is_symlink(job / "job_merged.pdf"));
    EXPECT_EQ(QpdfPageCount(job / "job_merged_1.pdf"), 2);
    EXPECT_EQ(Names(elsewhere), Strings{"target.pdf"});

    // Overwriting replaces the link itself too.
    result = Run({"-m", "-o", (job / "a.pdf").string()});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_FALSE(fs::is_symlink(job / "job_merged.pdf"));
    EXPECT_EQ(QpdfPageCount(job / "job_merged.pdf"), 2);
    EXPECT_EQ(Names(elsewhere), Strings{"target.pdf"});
    EXPECT_EQ(Hidden(job), Strings{});
}

TEST_F(SafetyTest, SignalsDuringAWriteLeaveNoHiddenFiles) {
    // A join whose write takes a while: incompressible pages.
    const fs::path job = Folder("job");
    for (int i = 0; i < 8; ++i)
        WriteFileBytes(job / ("p" + std::to_string(i) + ".pdf"),
                       PaddedPdf({{595, 3 << 20}}, unsigned(i + 1)));
    const std::string folder = job.string();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(signal);
        bool caught = false;
        int status = 0;
        // The signal is sent once a hidden file shows; a run that ends first
        // is tried again.
        for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            std::string program = kCli.string(), merge = "-m", overwrite = "-o";
            char* argv[] = {program.data(), merge.data(), overwrite.data(),
                            const_cast<char*>(folder.c_str()), nullptr};
            pid_t child = 0;
            ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv, environ), 0);
            posix_spawn_file_actions_destroy(&actions);
            for (;;) {
                if (!Hidden(job).empty()) {
                    kill(child, signal);
                    caught = true;
                    break;
                }
                if (waitpid(child, &status, WNOHANG) == child) break;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (caught) {
                ASSERT_EQ(waitpid(child, &status, 0), child);
            }
        }
        ASSERT_TRUE(caught) << "no run was seen writing";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        if (signal != SIGKILL) {
            EXPECT_EQ(Hidden(job), Strings{});
        } else {
            // Killed outright, it leaves them; the next run writing there
            // removes them.
            EXPECT_NE(Hidden(job), Strings{});
            const CliResult next = Run({"-s", (job / "p0.pdf").string(), "-m", "-o"});
            EXPECT_EQ(next.code, 0) << next.err;
            EXPECT_EQ(Hidden(job), Strings{});
        }
    }
}

TEST_F(SafetyTest, ASplitStoppedPartWayLeavesNoSheetsOfThatFile) {
    // The third sheet of a.pdf is larger than the file size limit lets a file
    // grow; the limit's signal is ignored, so that write fails as on a full
    // disk.
    const fs::path job = Folder("job");
    WriteFileBytes(job / "a.pdf", PaddedPdf({{595, 10}, {596, 10}, {597, 300000}}));
    WriteFileBytes(job / "b.pdf", PaddedPdf({{595, 10}, {596, 10}}));
    const std::string a = (job / "a.pdf").string();
    const CliResult result =
        Run({"-s", a, (job / "b.pdf").string()}, "trap '' XFSZ; ulimit -f 100 && ");
    EXPECT_EQ(result.code, 3) << result.err;
    EXPECT_NE(result.err.find("vellumo-cli: " + a + ": cannot write " +
                              (job / "a_p3.pdf").string() + ": file too large"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.substr(result.out.rfind("Разделено")), "Разделено листов: 2\n");
    EXPECT_EQ(Names(job), (Strings{"a.pdf", "b.pdf", "b_p1.pdf", "b_p2.pdf"}));
}

TEST_F(SafetyTest, NamesThatLeadToNoFileAreMarkedWithTheCause) {
    const fs::path job = Folder("job");
    WriteFileBytes(job / "good.pdf", PaddedPdf({{595, 10}}));
    ASSERT_EQ(mkfifo((job / "fifo.pdf").c_str(), 0600), 0);
    fs::create_symlink("loop.pdf", job / "loop.pdf");
    fs::create_symlink("/dev/zero", job / "zero.pdf");
    fs::create_symlink("gone.pdf", job / "dangling.pdf");
    const Strings names = {"fifo.pdf", "loop.pdf", "zero.pdf", "dangling.pdf", "missing.pdf"};
    Strings arguments = {"-m"};
    for (const std::string& name : names)
        arguments.push_back((job / name).string());
    arguments.push_back((job / "good.pdf").string());
    const CliResult result = Run(arguments);
    EXPECT_EQ(result.code, 3) << result.err;
    const Strings causes = {"a FIFO, not a regular file", "too many levels of symbolic links",
                            "a device, not a regular file", "file not found", "file not found"};
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = (job / names[i]).string();
        EXPECT_NE(result.err.find("--- " + path + "\n"), std::string::npos) << path;
        EXPECT_NE(result.err.find("vellumo-cli: " + path + ": " + causes[i] + "\n"),
                  std::string::npos)
            << result.err;
    }
    EXPECT_EQ(QpdfPageCount(job / "job_merged.pdf"), 1);
}
