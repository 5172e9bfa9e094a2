// The clean-up under the file system's rules for names. Kept apart from the
// run tests, which ask the peer tools, so that it also runs on Windows.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "PlatformStream.h"
#include "TextHelpers.h"

namespace fs = std::filesystem;

class CleanUpTest : public FolderTest {
protected:
    CleanUpTest() { fake.running = {"Kompas.Application.5"}; }
    bool Exists(const std::string& name) const { return fs::exists(PathOfText(At(name))); }

    FakeKompas fake;
    BatchCore core{window, fake, dir.Path() / "prog"};
};

TEST_F(CleanUpTest, ListedPdfThatDiffersFromAConversionTargetInCaseSurvives) {
    // On Windows X.PDF and x.pdf name one file: the conversion replaces the
    // listed file, and the clean-up must not delete it. Elsewhere they are
    // two files, and only the conversion output goes.
    Touch("x.cdw", "drawing");
    Pdf("X.PDF", {{842, 1191}});
    const std::string listed = ReadFileBytes(PathOfText(At("X.PDF")));
    window.list = At("x.cdw") + "\n" + At("X.PDF");
    core.Options().MIMergePDF = core.Options().MIOverwrite = true;
    core.MIStartConvClick();
    EXPECT_EQ(window.status, "Объединено файлов: 2; Листов: 2");
    ASSERT_TRUE(Exists("X.PDF"));
#ifdef _WIN32
    EXPECT_NE(ReadFileBytes(PathOfText(At("X.PDF"))), listed);
#else
    EXPECT_EQ(ReadFileBytes(PathOfText(At("X.PDF"))), listed);
    EXPECT_FALSE(Exists("x.pdf"));
#endif
}

TEST(PathKeyTest, FoldsCaseOnlyWhereTheFileSystemDoes) {
    const std::string path = "C:/Проект/Лист.PDF";
#ifdef _WIN32
    EXPECT_EQ(PathKey(path), FoldCase(path));
#else
    EXPECT_EQ(PathKey(path), path);
#endif
}

TEST(CountOfTest, RussianNounFormsFollowTheCount) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0 листов"},     {1, "1 лист"},       {2, "2 листа"},      {4, "4 листа"},
        {5, "5 листов"},     {11, "11 листов"},   {12, "12 листов"},   {14, "14 листов"},
        {21, "21 лист"},     {22, "22 листа"},    {25, "25 листов"},   {101, "101 лист"},
        {111, "111 листов"}, {112, "112 листов"}, {1002, "1002 листа"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(CountOf(count, "лист", "листа", "листов"), text) << count;
}
