// End-to-end tests of vellumo-cli: the built program runs on copies of corpus
// PDFs in a fresh folder; pdfinfo and qpdf check what it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include <unistd.h>

#include "CliRun.h"
#include "CorpusFilters.h"
#include "FixturePdf.h"
#include "OptionTable.h"
#include "PeerTools.h"
#include "TestSupport.h"
#include "VellumoVersion.h"

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Sizes = std::vector<std::pair<double, double>>;

namespace {
// The program under test, its path handed in through the macro VELLUMO_CLI. Run uses it unless a
// test passes a copy of its own.
const fs::path kCli = VELLUMO_CLI;

// The drawing format of a page of the given sides (points), by its nominal
// sides within 3 mm; empty for any other size.
std::string FormatOf(std::pair<double, double> size) {
    // Sides in millimetres, the shorter one first, as the comparison below relies on. The long
    // formats repeat a sheet along its side: A4x3 is 297 by 3 * 210 = 630, A3x3 is 420 by 3 * 297
    // = 891.
    static const std::map<std::string, std::pair<double, double>> kFormats = {
        {"A4", {210, 297}},  {"A3", {297, 420}},     {"A2", {420, 594}},   {"A1", {594, 841}},
        {"A0", {841, 1189}}, {"A0x2", {1189, 1682}}, {"A4x3", {297, 630}}, {"A3x3", {420, 891}},
    };
    // Points to millimetres, 72 points and 25.4 mm to the inch: 595 by 842 gives 209.9 by 297.0,
    // which is A4.
    const double a = size.first / 72 * 25.4, b = size.second / 72 * 25.4;
    // Comparing the smaller side with the smaller and the larger with the larger makes a landscape
    // page match the same entry as a portrait one. No two entries lie within 3 mm of each other on
    // both sides, so the map's order cannot decide the result.
    for (const auto& [name, sides] : kFormats)
        if (std::fabs(std::min(a, b) - sides.first) < 3 &&
            std::fabs(std::max(a, b) - sides.second) < 3)
            return name;
    // The empty name also serves as a key where pages are counted per format, so a page of another
    // size is counted and not dropped.
    return "";
}

// "size-a4x3" -> "A4x3".
std::optional<std::string> FormatOfFeature(const std::string& feature) {
    // rfind with position 0 looks only at the start of the text, so this is a prefix test. Size
    // features that do not go on with an "a" give no format.
    if (feature.rfind("size-a", 0) != 0) return std::nullopt;
    // Skips the six characters of "size-a" and puts the capital A back; the rest keeps its
    // spelling, so the "x" stays small as in FormatOf's names.
    return "A" + feature.substr(6);
}

// "ok" when qpdf --check finds nothing, else its report.
std::string CheckVerdict(const fs::path& pdf) {
    // The verdict is a text and not a bool so that a failing EXPECT_EQ against "ok" prints qpdf's
    // report.
    const QpdfCheck check = CheckWithQpdf(pdf);
    return check.exitCode == 0 ? "ok" : check.output;
}

// The sheet file of a PDF named stem.pdf with pages pages (up to 99).
std::string SheetName(const std::string& stem, int sheet, int pages) {
    // Sheet numbers are padded to two digits only when the whole file has ten pages or more: sheet
    // 3 of 12 is x_p03.pdf, sheet 3 of 9 is x_p3.pdf.
    return stem + "_p" + (pages >= 10 && sheet < 10 ? "0" : "") + std::to_string(sheet) + ".pdf";
}

} // namespace

// Gives each test a new work folder for the sources, the outputs and, where needed, a copy of the
// program. A test lays its files with Copy or WriteFileBytes, starts the program with Run and
// compares Files() and the written PDFs with what it expects. GoogleTest builds a new fixture per
// test, so changes to cwd or to the folders do not reach the next one.
class CliTest : public ::testing::Test {
protected:
    // Runs the program (or the copy given) in the folder cwd.
    CliResult Run(const Strings& arguments, const fs::path& program = kCli) const {
        // Relative arguments are resolved by the program against cwd, which is read at every call,
        // so a test may change it between runs. With "&&" the program does not start at all if the
        // folder cannot be entered. Each run overwrites the same stderr file; its text survives in
        // the CliResult.
        return RunCli("cd " + ShellQuote(cwd.string()) + " && ", program, arguments,
                      logs / "stderr.txt");
    }
    // Copies a corpus file into the work folder as name.
    fs::path Copy(const CorpusFile& file, const std::string& name) const {
        const fs::path target = work / name;
        // Lets name carry folders that do not exist yet, as in "job/sub/b.pdf".
        fs::create_directories(target.parent_path());
        fs::copy_file(file.path, target, fs::copy_options::overwrite_existing);
        return target;
    }
    // Sorted paths of the regular files, relative to work. Lists compared with it must be sorted
    // as well, and an empty folder does not show in it.
    Strings Files() const { return FilesBelow(work.Path()); }
    // Compares the bytes with the corpus file. The ASSERT leaves only this helper, so the calling
    // test goes on after a missing copy.
    void ExpectUnchanged(const fs::path& copy, const CorpusFile& original) const {
        ASSERT_TRUE(fs::exists(copy)) << copy;
        EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(original.path)) << copy;
    }

    // Holds everything a run may read or write, so that Files() shows all of a run's traces.
    TempDir work;
    // Kept apart from work: the captured stderr and the tests' own helper files would otherwise
    // turn up in Files() and spoil the exact listings.
    TempDir logs;
    // Initialized from work, so it has to stay declared after it; members are built in the order
    // of their declaration.
    fs::path cwd = work.Path();
};

// Splits the corpus files one after another and compares each sheet with the source page of the
// same number, by size and by qpdf's check.
TEST_F(CliTest, SplitWritesOneCheckedFilePerPage) {
    const std::vector<CorpusFile> files = CorpusFilesWhere(FewPages);
    ASSERT_FALSE(files.empty());
    for (const CorpusFile& file : files) {
        SCOPED_TRACE(file.file);
        const fs::path source = Copy(file, "split/x.pdf");
        // The source's own page sizes are the reference, read before the program runs.
        const Sizes sizes = PdfPageSizes(source.string());
        const int pages = ListedPages(file);
        // Must stop the test on a mismatch, because sizes is indexed by sheet number below.
        ASSERT_EQ(int(sizes.size()), pages);
        const CliResult result = Run({"-s", source.string()});
        EXPECT_EQ(result.code, 0) << result.err;
        // The whole output is compared, so any further line, such as a warning, would fail here.
        EXPECT_EQ(result.out, "Конвертация...\nРазделено листов: " + std::to_string(pages) + "\n");
        for (int sheet = 1; sheet <= pages; ++sheet) {
            const fs::path written = work / "split" / SheetName("x", sheet, pages);
            const Sizes sheetSizes = PdfPageSizes(written.string());
            // Guards the access to sheetSizes[0]: a sheet file that is missing or unreadable must
            // not lead to reading an empty list.
            ASSERT_EQ(sheetSizes.size(), 1u) << written;
            EXPECT_NEAR(sheetSizes[0].first, sizes[size_t(sheet - 1)].first, 0.5);
            EXPECT_NEAR(sheetSizes[0].second, sizes[size_t(sheet - 1)].second, 0.5);
            EXPECT_EQ(CheckVerdict(written), "ok");
        }
        ExpectUnchanged(source, file);
        // The sheets and the source, nothing more: a file of 3 pages leaves 4 files, so splitting
        // alone writes no report.
        EXPECT_EQ(Files().size(), size_t(pages) + 1);
        // The next corpus file takes the same name x.pdf; sheets left from this one would break
        // its file count.
        fs::remove_all(work / "split");
    }
}

