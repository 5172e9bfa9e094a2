#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FolderSearch.h"
#include "PlatformStream.h"
#include "TextHelpers.h"

namespace fs = std::filesystem;

namespace {
// Letter case mixed on purpose: byte order and order ignoring case differ.
const char* const kTree[] = {"root/A.cdw",           "root/b.PDF",     "root/c.txt",
                             "root/aa/f.kdw",        "root/Sub/d.spw", "root/Sub/Deep/e.frw",
                             "root/folder.pdf/g.pdf"};
} // namespace

class FileListTest : public CoreTest {
protected:
    void SetUp() override {
        for (const char* file : kTree)
            Touch(file);
#ifndef _WIN32 // (folder links need privileges on Windows)
        // A link back up the tree: the search must not follow it.
        fs::create_directory_symlink(PathOfText(At("root/Sub")),
                                     PathOfText(At("root/Sub/Deep/loop")));
#endif
    }
    // Puts each name through At and keeps the order, so an expected list can be compared whole
    // with what a search or a drop gives.
    std::vector<std::string> Paths(const std::vector<std::string>& names) const {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(At(name));
        return paths;
    }
};

TEST_F(FileListTest, SearchInDirReadsFoldersInNameOrderIgnoringCase) {
    struct Case {
        std::string mask;
        bool recurse;
        std::vector<std::string> found;
    };
    // Files and folders of one level are sorted together, and a folder's files stand at the
    // folder's own place: aa/f.kdw comes between A.cdw and b.PDF. In byte order Sub would come
    // before aa. The mask tests file names only: "?.?dw" finds f.kdw although "aa" does not match,
    // and folder.pdf itself is not listed under "*.PDF".
    const Case cases[] = {
        {"*.*",
         true,
         {"root/A.cdw", "root/aa/f.kdw", "root/b.PDF", "root/c.txt", "root/folder.pdf/g.pdf",
          "root/Sub/d.spw", "root/Sub/Deep/e.frw"}},
        {"*.*", false, {"root/A.cdw", "root/b.PDF", "root/c.txt"}},
        {"*.PDF", true, {"root/b.PDF", "root/folder.pdf/g.pdf"}},
        {"?.?dw", true, {"root/A.cdw", "root/aa/f.kdw"}},
    };
    // The search must leave the working directory of the process as it was; the last line of the
    // test compares it.
    const fs::path currentBefore = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask + (c.recurse ? " recursive" : ""));
        // The search appends. Had it cleared the vector first, the erase below would take away a
        // real hit and the comparison would fail.
        std::vector<std::string> files = {"kept"};
        SearchInDir(c.mask, At("root") + "/", files, c.recurse);
        files.erase(files.begin());
        EXPECT_EQ(files, Paths(c.found));
    }
    std::vector<std::string> none;
    // A folder that does not exist and an empty path both add nothing and throw nothing.
    SearchInDir("*.*", At("missing"), none, true);
    SearchInDir("*.*", "", none, true);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(fs::current_path(), currentBefore);
}

