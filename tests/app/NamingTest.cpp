/*
 * Checks how the names of output files are derived from a path. The FileNamesTest cases call free
 * functions that work on the text of a path, with the working directory filling in for relative
 * ones. The CoreTest cases go through the core, where MIExeSave moves the output to the program
 * folder and MIOverwrite decides whether GetSaveFileName may return a name that is taken.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "PlatformStream.h"

namespace fs = std::filesystem;

// Follows one drawing through the chain: a.cdw becomes a.pdf, sheet 2 of 12 gets two digits as
// a_p02.pdf, the merged file is named after the folder, and the format goes in before the
// extension. Expected paths are built with fs::path so that their separators fit the platform.
TEST(FileNamesTest, OutputNamesOfOneDrawing) {
    const fs::path proj = fs::path("/") / "Work" / "Proj";
    EXPECT_EQ(ReplaceExtension(TextOfPath(proj / "a.cdw"), ".pdf"), TextOfPath(proj / "a.pdf"));
    EXPECT_EQ(SheetFileName(TextOfPath(proj / "a.pdf"), 2, SheetDigits(12)),
              TextOfPath(proj / "a_p02.pdf"));
    const std::string merged = MergedFileName(TextOfPath(proj / "a.pdf"));
    EXPECT_EQ(merged, TextOfPath(proj / "Proj_merged.pdf"));
    EXPECT_EQ(FormatFileName(merged, "A3"), TextOfPath(proj / "Proj_merged_A3.pdf"));
}

TEST(FileNamesTest, ExtensionsAndFolders) {
    struct Case {
        std::string path, extension, asPdf;
        bool accepted;
    };
    // Only what follows the last dot is replaced, so x.pdf.bak becomes x.pdf.pdf, and a name
    // without an extension gets one added. A name that is all extension, ".pdf", stays as it is
    // and is accepted. Acceptance ignores case.
    const Case cases[] = {
        {"a.b.pdf", ".pdf", "a.b.pdf", true},
        {"C.CDW", ".CDW", "C.pdf", true},
        {"x.Kdw", ".Kdw", "x.pdf", true},
        {"x.pdf.bak", ".bak", "x.pdf.pdf", false},
        {"x.docx", ".docx", "x.pdf", false},
        {"pdf", "", "pdf.pdf", false},
        {".pdf", ".pdf", ".pdf", true},
        {"dir.cdw/x", "", "dir.cdw/x.pdf", false}, // a dot in a folder is no extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileExtension(c.path), c.extension);
        EXPECT_EQ(ReplaceExtension(c.path, ".pdf"), c.asPdf);
        EXPECT_EQ(IsAcceptedFile(c.path), c.accepted);
    }
}

TEST(FileNamesTest, MergedNameTakesTheFolderNameAlsoFromRelativePaths) {
    // For "a.pdf" and "../a.pdf" the folder name comes from the working directory, so the expected
    // names are worked out when the test runs.
    const std::string current = TextOfPath(fs::current_path().filename());
    const std::string parent = TextOfPath(fs::current_path().parent_path().filename());
    // The folder part is kept as written while the name is taken from the folder it leads to:
    // p/q/../a.pdf lies in p, which gives p/q/../p_merged.pdf.
    const std::pair<std::string, std::string> cases[] = {
        {"p/q/a.pdf", "p/q/q_merged.pdf"},
        {"/a.pdf", "/_merged.pdf"}, // the root has no name
        {"a.pdf", current + "_merged.pdf"},
        {"./a.pdf", "./" + current + "_merged.pdf"},
        {"../a.pdf", "../" + parent + "_merged.pdf"},
        {"p/./a.pdf", "p/./p_merged.pdf"},
        {"p/q/../a.pdf", "p/q/../p_merged.pdf"},
    };
    for (const auto& [pdf, merged] : cases) {
        SCOPED_TRACE(pdf);
        EXPECT_EQ(MergedFileName(pdf), merged);
    }
}

TEST_F(CoreTest, GetSaveFileNameAvoidsOrReplacesExistingFiles) {
    struct Case {
        const char* name;
        std::vector<std::string> existing;
        bool exeSave, overwrite;
        std::string requested, expected;
    };
    // A number is tried only when the requested name is taken, and it counts up to the first free
    // one: with x.pdf and x_1.pdf there, x_2.pdf. It goes before the last extension. A folder
    // called x.pdf takes the name as a file would. The cases use separate folders because their
    // files stay; only the last two share prog/z.pdf.
    const Case cases[] = {
        {"free", {}, false, false, "w1/x.pdf", "w1/x.pdf"},
        {"numbered from the first name",
         {"w2/x.pdf", "w2/x_1.pdf"},
         false,
         false,
         "w2/x.pdf",
         "w2/x_2.pdf"},
        {"numbered name taken only", {"w3/x_1.pdf"}, false, false, "w3/x.pdf", "w3/x.pdf"},
        {"last extension only", {"w4/a.b.pdf"}, false, false, "w4/a.b.pdf", "w4/a.b_1.pdf"},
        {"folder of that name", {"w5/x.pdf/inner"}, false, false, "w5/x.pdf", "w5/x_1.pdf"},
        {"overwrite", {"w6/x.pdf"}, false, true, "w6/x.pdf", "w6/x.pdf"},
        {"program folder", {}, true, false, "w7/y.pdf", "prog/y.pdf"},
        {"program folder taken", {"prog/z.pdf"}, true, false, "w8/z.pdf", "prog/z_1.pdf"},
        {"program folder overwrite", {"prog/z.pdf"}, true, true, "w8/z.pdf", "prog/z.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& file : c.existing)
            Touch(file);
        core.Options().MIExeSave = c.exeSave;
        core.Options().MIOverwrite = c.overwrite;
        EXPECT_EQ(core.GetSaveFileName(At(c.requested)), At(c.expected));
    }
}

TEST_F(CoreTest, SheetFileNamesArePaddedByPageCount) {
    struct Case {
        int pages;
        std::string first, last;
    };
    // The width is the number of digits in the page count, but at most four: 10001 pages start at
    // x_p0001 and end at x_p10001, which is simply longer.
    const Case cases[] = {
        {2, "x_p1.pdf", "x_p2.pdf"},
        {9, "x_p1.pdf", "x_p9.pdf"},
        {10, "x_p01.pdf", "x_p10.pdf"},
        {12, "x_p01.pdf", "x_p12.pdf"},
        {99, "x_p01.pdf", "x_p99.pdf"},
        {100, "x_p001.pdf", "x_p100.pdf"},
        {999, "x_p001.pdf", "x_p999.pdf"},
        {1000, "x_p0001.pdf", "x_p1000.pdf"},
        {10001, "x_p0001.pdf", "x_p10001.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        const std::vector<std::string> names = core.SheetFileNames(At("P/x.pdf"), c.pages);
        // Has to stop the test on a wrong size, since front and back of an empty vector are
        // undefined.
        ASSERT_EQ(names.size(), size_t(c.pages));
        EXPECT_EQ(names.front(), At("P/" + c.first));
        EXPECT_EQ(names.back(), At("P/" + c.last));
    }
    // One page or none leaves nothing to split, so there are no sheet names.
    EXPECT_EQ(core.SheetFileNames(At("P/x.pdf"), 1), std::vector<std::string>{});
    EXPECT_EQ(core.SheetFileNames(At("P/x.pdf"), 0), std::vector<std::string>{});
}

TEST_F(CoreTest, SheetFilesGoToTheProgramFolderAndKeepTheirNames) {
    // With this option only the file name of the requested path is kept: P gives way to prog.
    // Unlike GetSaveFileName, no number is added for the x_p1.pdf already there.
    core.Options().MIExeSave = true;
    Touch("prog/x_p1.pdf"); // sheet files replace what is there
    EXPECT_EQ(core.SheetFileNames(At("P/x.pdf"), 2),
              (std::vector<std::string>{At("prog/x_p1.pdf"), At("prog/x_p2.pdf")}));
}