// Merges two files three times to check page order, the naming of a second result and replacement
// by -o, then once more from inside the folder.
TEST_F(CliTest, MergeJoinsAllPagesInListOrderNextToTheLastFile) {
    const std::vector<CorpusFile> files = CorpusFilesWhere(FewPages);
    ASSERT_GE(files.size(), 2u);
    const fs::path a = Copy(files[0], "proj/a.pdf"), b = Copy(files[1], "proj/b.pdf");
    // Starts with the pages of b and puts those of a in front, which gives the order of the
    // arguments: a, then b. Both lists are read before anything is written.
    Sizes expected = PdfPageSizes(b.string());
    const Sizes first = PdfPageSizes(a.string());
    expected.insert(expected.begin(), first.begin(), first.end());

    // Relative paths name the folder they lead to.
    const CliResult result = Run({"proj/a.pdf", "-m", "proj/b.pdf"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "Конвертация...\nОбъединено файлов: 2; Листов: " +
                              std::to_string(expected.size()) + "\n");
    // The merged file takes its name from the folder it is written to: proj gives proj_merged.pdf.
    const Sizes merged = PdfPageSizes((work / "proj/proj_merged.pdf").string());
    // Equal lengths are needed before the loop indexes both lists with the same i.
    ASSERT_EQ(merged.size(), expected.size());
    for (size_t i = 0; i < merged.size(); ++i) {
        EXPECT_NEAR(merged[i].first, expected[i].first, 0.5) << "page " << i + 1;
        EXPECT_NEAR(merged[i].second, expected[i].second, 0.5) << "page " << i + 1;
    }
    EXPECT_EQ(CheckVerdict(work / "proj/proj_merged.pdf"), "ok");
    ExpectUnchanged(a, files[0]);
    ExpectUnchanged(b, files[1]);

    // Run again: a free name; with -o the merged file is replaced.
    EXPECT_EQ(Run({"-m", a.string(), b.string()}).code, 0);
    // Replaces proj_merged.pdf and leaves proj_merged_1.pdf alone, so the listing below holds two
    // results after three runs and no third name. Each merged PDF has its CSV report beside it
    // under the same stem.
    EXPECT_EQ(Run({"-m", "-o", a.string(), b.string()}).code, 0);
    EXPECT_EQ(Files(),
              (Strings{"proj/a.pdf", "proj/b.pdf", "proj/proj_merged.csv", "proj/proj_merged.pdf",
                       "proj/proj_merged_1.csv", "proj/proj_merged_1.pdf"}));
    // A relative path without folder takes the current folder's name.
    cwd = work / "proj";
    // The argument has no folder part, so the name proj can only come from the current folder. -o
    // replaces the earlier result, whose pages came from two files; the page count below therefore
    // shows that this run wrote it.
    const CliResult relative = Run({"-m", "-o", "a.pdf"});
    EXPECT_EQ(relative.code, 0) << relative.err;
    EXPECT_TRUE(fs::exists(work / "proj/proj_merged.pdf"));
    EXPECT_EQ(PdfPageSizes((work / "proj/proj_merged.pdf").string()).size(),
              size_t(ListedPages(files[0])));
}

// Sorts the pages of mixed-size files by format with -f and checks that each format gets one file
// with the right number of pages of that size.
TEST_F(CliTest, DistributionWritesEachFormatsPagesToOneFile) {
    // Counts the files that pass all filters; without the check at the end, a corpus with no
    // fitting file would let the test pass without running anything.
    int tested = 0;
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             return Plain(file) && file.Has("mixed-sizes") && !file.Has("rotate-nonstandard") &&
                    ListedPages(file) <= 12;
         })) {
        std::map<std::string, int> expected; // format -> pages
        bool onlyDrawingFormats = true;
        for (const std::string& feature : file.features)
            if (feature.rfind("size-", 0) == 0 && !FormatOfFeature(feature))
                onlyDrawingFormats = false;
        // A size feature that names no A format means pages for which FormatOf may give no name,
        // and the expected file names are built from those names.
        if (!onlyDrawingFormats) continue;
        SCOPED_TRACE(file.file);
        ++tested;
        const fs::path source = Copy(file, "set/x.pdf");
        // The expected result comes from the source itself: pages of 210 by 297, 297 by 210 and
        // 297 by 420 mm give A4 = 2 and A3 = 1.
        for (const auto& size : PdfPageSizes(source.string()))
            ++expected[FormatOf(size)];
        for (const std::string& feature : file.features)
            if (const auto format = FormatOfFeature(feature)) {
                // Cross-checks FormatOf against the corpus listing: a format the listing promises
                // must be found among the measured pages.
                EXPECT_EQ(expected.count(*format), 1u) << *format;
            }

        const CliResult result = Run({"-f", (work / "set").string()});
        EXPECT_EQ(result.code, 0) << result.err;
        Strings names = {"set/x.pdf"};
        for (const auto& [format, pages] : expected) {
            // The folder's name, "_merged_" and the format, for example set_merged_A3.pdf.
            const fs::path written = work / "set" / ("set_merged_" + format + ".pdf");
            names.push_back(written.lexically_relative(work.Path()).string());
            const Sizes sizes = PdfPageSizes(written.string());
            EXPECT_EQ(int(sizes.size()), pages) << written;
            for (const auto& size : sizes)
                EXPECT_EQ(FormatOf(size), format) << written;
            EXPECT_EQ(CheckVerdict(written), "ok");
        }
        // The map yields the names in format order; Files() sorts by whole path, so the list is
        // sorted the same way before the comparison, which also proves that no further file was
        // written.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(Files(), names);
        ExpectUnchanged(source, file);
        fs::remove_all(work / "set");
    }
    EXPECT_GT(tested, 0);
}