TEST_F(FileListTest, DropListsAcceptedFilesOnce) {
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> dropped;
        bool subFolders;
        std::vector<std::string> lines;
    };
    // A dropped path is judged by its extension, not by whether it exists: nowhere/z.frw is
    // listed, x.docx is not, and folder.pdf gives a line for itself besides the files in it. Of
    // two spellings that differ in case the one listed first stays, also when it was in the list
    // before the drop.
    const Case cases[] = {
        {"folder", "", {At("root")}, false, Paths({"root/A.cdw", "root/b.PDF"})},
        {"folder with sub-folders",
         "",
         {At("root")},
         true,
         Paths({"root/A.cdw", "root/aa/f.kdw", "root/b.PDF", "root/folder.pdf/g.pdf",
                "root/Sub/d.spw", "root/Sub/Deep/e.frw"})},
        {"folder named like a PDF",
         "",
         {At("root/folder.pdf")},
         false,
         Paths({"root/folder.pdf", "root/folder.pdf/g.pdf"})},
        {"same file in other case, and a document of another kind",
         "",
         {At("root/b.PDF"), At("root/B.pdf"), At("root/x.docx"), At("nowhere/z.frw")},
         false,
         Paths({"root/b.PDF", "nowhere/z.frw"})},
        {"file already listed",
         FoldCase(At("root/A.cdw")),
         {At("root")},
         false,
         {FoldCase(At("root/A.cdw")), At("root/b.PDF")}},
        {"Cyrillic names ignore case",
         "/Д/ЧЕРТЁЖ.CDW\r\n",
         {"/д/чертёж.cdw", "/д/Другой.spw"},
         false,
         {"/Д/ЧЕРТЁЖ.CDW", "/д/Другой.spw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // List and options have to be set before the drop, which adds to the one and reads the
        // other.
        window.list = c.list;
        core.Options().MISubFolders = c.subFolders;
        core.rmFileDrop1FileDroped(c.dropped);
        std::string expected;
        // Lines are joined by a single "\n" with none after the last, even where the list held
        // "\r\n" before the drop.
        for (const std::string& line : c.lines)
            expected += (expected.empty() ? "" : "\n") + line;
        EXPECT_EQ(window.list, expected);
        EXPECT_EQ(window.count, std::to_string(c.lines.size()));
    }
}

TEST_F(CoreTest, CountLabelShowsTheNumberOfLines) {
    // A break ends a line and opens no new one, so "a\n" is 1, but an empty line in the middle
    // counts: "a\n\nb" is 3. "\r\n" is one break, and so is a lone "\r".
    const std::pair<std::string, int> cases[] = {
        {"", 0},           {"a", 1},    {"a\n", 1},    {"\n", 1},          {"a\nb", 2},
        {"a\r\nb\r\n", 2}, {"a\rb", 2}, {"a\n\nb", 3}, {"--- \n--- x", 2},
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(text);
        window.list = text;
        core.Memo1Change();
        EXPECT_EQ(window.count, std::to_string(lines));
    }
    core.ClearList();
    EXPECT_EQ(window.list, "");
    EXPECT_EQ(window.count, "0");
    // Clearing a list that is already empty keeps the count at "0".
    core.ClearList();
    EXPECT_EQ(window.count, "0");
}

TEST_F(CoreTest, DropSaysHowManyOwnOutputsItLeftOut) {
    // Verb and noun follow the Russian plural: 1 and 21 take the singular, 3 the form for few, 5
    // the form for many. 11 ends in 1 and still takes the form for many.
    const std::pair<int, const char*> cases[] = {{1, "Пропущен 1 файл, записанный программой"},
                                                 {3, "Пропущено 3 файла, записанных программой"},
                                                 {5, "Пропущено 5 файлов, записанных программой"},
                                                 {11, "Пропущено 11 файлов, записанных программой"},
                                                 {21, "Пропущен 21 файл, записанный программой"}};
    for (const auto& [sheets, status] : cases) {
        SCOPED_TRACE(sheets);
        // Every case gets a folder of its own, so that sheets from an earlier case are not counted
        // again.
        const std::string folder = "job" + std::to_string(sheets);
        Touch(folder + "/x.pdf");
        // Sheet names beside x.pdf mark files as the program's own output. They are left out
        // without padding too: x_p1.pdf is skipped among 11 sheets, where SheetFileNames would
        // write x_p01.pdf.
        for (int sheet = 1; sheet <= sheets; ++sheet)
            Touch(folder + "/x_p" + std::to_string(sheet) + ".pdf");
        window.list.clear();
        core.rmFileDrop1FileDroped({At(folder)});
        EXPECT_EQ(window.list, At(folder + "/x.pdf"));
        EXPECT_EQ(window.status, status);
    }
}

TEST(NameOrderTest, NamesGoInTheFileManagersOrder) {
    // Each list is in the order a file manager shows it.
    const std::vector<std::vector<std::string>> orders = {
        {"Ёлка.pdf", "Яблоко.pdf"},
        {"ёж.pdf", "Ёлка.pdf", "Лист.pdf", "яма.pdf"},
        {"Лист 2.pdf", "Лист 10.pdf", "Лист 100.pdf"},
        {"a.pdf", "B.pdf", "c.pdf", "Ж.pdf", "з.pdf"},
        {"План 1 этаж.pdf", "план 2 этаж.pdf", "План 12 этаж.pdf"},
        {"лист9.cdw", "Лист10.cdw"},
    };
    for (const std::vector<std::string>& order : orders) {
        SCOPED_TRACE(order.front() + " ... " + order.back());
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            EXPECT_TRUE(NaturalLess(order[i], order[i + 1])) << order[i] << " < " << order[i + 1];
            EXPECT_FALSE(NaturalLess(order[i + 1], order[i])) << order[i + 1];
        }
    }
    // Names equal but for letter case still have an order, and only one.
    EXPECT_NE(NaturalLess("ЁЛКА.pdf", "ёлка.pdf"), NaturalLess("ёлка.pdf", "ЁЛКА.pdf"));
    EXPECT_FALSE(NaturalLess("ёлка.pdf", "ёлка.pdf"));
}

