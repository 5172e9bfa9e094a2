// Hidden files that take their name once complete: created new and never
// through a link, placed without replacing or replacing a link itself, and
// removed when the process is stopped by a signal or, once it is gone, by the
// next process writing into the folder.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>

#include "TemporaryFile.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {
// The names in folder, in order.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void Fill(TemporaryFile& file, const std::string& bytes) {
    file.Stream()->Write(bytes.data(), int64_t(bytes.size()));
    file.Close();
}
} // namespace

TEST(TemporaryFile, PlacesWithoutReplacingOrReplacesTheNameItself) {
    TempDir dir;
    const fs::path name = dir / "x.pdf";
    TemporaryFile first(name), second(name);
    EXPECT_NE(first.Path(), second.Path());
    EXPECT_EQ(first.Path().parent_path(), dir.Path());
    EXPECT_EQ(first.Path().filename().string().rfind(".vq", 0), 0u);
    Fill(first, "first");
    Fill(second, "second");
    EXPECT_TRUE(first.PlaceNew(name));
    EXPECT_FALSE(second.PlaceNew(name)); // taken: the second tries elsewhere
    EXPECT_EQ(ReadFileBytes(name), "first");
    EXPECT_TRUE(second.PlaceNew(dir / "x_1.pdf"));
    EXPECT_EQ(ReadFileBytes(dir / "x_1.pdf"), "second");

    fs::create_directories(dir / "folder.pdf");
    TemporaryFile third(name);
    Fill(third, "third");
    EXPECT_FALSE(third.PlaceNew(dir / "folder.pdf"));
    third.Replace(name);
    EXPECT_EQ(ReadFileBytes(name), "third");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"folder.pdf", "x.pdf", "x_1.pdf"}));

    // A file that is not placed goes with its holder.
    { TemporaryFile dropped(name); }
    EXPECT_EQ(Names(dir.Path()).size(), 3u);
}

#ifndef _WIN32
TEST(TemporaryFile, LinksAreNeverFollowed) {
    TempDir dir, elsewhere;
    const fs::path target = elsewhere / "target.pdf";
    WriteFileBytes(target, "theirs");
    fs::create_symlink(target, dir / "link.pdf");
    fs::create_symlink(elsewhere / "missing.pdf", dir / "dangling.pdf");

    // A link, even one that leads nowhere, is a taken name, and a new file
    // is never created through it.
    EXPECT_THROW(PlatformFileStream::CreateNew(dir / "dangling.pdf"), EPlatformStream);
    EXPECT_FALSE(fs::exists(elsewhere / "missing.pdf"));
    TemporaryFile file(dir / "link.pdf");
    Fill(file, "ours");
    EXPECT_FALSE(file.PlaceNew(dir / "dangling.pdf"));
    EXPECT_FALSE(file.PlaceNew(dir / "link.pdf"));
    // Replacing a link replaces the link.
    file.Replace(dir / "link.pdf");
    EXPECT_FALSE(fs::is_symlink(dir / "link.pdf"));
    EXPECT_EQ(ReadFileBytes(dir / "link.pdf"), "ours");
    EXPECT_EQ(ReadFileBytes(target), "theirs");
    EXPECT_FALSE(fs::exists(elsewhere / "missing.pdf"));
}

namespace {
// A process id that no process has: a child that has ended and been waited for.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}
} // namespace

TEST(TemporaryFile, HiddenFilesOfProcessesThatAreGoneAreRemoved) {
    TempDir dir;
    const std::string gone = ".vq" + std::to_string(EndedProcess()) + "-7.tmp";
    const std::string living = ".vq" + std::to_string(getppid()) + "-7.tmp";
    const std::vector<std::string> others = {".vq12x-1.tmp", ".vq-1.tmp", "a.vq1-1.tmp",
                                             ".vq1-1.tmp.pdf"};
    WriteFileBytes(dir / gone, "left by a killed run");
    WriteFileBytes(dir / living, "being written");
    for (const std::string& other : others)
        WriteFileBytes(dir / other, "not ours");
    { TemporaryFile file(dir / "x.pdf"); }
    std::vector<std::string> expected = others;
    expected.push_back(living);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.Path()), expected);
}

TEST(TemporaryFile, SignalsRemoveTheHiddenFilesAndEndTheProcess) {
    struct Case {
        int signal;
        bool ignored; // the signal was ignored before: it stays so
    };
    for (const Case c :
         {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGHUP, true}}) {
        SCOPED_TRACE(c.signal);
        TempDir dir;
        const pid_t child = fork();
        if (child == 0) {
            if (c.ignored) signal(c.signal, SIG_IGN);
            RemoveTemporariesOnSignals();
            TemporaryFile placed(dir / "done.pdf");
            placed.Close();
            placed.Replace(dir / "done.pdf");
            TemporaryFile first(dir / "x.pdf"), second(dir / "y.pdf");
            first.Stream()->Write("partial", 7);
            raise(c.signal);
            // Only an ignored signal comes back here; the files stay until
            // the child ends.
            _exit(Names(dir.Path()).size() == 3 ? 42 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
            EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"done.pdf"});
        }
    }
}
#endif