// Runs all three jobs at once, first on a folder alone and then with its subfolders, and checks
// where each kind of output lands.
TEST_F(CliTest, SplitMergeAndDistributeTogetherOnAFolder) {
    const std::vector<CorpusFile> files = CorpusFilesWhere(FewPages);
    ASSERT_GE(files.size(), 2u);
    const fs::path a = Copy(files[0], "job/a.pdf"), b = Copy(files[1], "job/sub/b.pdf");
    // Bytes of a valid PDF under another extension: the count of one joined file below shows that
    // a folder's files are chosen by name and not by content.
    Copy(files[1], "job/notes.txt");
    const int pagesA = ListedPages(files[0]), pagesB = ListedPages(files[1]);

    // Without --subfolders the folder's own PDF only; -e changes nothing.
    CliResult result = Run({"-s", "-m", "-f", "-e", (work / "job").string()});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(Lines(result.out), (Strings{"Конвертация...", "Объединено файлов: 1; Листов: " +
                                                                std::to_string(pagesA)}));
    // The folder is laid afresh so that the outputs of the first run can neither count as inputs
    // nor push the second run to other names. The paths a and b stay valid since the same names
    // return.
    fs::remove_all(work / "job");
    Copy(files[0], "job/a.pdf");
    Copy(files[1], "job/sub/b.pdf");

    // Now the last file in the list is job/sub/b.pdf, so the joined file is named after sub and
    // not after job.
    result = Run({"--subfolders", "-s", "-m", "-f", (work / "job").string()});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(Lines(result.out), (Strings{"Конвертация...", "Объединено файлов: 2; Листов: " +
                                                                std::to_string(pagesA + pagesB)}));
    // Sheets beside each source, the merged file and the format files beside the last one.
    EXPECT_TRUE(fs::exists(work / "job" / SheetName("a", 1, pagesA)));
    // Asks for the last sheet, which exists only if the split went through all pages of b.
    EXPECT_TRUE(fs::exists(work / "job/sub" / SheetName("b", pagesB, pagesB)));
    EXPECT_EQ(PdfPageSizes((work / "job/sub/sub_merged.pdf").string()).size(),
              size_t(pagesA + pagesB));
    // Adds up the pages of all format files. The trailing underscore in the prefix leaves out
    // sub_merged.pdf itself, whose pages would otherwise be counted a second time.
    int formatPages = 0;
    for (const auto& entry : fs::directory_iterator(work / "job/sub"))
        if (entry.path().filename().string().rfind("sub_merged_", 0) == 0)
            formatPages += int(PdfPageSizes(entry.path().string()).size());
    EXPECT_EQ(formatPages, pagesA + pagesB);
    ExpectUnchanged(a, files[0]);
    ExpectUnchanged(b, files[1]);
}

// With -n the sheets go to the folder of the program file and not beside the source. The test runs
// a copy, so that this folder lies inside work and the build folder gets no output.
TEST_F(CliTest, ProgramFolderReceivesTheSheets) {
    const std::vector<CorpusFile> files = CorpusFilesWhere(FewPages);
    ASSERT_FALSE(files.empty());
    fs::create_directories(work / "bin");
    const fs::path program = work / "bin/vellumo-cli";
    fs::copy_file(kCli, program);
    const fs::path source = Copy(files[0], "in/x.pdf");
    const CliResult result = Run({"-n", "-s", source.string()}, program);
    EXPECT_EQ(result.code, 0) << result.err;
    for (int sheet = 1; sheet <= ListedPages(files[0]); ++sheet)
        EXPECT_TRUE(fs::exists(work / "bin" / SheetName("x", sheet, ListedPages(files[0]))));
    EXPECT_EQ(Files().size(), size_t(ListedPages(files[0])) + 2); // the sheets, the program, x.pdf
    ExpectUnchanged(source, files[0]);
}

// Passes the output folder both as a separate argument and after "=", and expects the same files
// from both spellings.
TEST_F(CliTest, OutputDirReceivesEveryOutputAndIsMadeWhenMissing) {
    const std::vector<CorpusFile> files = CorpusFilesWhere(FewPages);
    ASSERT_GE(files.size(), 2u);
    const fs::path a = Copy(files[0], "in/a.pdf"), b = Copy(files[1], "in/b.pdf");
    const int pagesA = ListedPages(files[0]), pagesB = ListedPages(files[1]);
    for (const char* form : {"--output-dir", "--output-dir="}) {
        SCOPED_TRACE(form);
        // Takes the folder away before each spelling, so that the program has to make both out and
        // out/new each time.
        fs::remove_all(work / "out");
        Strings arguments = {"-s", "-m", a.string(), b.string()};
        // The first spelling puts two arguments in front, the second a single one. The path is
        // relative and so is resolved against cwd, the work folder.
        if (std::string(form) == "--output-dir")
            arguments.insert(arguments.begin(), {form, "out/new"});
        else
            arguments.insert(arguments.begin(), form + std::string("out/new"));
        const CliResult result = Run(arguments);
        EXPECT_EQ(result.code, 0) << result.err;
        // The merged file keeps the name of the sources' folder, in, even though it is written to
        // out/new.
        Strings expected = {"in/a.pdf", "in/b.pdf", "out/new/in_merged.csv",
                            "out/new/in_merged.pdf"};
        // The condition on pagesA leaves the loop unentered for a source of one page: with joining
        // switched on, no sheet file is expected for it.
        for (int sheet = 1; pagesA > 1 && sheet <= pagesA; ++sheet)
            expected.push_back("out/new/" + SheetName("a", sheet, pagesA));
        for (int sheet = 1; pagesB > 1 && sheet <= pagesB; ++sheet)
            expected.push_back("out/new/" + SheetName("b", sheet, pagesB));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Files(), expected);
        EXPECT_EQ(QpdfPageCount(work / "out/new/in_merged.pdf"), pagesA + pagesB);
        // The report opens in a spreadsheet as UTF-8.
        EXPECT_EQ(ReadFileBytes(work / "out/new/in_merged.csv").rfind("\xEF\xBB\xBF", 0), 0u);
    }
}