TEST_F(CoreTest, AFolderGivesItsFilesInTheFileManagersOrder) {
    const std::vector<std::string> names = {"Ёлка.pdf", "Лист 2.pdf", "Лист 10.pdf", "Яблоко.pdf"};
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        Touch("Папка/" + *name);
    core.rmFileDrop1FileDroped({At("Папка")});
    std::string expected;
    for (const std::string& name : names)
        expected += (expected.empty() ? "" : "\n") + At("Папка/" + name);
    EXPECT_EQ(window.list, expected);
}

#ifndef _WIN32 // paths are written with "/"
TEST_F(CoreTest, PathsAreListedAndNamedWithoutStepsThatLeadNowhere) {
    struct Case {
        std::string given, normal;
    };
    const Case cases[] = {
        {"/tmp/x/./a.pdf", "/tmp/x/a.pdf"},
        {"/tmp//x///a.pdf", "/tmp/x/a.pdf"},
        {"./a.pdf", "a.pdf"},
        {"././sub/./a.pdf", "sub/a.pdf"},
        {"sub/", "sub"},
        {"../a.pdf", "../a.pdf"},
        {"link/../a.pdf", "link/../a.pdf"}, // a link may lead elsewhere
        {"/", "/"},
        {".", "."},
        {"./", "."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalPath(c.given), c.normal) << c.given;

    Pdf("x/a.pdf", {{595, 842}});
    Pdf("x/b.pdf", {{842, 595}});
    // A folder given with "/." and a file given with "/./" and "//".
    core.rmFileDrop1FileDroped({At("x") + "/.", At("x") + "/.//a.pdf"});
    EXPECT_EQ(window.list, At("x/a.pdf") + "\n" + At("x/b.pdf"));
    // A typed line is taken the same way.
    window.list = At("x") + "/./b.pdf";
    core.Options().MIMergePDF = true;
    core.MIStartConvClick();
    EXPECT_EQ(core.LastRun().reportFile, At("x/x_merged.csv"));
    const std::string report = ReadFileBytes(PathOfText(At("x/x_merged.csv")));
    EXPECT_NE(report.find(At("x/b.pdf") + ",1,A4,"), std::string::npos) << report;
    EXPECT_NE(report.find("," + At("x/x_merged.pdf") + ",1"), std::string::npos) << report;
    EXPECT_EQ(report.find("/./"), std::string::npos) << report;
    EXPECT_EQ(window.list, At("x") + "/./b.pdf"); // the line itself is not changed
}
#endif