// Checks that an unwritable target folder stops the run before any work: code 1, one status line
// and an unchanged folder.
TEST_F(CliTest, FolderThatCannotBeWrittenEndsTheRunWithCodeOne) {
    const std::vector<CorpusFile> files = CorpusFilesWhere(FewPages);
    ASSERT_FALSE(files.empty());
    const fs::path source = Copy(files[0], "in/x.pdf");
    // A folder under a regular file can never be made. The program's folder
    // is one its user may not write into; the superuser, who writes into
    // every folder, runs a program whose folder is gone (it was removed while
    // the program ran from the file still open).
    WriteFileBytes(work / "file.txt", "x");
    // A copy inside work, because the test takes away the rights on its folder or removes the
    // folder altogether.
    const fs::path program = work / "bin/vellumo-cli";
    // Called again after each run as root, since the shell command below deletes bin.
    // overwrite_existing lets it run whether or not the copy is still there.
    const auto install = [&] {
        fs::create_directories(work / "bin");
        fs::copy_file(kCli, program, fs::copy_options::overwrite_existing);
    };
    install();
    // Permission bits do not hold back the superuser, so a read-only folder would prove nothing
    // there and the second way is taken.
    const bool root = geteuid() == 0;
    // RunCli appends the quoted program and its arguments, so inside sh -c the program path is $0
    // and the arguments are "$@". Descriptor 3 is opened before rm, which keeps the file's content
    // reachable through /proc/self/fd/3 after its name is gone. The closing space separates the
    // script from the program path.
    const std::string asUser =
        root ? "sh -c " +
                   ShellQuote("exec 3< \"$0\" && rm -rf " + ShellQuote((work / "bin").string()) +
                              " && exec /proc/self/fd/3 \"$@\"") +
                   " "
             : "";
    // Read and execute without write: the program still starts from the folder but cannot create
    // files in it. This has to follow install, which writes there.
    if (!root) fs::permissions(work / "bin", fs::perms(0555));
    struct Case {
        const char* name;
        Strings arguments;
        std::string status;
    };
    // The first case gives both --output-dir and -n; its expected status names the output folder,
    // so that option takes precedence over the program's folder.
    const Case cases[] = {
        {"output folder",
         {"--output-dir", (work / "file.txt/sub").string(), "-n"},
         "Папка для результатов недоступна для записи: " + (work / "file.txt/sub").string()},
        {"program folder",
         {"-n"},
         "Папка программы недоступна для записи: " + (work / "bin").string() +
             "; выберите «Папка для результатов...» (--output-dir)"},
    };
    // Taken after install, so the listing holds the program copy; that is why it must be put back
    // before the comparison when running as root.
    const Strings before = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Strings arguments = c.arguments;
        arguments.insert(arguments.end(), {"-s", "-m", source.string()});
        // Calls RunCli directly because the wrapper has to stand between the change of folder and
        // the program, where Run leaves no room for it.
        const CliResult result = RunCli("cd " + ShellQuote(cwd.string()) + " && " + asUser, program,
                                        arguments, logs / "stderr.txt");
        EXPECT_EQ(result.code, 1) << result.out << result.err;
        // The status is the only line: the usual first line of a run does not appear, as the
        // folder is tested before the conversion starts.
        EXPECT_EQ(Lines(result.out), Strings{c.status});
        EXPECT_NE(result.err.find(c.status), std::string::npos) << result.err;
        if (root) install();
        EXPECT_EQ(Files(), before);
    }
    // Gives the write permission back; without it an ordinary user could not remove the copy
    // inside bin when the folder is cleaned up.
    if (!root) fs::permissions(work / "bin", fs::perms(0755));
}

// Walks a table of command lines with their exit code, full output and a part of the error stream.
// In these cases 0 is a run without trouble, 1 a run that had nothing to join, 2 a wrong command
// line, and 3 a run in which some file was missing, left out or repaired.
TEST_F(CliTest, ExitCodesAndReports) {
    const std::vector<CorpusFile> files = CorpusFilesWhere(FewPages);
    ASSERT_FALSE(files.empty());
    const fs::path good = Copy(files[0], "good.pdf");
    fs::create_directories(work / "empty");
    struct Case {
        const char* name;
        Strings arguments;
        int code;
        // Compared in full and in order, so an empty list demands that nothing is printed.
        Strings out;
        // An empty text is found in any stream, so such a case makes no demand on stderr.
        std::string inErr; // a text the error stream holds
    };
    const std::string missing = (work / "missing.pdf").string();
    const fs::path notes = work / "notes.pdf";
    WriteFileBytes(notes, "notes, not a PDF");
    // Its content stream's /Length is too long: found when the sheet is written.
    FixturePdf lengthWrongPdf;
    // Two pages share content stream 4, so both sheets meet the same wrong length, yet the
    // expected output holds the warning once.
    lengthWrongPdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    lengthWrongPdf.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
    for (const int page : {3, 5})
        lengthWrongPdf.Object(
            page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>");
    // The drawing commands take 17 bytes against a stated 400, so reading by /Length would run far
    // past "endstream".
    lengthWrongPdf.Object(4, "<< /Length 400 >>\nstream\n0 0 m 100 100 l S\nendstream");
    const std::string lengthWrong = (work / "length.pdf").string();
    WriteFileBytes(lengthWrong, lengthWrongPdf.Finish("/Root 1 0 R"));
    // Two A4 pages under a page tree of kids and count; table: where the
    // cross-reference table starts.
    const auto twoA4Pdf = [](const std::string& kids, int count, int64_t* table = nullptr) {
        // Objects 3 and 4 are the only pages written; kids and count may claim more, which is how
        // the lost page is made.
        FixturePdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2,
                   "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
        for (const int page : {3, 4})
            pdf.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
        // Has to be read after the last object and before Finish, when the size so far is the
        // offset at which the table will begin.
        if (table) *table = pdf.Size();
        return pdf.Finish("/Root 1 0 R");
    };
    // A third page that the page tree names but the file lacks.
    const std::string lostPage = (work / "lost.pdf").string();
    // Object 9 is named in the tree but not in the file, hence the expected "claims 3 pages, 2
    // found".
    WriteFileBytes(lostPage, twoA4Pdf("3 0 R 4 0 R 9 0 R", 3));
    // All pages there, but startxref points past the table.
    int64_t table = 0;
    // Filled by twoA4Pdf, and needed below to find and shift the number after startxref.
    std::string moved = twoA4Pdf("3 0 R 4 0 R", 2, &table);
    // The search runs from the end because startxref stands in the file's last lines, while the
    // same digits might occur earlier. Nothing but the end marker follows, so a longer number
    // would shift no object.
    moved.replace(moved.rfind(std::to_string(table)), std::to_string(table).size(),
                  std::to_string(table + 7));
    const std::string repaired = (work / "moved.pdf").string();
    WriteFileBytes(repaired, moved);
    // Shared by the intact, repaired and partly unread --formats cases: two pages of 595 by 842
    // points count as one A4 each, 2.00 in all.
    const Strings twoA4 = {"A4: 2 листа, 2.00 A4", "Всего: 2 листа, 2.00 A4"};
    // Files that were not processed are marked "--- path"; a normal run puts the mark on stderr,
    // --formats prints it on stdout among its lines. The two joining cases with a damaged file
    // pass -o because both write the merged file of the same folder and would otherwise get
    // different names.
    const Case cases[] = {
        {"no arguments", {}, 2, {}, "usage"},
        {"only switches", {"-s", "-m", "-E", "x.txt"}, 2, {}, "usage"},
        {"unknown option", {"--colour=black", good.string()}, 2, {}, "--colour=black"},
        {"bad value", {"--color=red", good.string()}, 2, {}, "kompas|black|view|layer|object"},
        {"folder without files", {(work / "empty").string()}, 2, {}, "no files"},
        {"mistyped folder",
         {(work / "nowhere").string()},
         2,
         {},
         (work / "nowhere").string() + ": neither a folder nor a PDF or KOMPAS document"},
        {"every line processed",
         {good.string()},
         0,
         {"Конвертация...", "Сконвертировано файлов: 0"},
         ""},
        {"conversion options",
         {"--color=black", "--clip=off", "--grey=on", "--thin=kompas", "--resolution=300",
          "--save-params", good.string()},
         0,
         {"Конвертация...", "Сконвертировано файлов: 0"},
         ""},
        {"a missing file is marked",
         {missing, good.string(), "-s"},
         3,
         {"Конвертация...", "Разделено листов: " + std::to_string(ListedPages(files[0]))},
         "--- " + missing},
        {"only missing files", {missing}, 3, {}, "--- " + missing},
        // Without splitting, joining or sorting no PDF is opened.
        {"unread without split, merge or sort",
         {notes.string(), good.string()},
         0,
         {"Конвертация...", "Сконвертировано файлов: 0"},
         ""},
        {"nothing to join",
         {"-m", notes.string()},
         1,
         {"Конвертация...", "Пропущен файл " + notes.string() + ": not a PDF file",
          "Нечего объединять: ни один файл не обработан"},
         "--- " + notes.string()},
        {"a file repaired when its sheet is written",
         {"-s", lengthWrong},
         3,
         {"Конвертация...",
          "Предупреждение: " + lengthWrong +
              ": File repaired: stream data that its /Length did not fit was taken up to "
              "\"endstream\"",
          "Разделено листов: 2"},
         "warning: " + lengthWrong + ": File repaired: stream data that its /Length did not fit"},
        {"pages lost and reported",
         {"-m", "-o", lostPage},
         3,
         {"Конвертация...", "Предупреждение: " + lostPage + ": Page tree claims 3 pages, 2 found",
          "Объединено файлов: 1; Листов: 2"},
         "warning: " + lostPage + ": Page tree claims 3 pages, 2 found"},
        {"a file repaired when opened",
         {"-m", "-o", repaired},
         3,
         {"Конвертация...",
          "Предупреждение: " + repaired +
              ": File repaired: its cross-reference data was damaged and has been rebuilt",
          "Объединено файлов: 1; Листов: 2"},
         "warning: " + repaired + ": File repaired"},
        // Formats are read from the page tree alone: the content stream whose
        // /Length is wrong is never read, so nothing needs repair.
        {"formats of a file", {"--formats", lengthWrong}, 0, twoA4, ""},
        {"formats of files not all read",
         {"--formats", (work / "drawing.cdw").string(), notes.string(), missing, lengthWrong},
         3,
         {twoA4[0], twoA4[1], (work / "drawing.cdw").string() + ": needs conversion",
          "--- " + notes.string() + ": not a PDF file", "--- " + missing + ": file not found"},
         ""},
        {"formats of a file repaired when opened",
         {"--formats", repaired},
         3,
         twoA4,
         "warning: " + repaired + ": File repaired"},
        {"formats without files", {"--formats"}, 2, {}, "no files"},
        {"--csv without --formats", {"--csv", good.string()}, 2, {}, "--csv needs --formats"},
        {"KOMPAS documents are left out where KOMPAS cannot run",
         {(work / "drawing.cdw").string(), good.string()},
         3,
         {"Конвертация...", "Сконвертировано файлов: 0"},
         (work / "drawing.cdw").string() + ": KOMPAS documents are converted on Windows only"},
    };
    // Only its extension makes it a KOMPAS document. It is written before the loop, so it belongs
    // to the listing taken before each case.
    WriteFileBytes(work / "drawing.cdw", "drawing");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for every case, since sheets and merged files of earlier cases stay in the
        // folder.
        const Strings before = Files();
        const CliResult result = Run(c.arguments);
        EXPECT_EQ(result.code, c.code) << result.err;
        EXPECT_EQ(Lines(result.out), c.out);
        EXPECT_NE(result.err.find(c.inErr), std::string::npos) << result.err;
        // Cases ending with 0, 1 or 2 must write nothing. Those ending with 3 may have written
        // sheets or a merged file, except with --formats, which only reads. The test for empty
        // arguments comes first because front() needs an element.
        if (c.code != 3 || (!c.arguments.empty() && c.arguments.front() == "--formats")) {
            EXPECT_EQ(Files(), before);
        }
        // Removes the sheets of good.pdf, so that a case that splits it does not leave files
        // behind for the next one.
        for (const auto& entry : fs::directory_iterator(work.Path()))
            if (entry.path().filename().string().rfind("good_p", 0) == 0) fs::remove(entry.path());
    }
    ExpectUnchanged(good, files[0]);
    EXPECT_TRUE(fs::exists(work / "drawing.cdw"));
}

// Compares what --formats prints, as a table and as CSV, with the report of a real joining run on
// the same folder.
TEST_F(CliTest, FormatsAreTheSheetReportOfAJoinedRunAndWriteNothing) {
    const std::vector<CorpusFile> files = CorpusFilesWhere(FewPages);
    ASSERT_GE(files.size(), 2u);
    for (size_t i = 0; i < files.size(); ++i)
        Copy(files[i], "set/" + std::to_string(i + 1) + ".pdf");
    const std::string set = (work / "set").string();
    const Strings before = Files();
    const CliResult table = Run({"--formats", set});
    const CliResult csv = Run({"--formats", "--csv", set});
    // Checked before the joining run, which does write into the folder.
    EXPECT_EQ(Files(), before);
    ASSERT_EQ(table.code, 0) << table.err;
    ASSERT_EQ(csv.code, 0) << csv.err;

    // Run last: its merged file would otherwise lie in the folder that --formats is to read.
    const CliResult run = Run({"-m", set});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<Strings> report = CsvRows(work / "set/set_merged.csv");
    // The table: the run's lines per format, then the total.
    Strings perFormat;
    // The run prints its lines per format to stderr, for example "A4: 2 листа, 2.00 A4"; they are
    // told from other messages by their ending. The size test keeps size() - 3 from wrapping round
    // on short lines.
    for (const std::string& line : Lines(run.err))
        if (line.size() > 3 && line.compare(line.size() - 3, 3, " A4") == 0)
            perFormat.push_back(line);
    Strings lines = Lines(table.out);
    ASSERT_FALSE(lines.empty());
    // The number must equal the report's rows, one per sheet. The text stops at "лист" because the
    // ending of the Russian word changes with the number: лист, листа, листов.
    EXPECT_EQ(lines.back().rfind("Всего: " + std::to_string(report.size()) + " лист", 0), 0u)
        << lines.back();
    // The total is taken off since the lines collected from the run are compared without one.
    lines.pop_back();
    EXPECT_EQ(lines, perFormat);
    // The rows: the report's, without the file they were written to.
    WriteFileBytes(logs / "preflight.csv", csv.out);
    // CsvRows reads from a file, so the printed CSV goes through logs, outside the folder under
    // test.
    const std::vector<Strings> preflight = CsvRows(logs / "preflight.csv");
    ASSERT_EQ(preflight.size(), report.size());
    for (size_t i = 0; i < report.size(); ++i) {
        SCOPED_TRACE(i);
        // Ten columns must be there before they are indexed.
        ASSERT_EQ(report[i].size(), 10u);
        // The first six columns describe the source sheet and must agree. The other four depend on
        // a written file, so --formats leaves the name empty and the numbers at 0.
        EXPECT_EQ(preflight[i], (Strings{report[i][0], report[i][1], report[i][2], report[i][3],
                                         report[i][4], report[i][5], "", "0", "0", "0"}));
    }
}

// The help must begin with the lines that SwitchHelpLines returns, in that order; the console's
// own options are searched for anywhere in the text.
TEST_F(CliTest, HelpShowsTheSwitchesAndTheConsoleOptions) {
    const CliResult result = Run({"--help"});
    EXPECT_EQ(result.code, 0);
    const Strings lines = Lines(result.out);
    const Strings switches = SwitchHelpLines();
    // Without enough lines, the iterator range taken below would reach past the end.
    ASSERT_GE(lines.size(), switches.size());
    EXPECT_EQ(Strings(lines.begin(), lines.begin() + std::ptrdiff_t(switches.size())), switches);
    for (const char* option :
         {"--subfolders", "--color=", "--clip=", "--grey=", "--thin=", "--resolution=",
          "--save-params", "--password-file", "--json", "--orient=drawn|portrait|landscape",
          "--no-page-labels", "--review=none|A3|A4"})
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    // Help wins over other arguments: -s and a file that does not exist change nothing in the
    // output.
    EXPECT_EQ(Run({"-h", "-s", "x.pdf"}).out, result.out);
}

// Compares both streams in full, so --version must print one line and nothing else, wherever it
// stands among the arguments.
TEST_F(CliTest, VersionIsTheProjectVersionOnStdout) {
    // Before any run: the files named beside it are not touched.
    const CliResult result = Run({"-s", "--version", "x.pdf"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, std::string("vellumo-cli ") + kVellumoVersion + "\n");
    EXPECT_EQ(result.err, "");
}

// Runs the same two files first with redirected streams, where stderr must stay empty, and then
// under a terminal, where the bar must appear and be erased.
TEST_F(CliTest, ProgressBarOnlyOnATerminal) {
    const std::vector<CorpusFile> files = CorpusFilesWhere(FewPages);
    ASSERT_GE(files.size(), 2u);
    const fs::path a = Copy(files[0], "a.pdf"), b = Copy(files[1], "b.pdf");
    const CliResult plain = Run({a.string(), b.string()});
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(plain.err, "");

    // script gives the program a terminal for both streams.
    int code = 0;
    // The command is quoted word by word here and once more as a whole below, because script
    // passes it as one text to a shell of its own.
    const std::string command =
        ShellQuote(kCli.string()) + " " + ShellQuote(a.string()) + " " + ShellQuote(b.string());
    // -q drops script's own messages, -e hands on the program's exit code, and /dev/null takes the
    // typescript. Both streams come back mixed in one text.
    const std::string terminal =
        RunCommand("script -qec " + ShellQuote(command) + " /dev/null", &code);
    EXPECT_EQ(code, 0) << terminal;
    // With two files the bar passes 50% after the first and 100% after the second.
    EXPECT_NE(terminal.find("] 50%"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("] 100%"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("Сконвертировано файлов: 0"), std::string::npos) << terminal;
    // Return to the start of the line, then the terminal sequence that clears to its end. It must
    // be the very last output, or a rest of the bar would stay on the screen.
    const std::string erase = "\r\033[K";
    EXPECT_EQ(terminal.substr(terminal.size() - erase.size()), erase); // the bar is gone at the end
}

// Mixes two good files with a protected, a truncated and a false PDF, and checks that the good
// ones are joined, the others named with their cause and no source changed.
TEST_F(CliTest, UnreadableFilesAreMarkedAndTheRunGoesOn) {
    const std::vector<CorpusFile> files = CorpusFilesWhere(FewPages);
    const std::optional<CorpusFile> locked = FirstCorpusFileWhere(Protected);
    ASSERT_GE(files.size(), 2u);
    ASSERT_TRUE(locked);
    const int good = ListedPages(files[0]) + ListedPages(files[1]);
    // Rebuilds the folder from nothing, which also clears the outputs of earlier runs. The leading
    // digits fix the order and put the three bad files between the good ones, so the run has to go
    // on after a failure.
    auto lay = [&] {
        fs::remove_all(work / "job");
        Copy(files[0], "job/1 good.pdf");
        Copy(files[1], "job/5 good.pdf");
        Copy(*locked, "job/2 locked.pdf");
        // The first 400 bytes alone: the file still starts like a PDF, but its end with the
        // cross-reference data is cut off.
        WriteFileBytes(work / "job/3 truncated.pdf", ReadFileBytes(files[0].path).substr(0, 400));
        WriteFileBytes(work / "job/4 notes.pdf", "These are notes, not a PDF.\n");
    };
    const std::string job = (work / "job").string();
    lay();
    const Strings listed = Files();
    // The bytes before the run; comparing them afterwards covers the good and the bad sources
    // alike.
    std::map<std::string, std::string> before;
    for (const std::string& file : listed)
        before[file] = ReadFileBytes(work / file);

    CliResult result = Run({"-s", "-m", "-f", job});
    EXPECT_EQ(result.code, 3) << result.err;
    EXPECT_EQ(PdfPageSizes(work / "job/job_merged.pdf").size(), size_t(good));
    // Each bad file is reported three times: as a mark and as a message with its cause on stderr,
    // and as a skipped file on stdout.
    for (const char* bad : {"2 locked.pdf", "3 truncated.pdf", "4 notes.pdf"}) {
        const std::string path = job + "/" + bad;
        EXPECT_NE(result.err.find("--- " + path + "\n"), std::string::npos) << bad << result.err;
        EXPECT_NE(result.err.find("vellumo-cli: " + path + ": "), std::string::npos) << bad;
        EXPECT_NE(result.out.find("Пропущен файл " + path + ": "), std::string::npos) << bad;
    }
    EXPECT_NE(result.err.find(job + "/2 locked.pdf: wrong or missing password"), std::string::npos);
    EXPECT_NE(result.err.find(job + "/3 truncated.pdf: damaged beyond repair"), std::string::npos);
    EXPECT_NE(result.err.find(job + "/4 notes.pdf: not a PDF file"), std::string::npos);
    EXPECT_EQ(Lines(result.out).back(), "Объединено файлов: 2; Листов: " + std::to_string(good));
    for (const std::string& file : listed)
        EXPECT_EQ(ReadFileBytes(work / file), before[file]) << file;
    // The password never shows.
    EXPECT_EQ(result.err.find(locked->userPassword), std::string::npos);

    // A second run leaves the first run's outputs alone and joins the same sheets.
    result = Run({"-m", "-o", job});
    EXPECT_EQ(result.code, 3) << result.err;
    EXPECT_NE(result.out.find(" файлов, записанных программой\n"), std::string::npos);
    EXPECT_EQ(PdfPageSizes(work / "job/job_merged.pdf").size(), size_t(good));

    // With the password the protected file's pages join too, in folder order.
    lay();
    // The wrong password stands first, so the right one is found only if the program tries the
    // next after a failure.
    result = Run({"-m", "--password", "not it", "--password", locked->userPassword, job});
    // Still 3, because the truncated file and the notes remain unreadable; only the protected file
    // has left the error stream.
    EXPECT_EQ(result.code, 3) << result.err;
    EXPECT_EQ(result.err.find("locked.pdf"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(locked->userPassword), std::string::npos);
    EXPECT_EQ(result.out.find(locked->userPassword), std::string::npos);
    const fs::path merged = work / "job/job_merged.pdf";
    EXPECT_EQ(QpdfPageCount(merged), good + ListedPages(*locked));
    const std::vector<Strings> rows = CsvRows(work / "job/job_merged.csv");
    ASSERT_EQ(rows.size(), size_t(good + ListedPages(*locked)));
    // Rows count from 0, so the index equal to the page count of "1 good.pdf" is the first row
    // after it: with 3 pages there, rows 0 to 2 are its own and row 3 is page 1 of the protected
    // file.
    EXPECT_EQ(rows[size_t(ListedPages(files[0]))][0], job + "/2 locked.pdf");
    EXPECT_EQ(rows[size_t(ListedPages(files[0]))][1], "1");
    // The rendered page of the protected file shows what qpdf decrypts.
    const std::string decrypted = (logs / "decrypted.pdf").string();
    // qpdf's decrypted copy is the reference for the picture. It goes to logs so that it does not
    // join the sources.
    QpdfDecrypt(locked->path, locked->userPassword, decrypted);
    // Pages count from 1 here, hence the + 1. Comparing pictures shows that the content was
    // decrypted; page counts and sizes alone would not.
    EXPECT_LT(
        PixelDifference(RenderPage(merged, ListedPages(files[0]) + 1), RenderPage(decrypted, 1)),
        0.01);
}

// Follows every row of the report to its source page, its merged page and its page in a format
// file, and compares the sizes found there.
TEST_F(CliTest, ReportRowsMatchTheMergedAndFormatFiles) {
    fs::create_directories(work / "set");
    // In millimetres these pages are an upright A4 and a lying A3, 420 by 297.
    WriteFileBytes(work / "set/a.pdf", SizedPdf({{595, 842}, {1191, 842}}));
    // A lying A4 and a square of 283.46 points, which is 100 mm a side and belongs to no standard
    // format.
    WriteFileBytes(work / "set/b.pdf", SizedPdf({{842, 595}, {283.46, 283.46}}));
    const CliResult result = Run({"-m", "-f", (work / "set").string()});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.err.find("A4: 2 листа, 2.00 A4"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("A3: 1 лист, 2.00 A4"), std::string::npos) << result.err;
    const std::vector<Strings> rows = CsvRows(work / "set/set_merged.csv");
    const Sizes merged = PdfPageSizes(work / "set/set_merged.pdf");
    ASSERT_EQ(rows.size(), merged.size());
    // The checks after the loop address rows 0 and 3 by number.
    ASSERT_EQ(rows.size(), 4u);
    std::map<std::string, Sizes> outputs;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i].size(), 10u);
        // Columns 3 and 4 are width and height in millimetres as the page lies, so a lying sheet
        // has the larger number first.
        const double width = std::stod(rows[i][3]), height = std::stod(rows[i][4]);
        // Row i must describe merged page i. With -f the order is by format and not by source: the
        // square, the two A4 sheets, then the A3.
        EXPECT_NEAR(merged[i].first / 72 * 25.4, width, 0.1);
        EXPECT_NEAR(merged[i].second / 72 * 25.4, height, 0.1);
        const Sizes source = PdfPageSizes(rows[i][0]);
        // Page numbers in the report start at 1, and at() makes a number outside the file fail
        // instead of reading past the list.
        const auto sourcePage = source.at(size_t(std::stoi(rows[i][1]) - 1));
        EXPECT_NEAR(sourcePage.first / 72 * 25.4, width, 0.1);
        // Reads each format file once and keeps its sizes; the map is also used for the page total
        // at the end.
        if (!outputs.count(rows[i][6])) outputs[rows[i][6]] = PdfPageSizes(rows[i][6]);
        const auto outputPage = outputs[rows[i][6]].at(size_t(std::stoi(rows[i][7]) - 1));
        EXPECT_NEAR(outputPage.second / 72 * 25.4, height, 0.1);
        // Sheet area in A4 units: the square gives 100 * 100 / (210 * 297) = 0.16, an A4 gives
        // 1.00 and the A3 2.00.
        EXPECT_EQ(rows[i][5], i == 3 ? "2.00" : (i == 0 ? "0.16" : "1.00")) << rows[i][2];
    }
    // A size without a format name is written as its sides in millimetres, four digits each, and
    // the same text ends the file name.
    EXPECT_EQ(rows[0][2], "0100x0100");
    EXPECT_EQ(rows[0][6], (work / "set/set_merged_0100x0100.pdf").string());
    EXPECT_EQ(rows[3][2], "A3");
    // The files named in the rows must hold as many pages as there are rows.
    size_t outputPages = 0;
    for (const auto& [file, sizes] : outputs)
        outputPages += sizes.size();
    EXPECT_EQ(outputPages, rows.size());
}

// Checks that the numbers in a folder's file names are ordered by value, and that files listed one
// by one are left in the order given.
TEST_F(CliTest, FolderFilesJoinInFileManagerOrder) {
    fs::create_directories(work / "Лист");
    Sizes expected;
    // Written from 12 down to 1, so the order of creation cannot give the right result by chance.
    // The width 200 + n identifies the file in the merged PDF; a plain text order would put "Лист
    // 10" before "Лист 2".
    for (int n = 12; n >= 1; --n)
        WriteFileBytes(work / ("Лист/Лист " + std::to_string(n) + ".pdf"),
                       SizedPdf({{200.0 + n, 300}}));
    for (int n = 1; n <= 12; ++n)
        expected.push_back({200.0 + n, 300});
    const CliResult result = Run({"-m", (work / "Лист").string()});
    EXPECT_EQ(result.code, 0) << result.err;
    const Sizes merged = PdfPageSizes(work / "Лист/Лист_merged.pdf");
    ASSERT_EQ(merged.size(), expected.size());
    for (size_t i = 0; i < merged.size(); ++i)
        EXPECT_NEAR(merged[i].first, expected[i].first, 0.01) << i;

    // Files named one by one keep their order, and "--" ends the switches.
    const fs::path dashed = work / "-m.pdf";
    WriteFileBytes(dashed, SizedPdf({{300, 300}}));
    cwd = work.Path();
    // After "--" the name -m.pdf is a file and not the switch -m, so the run joins nothing, and no
    // file named after the work folder may appear.
    const CliResult files = Run({"-o", "--", "-m.pdf"});
    EXPECT_EQ(files.code, 0) << files.err;
    EXPECT_FALSE(fs::exists(work / (work.Path().filename().string() + "_merged.pdf")));
    // 10 before 2, against the order a folder would give: the widths must come out as 210 and 202.
    EXPECT_EQ(Run({"-m", "-o", "Лист/Лист 10.pdf", "Лист/Лист 2.pdf"}).code, 0);
    const Sizes given = PdfPageSizes(work / "Лист/Лист_merged.pdf");
    ASSERT_EQ(given.size(), 2u);
    EXPECT_NEAR(given[0].first, 210, 0.01);
    EXPECT_NEAR(given[1].first, 202, 0.01);
}

// A long but permitted file name must not stop the split. Linux file systems commonly allow 255
// bytes for a name, so the sheet's 250 leave little room for anything longer on the way.
TEST_F(CliTest, LongNamesAreWritten) {
    const std::string stem(243, 'n'); // its sheet files' names take 250 bytes
    const fs::path source = work / (stem + ".pdf");
    WriteFileBytes(source, SizedPdf({{595, 842}, {842, 595}}));
    const CliResult result = Run({"-s", source.string()});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(PdfPageSizes(work / (stem + "_p2.pdf")).size(), 1u);
    // Ties the length to its parts: 243 and the 7 of "_p2.pdf". A change in the naming pattern
    // would show here.
    EXPECT_EQ((stem + "_p2.pdf").size(), 250u);
}

// Writes to a small file system of its own: full, or read-only.
TEST_F(CliTest, FailedWritesNameTheFileAndTheCauseAndLeaveNothingHalfWritten) {
    // The mount point lies in work, so the small disk is reached by ordinary paths.
    const fs::path mount = work / "disk";
    fs::create_directories(mount);
    int code = 0;
    RunCommand("mount -t tmpfs -o size=96k tmpfs " + ShellQuote(mount.string()) + " 2>&1", &code);
    // Stops before unmount is set up, so nothing is unmounted that was not mounted.
    ASSERT_EQ(code, 0) << "this test needs to mount a tmpfs (run as root)";
    // Its destructor runs on every way out of the test, also after a failed ASSERT, and before the
    // fixture's work folder goes, which could not be removed while a disk is mounted in it.
    struct Unmount {
        fs::path at;
        ~Unmount() { RunCommand("umount " + ShellQuote(at.string()) + " 2>&1"); }
    } unmount{mount};

    // Forty pages make the source large enough to matter on a disk of 96 KiB and give the sheet
    // names two digits.
    Sizes pages(40, {595, 842});
    const std::string one = SizedPdf(pages);
    WriteFileBytes(mount / "a.pdf", one);
    WriteFileBytes(mount / "b.pdf", one);
    // Fill the disk up to a little more than one page file.
    RunCommand("dd if=/dev/zero of=" + ShellQuote((mount / "filler").string()) +
               " bs=1k count=1000 2>/dev/null");
    // dd was asked for 1000 KiB, more than the disk holds, so it ended when the disk was full. The
    // filler's length depends on what was left, and it is therefore shortened relative to its own
    // size.
    fs::resize_file(mount / "filler", fs::file_size(mount / "filler") - 2048);

    const std::string mergedFile = (mount / "disk_merged.pdf").string();
    CliResult result = Run({"-m", (mount / "a.pdf").string(), (mount / "b.pdf").string()});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("vellumo-cli: " + mergedFile + ": no space left on device"),
              std::string::npos)
        << result.err;
    // The closing line of a successful merge must be absent.
    EXPECT_EQ(result.out.find("Объединено файлов"), std::string::npos) << result.out;
    Strings left;
    for (const auto& entry : fs::directory_iterator(mount))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Neither a merged PDF, whole or partial, nor its report nor a temporary file may remain
    // beside the three files laid here.
    EXPECT_EQ(left, (Strings{"a.pdf", "b.pdf", "filler"}));

    // Read-only: the same, with its cause.
    fs::remove(mount / "filler");
    // The filler had to go first, since nothing can be deleted after this, and so that the cause
    // is the read-only disk and not lack of space.
    RunCommand("mount -o remount,ro " + ShellQuote(mount.string()), &code);
    ASSERT_EQ(code, 0);
    result = Run({"-s", "-m", (mount / "a.pdf").string()});
    // Its one file left out, the run has nothing to join.
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(Lines(result.out).back(), "Нечего объединять: ни один файл не обработан");
    // The message names both the source and the first sheet that could not be written, a_p01.pdf,
    // padded because the source has 40 pages.
    EXPECT_NE(result.err.find("vellumo-cli: " + (mount / "a.pdf").string() + ": cannot write " +
                              (mount / "a_p01.pdf").string() + ": read-only file system"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFileBytes(mount / "a.pdf"), one);
}
