// vqpdf from the shell: what each command prints and writes, its exit codes
// and its error texts. Written files are judged by the peers (pdfinfo for
// the pages, qpdf for structure and encryption, mutool for the outline).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "CorpusFilters.h"
#include "FixturePdf.h"
#include "Limits.h"
#include "PeerTools.h"
#include "TestSupport.h"
#include "VellumoVersion.h"

namespace {

namespace fs = std::filesystem;

// What one run of the tool leaves to check. The tests compare exitCode, out and err apart, since
// results belong on stdout and errors or warnings on stderr.
struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the tool through the shell and waits for it. Each argument is quoted by itself, so an empty
// password, a path with spaces or a range like "1,,2" reaches the tool as exactly one argument.
ToolRun Vqpdf(const std::vector<std::string>& arguments) {
    TempDir dir;
    std::string command = ShellQuote(VELLUMO_VQPDF);
    for (const std::string& argument : arguments)
        command += " " + ShellQuote(argument);
    // Value-initialised, so exitCode starts at 0 before RunCommand fills it through the pointer.
    ToolRun run{};
    // stderr goes to a file of its own to keep it out of the captured stdout. The shell creates
    // that file even when the tool prints nothing there, so a quiet run reads back as an empty
    // err. The directory is local to this call, and the file has to be read before the function
    // returns.
    run.out = RunCommand(command + " 2>" + ShellQuote((dir / "stderr").string()), &run.exitCode);
    run.err = ReadFileBytes(dir / "stderr");
    return run;
}

// Three pages told apart by their boxes: an A4 page with its own box, a
// letter page that inherits its box and /Rotate 90 from the root, and a
// cropped page turned by -90.
std::string ThreePages() {
    FixturePdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // /MediaBox and /Rotate stand on the root so that a page naming neither inherits both. Pages
    // that should look different have to override them.
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] "
                  "/Rotate 90 >>");
    // /Rotate 0 is needed here: without it the page would inherit the root's 90.
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Rotate 0 >>");
    // No box and no rotation of its own, so this page is 612 x 792 turned by 90, purely by
    // inheritance.
    pdf.Object(4, "<< /Type /Page /Parent 2 0 R >>");
    // The crop box, not the inherited media box, gives the visible size: 400 - 100 = 300 wide and
    // 300 - 100 = 200 high.
    pdf.Object(5, "<< /Type /Page /Parent 2 0 R /CropBox [100 100 400 300] /Rotate -90 >>");
    return pdf.Finish("/Root 1 0 R");
}

// The fixture's pages as pdfinfo shows them.
const std::string kPage1 = "595 x 842 pts, rot 0";
// Width and height are those before turning, so a page rotated by 90 still reads 612 x 792 here.
// The tool's own info output swaps them instead.
const std::string kPage2 = "612 x 792 pts, rot 90";
// The crop box of the third page. Its /Rotate of -90 appears as the equal turn within 0 to 359,
// -90 + 360 = 270.
const std::string kPage3 = "300 x 200 pts, rot 270";

// Default stream formatting adds no trailing zeros, so a width of 595 prints as "595" and can be
// compared with the constants above as plain text.
std::string Text(const PeerPage& page) {
    std::ostringstream text;
    text << page.width << " x " << page.height << " pts, rot " << page.rotation;
    return text.str();
}

// One text per page in file order, so comparing two of these lists checks page count, order, size
// and rotation at once, and a mismatch prints readably.
std::vector<std::string> PeerPageTexts(const fs::path& file, const std::string& password = {}) {
    std::vector<std::string> texts;
    for (const PeerPage& page : PdfinfoPages(file, password))
        texts.push_back(Text(page));
    return texts;
}

// Files every peer reads without complaint and without a password.
bool Readable(const CorpusFile& file) {
    // A wrong page count is left out because the tool answers it with a warning and exit code 3,
    // while the tests using this filter expect exit code 0 or silent output.
    return Plain(file) && !file.Has("page-count-wrong");
}

// A corpus file of several pages whose user password must be given, with
// one of the levels the tool writes (not the Latin-1 one, whose text is not
// its bytes).
CorpusFile PasswordFile() {
    // At least two pages are needed because a test removes page 1 and something must be left to
    // write. atoi gives 0 for text that is no number, so such an entry is passed over too. An
    // entry of "?" is never handed to the tool as a password.
    const std::optional<CorpusFile> found = FirstCorpusFileWhere([](const CorpusFile& file) {
        return Supported(file) && file.peerCheck == "ok" && !file.userPassword.empty() &&
               file.userPassword != "?" && file.notes.find("Latin-1") == std::string::npos &&
               std::atoi(file.pages.c_str()) >= 2;
    });
    // ADD_FAILURE rather than an ASSERT, which cannot be used in a function that returns a value.
    // The test is marked failed but runs on with an empty CorpusFile.
    if (!found) ADD_FAILURE() << "the corpus has no file with a user password";
    return found.value_or(CorpusFile{});
}

// A corpus file that opens without a password but has an owner password.
CorpusFile OwnerOnlyFile() {
    // The empty user password lets the callers open the file, and check the result, without
    // passing any password.
    const std::optional<CorpusFile> found = FirstCorpusFileWhere([](const CorpusFile& file) {
        return Supported(file) && file.Has("empty-user-password") && file.peerCheck == "ok";
    });
    // As in PasswordFile, this records the failure and goes on with an empty entry.
    if (!found) ADD_FAILURE() << "the corpus has no file with only an owner password";
    return found.value_or(CorpusFile{});
}

// qpdf's "R = n" line for the file.
std::string Revision(const fs::path& file, const std::string& password) {
    // Cuts from "R = " up to the end of that line, so "R = 3" followed by further lines gives "R =
    // 3". If no newline follows, the huge length makes substr stop at the end of the text.
    const std::string shown = QpdfEncryptionText(file, password);
    const size_t at = shown.find("R = ");
    // A file without such a line gets a fixed text, so a result that lost its encryption differs
    // from a protected source instead of both looking empty.
    return at == std::string::npos ? "not encrypted" : shown.substr(at, shown.find('\n', at) - at);
}

// One line of mutool's outline listing: depth, title and target page.
struct OutlineEntry {
    // 1 for a top-level entry, counted from the tabs in front of the title.
    int depth;
    // Keeps the quotes mutool prints around it, so expected titles have to be written with quotes
    // as well.
    std::string title;
    int page;
    // Lets whole outlines be compared as vectors, with all three fields having to match.
    bool operator==(const OutlineEntry&) const = default;
};

// Found by GoogleTest when a comparison fails, so the entries are printed as text rather than as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const OutlineEntry& entry) {
    return out << entry.depth << " " << entry.title << " #" << entry.page;
}

// Turns mutool's listing into entries in the order shown. For a line of "|", a tab, "Intro" in
// quotes, a tab and "#page=3&zoom=0", the quote is at index 2, so the depth is 2 - 1 = 1 and the
// page is 3.
std::vector<OutlineEntry> Outline(const fs::path& file) {
    std::istringstream lines(MutoolShow(file, "outline"));
    std::vector<OutlineEntry> entries;
    for (std::string line; std::getline(lines, line);) {
        // A mark (+, - or |), one tab per level, the quoted title, a tab and
        // "#page=N&...".
        const size_t quote = line.find('"');
        // Searched from the end, so a title that happens to hold the same text does not cut the
        // entry short.
        const size_t target = line.rfind("\t#page=");
        // Entries that lead to no page, such as web links, have no such target and are skipped.
        // Source and result are both read this way, so they stay comparable.
        if (quote == std::string::npos || target == std::string::npos) continue;
        // One mark and then the tabs stand before the quote, hence the minus 1. The 7 steps over
        // the tab and "#page=", and atoi stops at the "&" after the number.
        entries.push_back({static_cast<int>(quote) - 1, line.substr(quote, target - quote),
                           std::atoi(line.c_str() + target + 7)});
    }
    return entries;
}

// GoogleTest makes a new object for each test, so every test starts with a fresh three-page source
// and no output file. Tests may overwrite the source with a fixture of their own.
class VqpdfTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFileBytes(source, ThreePages()); }

    // Must stay declared before the two paths: members are initialised in this order and both
    // paths are built from it.
    TempDir dir;
    const fs::path source = dir / "three.pdf";
    // Only a path. Nothing creates the file before the tool does, which is what lets tests check
    // that a failed command wrote nothing.
    const fs::path output = dir / "out.pdf";
};

} // namespace

TEST_F(VqpdfTest, InfoShowsCountVersionEncryptionAndEachPage) {
    const ToolRun run = Vqpdf({"info", source.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Sizes are in millimetres after turning, points / 72 * 25.4. Page 2 is 612 x 792 points, or
    // 215.9 x 279.4 mm, and its sides swap at 90 degrees. Page 3 swaps 300 x 200 points to 70.6 x
    // 105.8 mm. The rotation is printed as the file has it, so -90 stays -90.
    EXPECT_EQ(run.out, "pages: 3\n"
                       "version: 1.4\n"
                       "encrypted: no\n"
                       "page 1: 209.9 x 297.0 mm, rotate 0\n"
                       "page 2: 279.4 x 215.9 mm, rotate 90\n"
                       "page 3: 70.6 x 105.8 mm, rotate -90\n");
    // Shows that an independent reader sees the same pages in the fixture, which backs the
    // constants the other tests rely on.
    EXPECT_EQ(PeerPageTexts(source), (std::vector<std::string>{kPage1, kPage2, kPage3}));
}

TEST_F(VqpdfTest, InfoCountsOnlyThePagesTheTreeHolds) {
    // A /Count that claims two billion pages over one.
    FixturePdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The claimed count still fits a signed 32-bit integer, so it is a valid number that merely
    // disagrees with the single entry in /Kids.
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 2000000000 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    WriteFileBytes(source, pdf.Finish("/Root 1 0 R"));
    const ToolRun run = Vqpdf({"info", source.string()});
    // Exit code 3 means the command did its work but had something to warn about. The page list
    // still comes out on stdout.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.err, "vqpdf: warning: Page tree claims 2000000000 pages, 1 found\n");
    EXPECT_EQ(run.out, "pages: 1\n"
                       "version: 1.4\n"
                       "encrypted: no\n"
                       "page 1: 209.9 x 297.0 mm, rotate 0\n");
}

TEST_F(VqpdfTest, InfoReadsPageTreesUpToTheDepthBoundAndRefusesDeeperOnes) {
    // A chain of /Pages nodes, each the only kid of the one above, over one
    // page: freeing such a chain once recursed and overflowed the stack.
    for (const size_t depth : {vqLimits::kMaxPageTreeDepth, vqLimits::kMaxPageTreeDepth + 1}) {
        // The loop runs once exactly at the bound and once one past it, so the trace tells which
        // of the two failed.
        SCOPED_TRACE(depth);
        FixturePdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        // Object 1 is the catalog and the nodes take 2 to depth + 1, so the page comes next. For a
        // depth of 3 the nodes are 2, 3 and 4 and the page is 5.
        const int page = static_cast<int>(depth) + 2;
        for (int node = 2; node < page; ++node)
            pdf.Object(node,
                       "<< /Type /Pages /Kids [" + std::to_string(node + 1) + " 0 R] /Count 1 >>");
        // The page carries its own box, so nothing has to be inherited through the long chain.
        pdf.Object(page, "<< /Type /Page /MediaBox [0 0 595 842] >>");
        WriteFileBytes(source, pdf.Finish("/Root 1 0 R"));
        const ToolRun run = Vqpdf({"info", source.string()});
        if (depth <= vqLimits::kMaxPageTreeDepth) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            // Only the first line matters here: the one page at the bottom of the chain was
            // reached.
            EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "pages: 1");
        } else {
            EXPECT_EQ(run.exitCode, 1);
            // The message names the first node past the bound.
            EXPECT_EQ(run.err, "vqpdf: " + source.string() + ": Page tree deeper than " +
                                   std::to_string(vqLimits::kMaxPageTreeDepth) +
                                   " levels (object " + std::to_string(depth + 1) + ")\n");
        }
    }
}

// Holds the tool's sizes and rotations against pdfinfo on real files, where the other info tests
// use exact texts for small fixtures.
TEST(VqpdfCorpus, InfoAgreesWithPdfinfoOnPageSizesAndRotations) {
    int checked = 0;
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             // Picks files where size or rotation is easy to get wrong: pages of different sizes,
             // crop boxes, inherited and negative rotations.
             const bool pageFeatures = file.Has("mixed-sizes") || file.Has("cropbox-differs") ||
                                       file.Has("inherited-rotate") || file.Has("rotate-negative");
             return Readable(file) && pageFeatures && !file.Has("many-pages");
         })) {
        SCOPED_TRACE(file.file);
        const ToolRun run = Vqpdf({"info", file.path.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<PeerPage> peer = PdfinfoPages(file.path);
        EXPECT_NE(run.out.find("pages: " + std::to_string(peer.size()) + "\n"), std::string::npos);
        std::istringstream lines(run.out);
        std::string line;
        // Skips the three lines before the pages: count, version and encryption.
        for (int skip = 0; skip < 3; ++skip)
            std::getline(lines, line);
        for (size_t page = 0; page < peer.size() && std::getline(lines, line); ++page) {
            SCOPED_TRACE(line);
            double width = 0, height = 0;
            int rotation = 0;
            // "%*d" reads the page number without storing or counting it, so a complete line gives
            // 3 conversions, not 4.
            ASSERT_EQ(std::sscanf(line.c_str(), "page %*d: %lf x %lf mm, rotate %d", &width,
                                  &height, &rotation),
                      3);
            // The tool prints the rotation as written while the peer gives 0 to 359. The remainder
            // of a negative number stays negative in C++, so -90 needs the added 360 to become
            // 270, and 450 becomes 90.
            EXPECT_EQ((rotation % 360 + 360) % 360, peer[page].rotation);
            // At 90 and 270 the sides swap in the tool's output but not in the peer's, so the
            // peer's are swapped before comparing.
            const bool turned = peer[page].rotation % 180 == 90;
            // 72 points per inch divided by 25.4 mm per inch.
            const double kPointsPerMM = 2.83464;
            // The tool prints one decimal, which alone can be off by 0.05 mm, so the values are
            // compared within 0.1 rather than for equality.
            EXPECT_NEAR(width, (turned ? peer[page].height : peer[page].width) / kPointsPerMM, 0.1);
            EXPECT_NEAR(height, (turned ? peer[page].width : peer[page].height) / kPointsPerMM,
                        0.1);
        }
        ++checked;
    }
    // Keeps the test from passing with nothing or almost nothing checked if the corpus or its tags
    // change.
    EXPECT_GE(checked, 4);
}

TEST_F(VqpdfTest, InfoShowsAPdf20Header) {
    FixturePdf pdf("%PDF-2.0\n");
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // 450 degrees is one full turn plus 90, so the sides swap and 842 x 595 points show as 209.9 x
    // 297.0 mm, while the rotation is still printed as 450.
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Rotate 450 >>");
    WriteFileBytes(source, pdf.Finish("/Root 1 0 R"));
    const ToolRun run = Vqpdf({"info", source.string()});
    EXPECT_EQ(run.out, "pages: 1\n"
                       "version: 2.0\n"
                       "encrypted: no\n"
                       "page 1: 209.9 x 297.0 mm, rotate 450\n");
}

TEST_F(VqpdfTest, PasswordOpensAnEncryptedFile) {
    const CorpusFile file = PasswordFile();
    SCOPED_TRACE(file.file);
    const ToolRun run = Vqpdf({"info", file.path.string(), "--password", file.userPassword});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // rfind with position 0 can only match at the very start, so this asks whether the output
    // begins with the count.
    EXPECT_EQ(run.out.rfind("pages: " + file.pages + "\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("encrypted: yes\n"), std::string::npos) << run.out;

    // An empty password given on the command line is refused just like a wrong one, with the same
    // message and nothing on stdout.
    for (const std::string& wrong : {std::string(), std::string("wrong password")}) {
        const ToolRun refused = Vqpdf({"info", file.path.string(), "--password", wrong});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err, "vqpdf: " + file.path.string() +
                                   ": Encrypted PDF: Password required for loading\n");
        EXPECT_EQ(refused.out, "");
    }

    // Extracted pages are written without encryption.
    const ToolRun extract = Vqpdf(
        {"extract", file.path.string(), "1", output.string(), "--password", file.userPassword});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    // qpdf gets no password here, so exit code 0 also shows that the result opens without one.
    EXPECT_EQ(CheckWithQpdf(output).exitCode, 0);
    EXPECT_EQ(QpdfPageCount(output), 1);
}

TEST_F(VqpdfTest, WritesKeepTheProtectionOfAnEncryptedSource) {
    const CorpusFile locked = PasswordFile();
    const CorpusFile ownerOnly = OwnerOnlyFile();
    const std::string in = locked.path.string(), out = output.string();
    const struct {
        std::vector<std::string> arguments;
        // A reference into the two locals above, which outlive the table.
        const CorpusFile& source; // whose protection the result has
    } cases[] = {
        {{"rewrite", in, out, "--password", locked.userPassword}, locked},
        {{"remove", in, "1", out, "--password", locked.userPassword}, locked},
        {{"join", out, source.string(), ownerOnly.path.string()}, ownerOnly},
    };
    // The cases share one output path, each replacing the file before it. In the join the
    // protected file stands last, because the last input is the base whose protection the result
    // takes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.source.file);
        const ToolRun run = Vqpdf(c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string password = c.source.userPassword;
        // qpdf exits with 2 for errors and 3 for mere warnings, so a corpus file that draws
        // warnings does not fail the test.
        EXPECT_NE(CheckWithQpdf(output, password).exitCode, 2);
        // The same revision in source and result shows that the encryption was neither dropped nor
        // changed to another level.
        EXPECT_EQ(Revision(output, password), Revision(c.source.path, password));
        // With an empty user password anyone can open the result, so a refusal can be expected
        // only when there is one.
        if (!password.empty()) {
            EXPECT_EQ(CheckWithQpdf(output).exitCode, 2);
            EXPECT_EQ(CheckWithQpdf(output, "wrong").exitCode, 2);
        }
    }
}

TEST_F(VqpdfTest, RewriteKeepsThePages) {
    const ToolRun run = Vqpdf({"rewrite", source.string(), output.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Joined so that one check demands silence on both streams.
    EXPECT_EQ(run.out + run.err, "");
    const QpdfCheck check = CheckWithQpdf(output);
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(PeerPageTexts(output), (std::vector<std::string>{kPage1, kPage2, kPage3}));
}

TEST_F(VqpdfTest, RewriteEncryptsWithTheLevelAndPasswords) {
    const struct {
        const char* level;
        const char* revision;
        const char* method; // nullptr: qpdf names none
    } cases[] = {
        {"rc4-40", "R = 2", nullptr},
        {"rc4-128", "R = 3", nullptr},
        {"aes-128", "R = 4", "file encryption method: AESv2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // User and owner passwords differ so that the checks below can tell which of the two
        // opened the file.
        const ToolRun run = Vqpdf({"rewrite", source.string(), output.string(), "--encrypt",
                                   c.level, "--user", "uu", "--owner", "oo"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string shown = QpdfEncryptionText(output, "uu");
        EXPECT_NE(shown.find(c.revision), std::string::npos) << shown;
        if (c.method) {
            EXPECT_NE(shown.find(c.method), std::string::npos) << shown;
        }
        EXPECT_NE(shown.find("Supplied password is user password"), std::string::npos) << shown;
        // qpdf lists the permissions one by one as allowed or not allowed, so the absence of this
        // text means nothing was restricted.
        EXPECT_EQ(shown.find("not allowed"), std::string::npos) << shown;
        // The owner password must be recognised as such and not merely open the file.
        EXPECT_NE(CheckWithQpdf(output, "oo").output.find("owner password"), std::string::npos);
        EXPECT_EQ(CheckWithQpdf(output, "wrong").exitCode, 2);
        EXPECT_EQ(PeerPageTexts(output, "uu"), (std::vector<std::string>{kPage1, kPage2, kPage3}));
    }
}

TEST_F(VqpdfTest, ExtractWritesTheNamedPagesInOrder) {
    // Kept to show at the end that extracting leaves the source byte for byte as it was.
    const std::string before = ReadFileBytes(source);
    const ToolRun run = Vqpdf({"extract", source.string(), "3,1-2", output.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(CheckWithQpdf(output).exitCode, 0);
    // The order of the range decides the order of the pages: "3,1-2" gives 3, 1, 2, not the sorted
    // 1, 2, 3.
    EXPECT_EQ(PeerPageTexts(output), (std::vector<std::string>{kPage3, kPage1, kPage2}));
    EXPECT_EQ(ReadFileBytes(source), before);
}

TEST_F(VqpdfTest, RemoveLeavesTheOtherPages) {
    // "-2" is a page range (pages 1 and 2), not an option.
    const ToolRun run = Vqpdf({"remove", source.string(), "-2", output.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(CheckWithQpdf(output).exitCode, 0);
    EXPECT_EQ(PeerPageTexts(output), (std::vector<std::string>{kPage3}));
}

TEST_F(VqpdfTest, JoinPutsTheInputsInOrder) {
    // The last such file of the manifest.
    const std::vector<CorpusFile> candidates = CorpusFilesWhere([](const CorpusFile& file) {
        return Readable(file) && file.Has("mixed-sizes") && !file.Has("many-pages");
    });
    ASSERT_FALSE(candidates.empty());
    // Points into candidates, which must stay alive and unchanged while it is used.
    const CorpusFile* other = &candidates.back();
    SCOPED_TRACE(other->file);

    const ToolRun run =
        Vqpdf({"join", output.string(), source.string(), other->path.string(), source.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_NE(CheckWithQpdf(output).exitCode, 2);
    // The source goes in twice, before and after the other file, so the result is its three pages,
    // the other file's pages and the three again. This covers one file serving both as the base
    // and as an inserted input.
    std::vector<std::string> expected = {kPage1, kPage2, kPage3};
    const auto middle = PeerPageTexts(other->path);
    expected.insert(expected.end(), middle.begin(), middle.end());
    expected.insert(expected.end(), {kPage1, kPage2, kPage3});
    EXPECT_EQ(PeerPageTexts(output), expected);
}

TEST_F(VqpdfTest, JoinWithBookmarksGivesEachInputAnEntryOverItsOutline) {
    // The smallest plain corpus file with an outline.
    const std::vector<CorpusFile> candidates = CorpusFilesWhere(
        [](const CorpusFile& file) { return Readable(file) && file.Has("outlines"); });
    const auto outlined = std::min_element(candidates.begin(), candidates.end(),
                                           [](const CorpusFile& a, const CorpusFile& b) {
                                               // Pages are kept as text and compared as numbers,
                                               // since "10" would sort before "9" otherwise.
                                               return std::stoi(a.pages) < std::stoi(b.pages);
                                           });
    // With no candidates min_element returns the end, which must not be dereferenced, so the test
    // stops here.
    ASSERT_NE(outlined, candidates.end());
    SCOPED_TRACE(outlined->file);
    const std::vector<OutlineEntry> own = Outline(outlined->path);
    // An empty outline would leave only the two new entries to compare and prove nothing about the
    // moved ones.
    ASSERT_FALSE(own.empty());

    const ToolRun run =
        Vqpdf({"join", output.string(), source.string(), outlined->path.string(), "--bookmarks"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(CheckWithQpdf(output).exitCode, 2);
    // Each input's entry shows its first page; the file's own entries sit one
    // level lower and still show their pages, now after the three before.
    std::vector<OutlineEntry> expected = {{1, "\"three.pdf\"", 1},
                                          {1, "\"" + outlined->file + "\"", 4}};
    // An entry of depth 1 on page 2 is expected at depth 2 on page 5. The first input has no
    // outline, so it adds only its own entry.
    for (const OutlineEntry& entry : own)
        expected.push_back({entry.depth + 1, entry.title, entry.page + 3});
    EXPECT_EQ(Outline(output), expected);
}

TEST_F(VqpdfTest, JoinTriesEachPasswordForEveryInput) {
    const CorpusFile locked = PasswordFile();
    SCOPED_TRACE(locked.file);
    const std::string a = source.string(), l = locked.path.string(), out = output.string();
    // Three pages of the plain fixture plus those of the protected file, the same in either order.
    const int pages = 3 + std::atoi(locked.pages.c_str());
    // The protected input as the base (the last) and as an inserted one.
    for (const auto& inputs : {std::vector<std::string>{a, l}, std::vector<std::string>{l, a}}) {
        std::vector<std::string> arguments = {"join", out};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        // The wrong password comes first, so the join succeeds only if the tool goes on to the
        // next one after a refusal.
        arguments.insert(arguments.end(),
                         {"--password", "wrong", "--password", locked.userPassword});
        const ToolRun run = Vqpdf(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // A join on a protected base keeps the base's protection.
        const std::string password = inputs.back() == l ? locked.userPassword : "";
        EXPECT_NE(CheckWithQpdf(output, password).exitCode, 2);
        EXPECT_EQ(QpdfPageCount(output, password), pages);
        // Removed so that the check after the refused join cannot find the file from this one.
        fs::remove(output);

        // Without the right one, the join fails on that file and writes nothing.
        arguments.resize(arguments.size() - 2);
        // The resize dropped the last option and its value, so only the wrong password is left.
        const ToolRun refused = Vqpdf(arguments);
        EXPECT_EQ(refused.exitCode, 1);
        // The message names the protected file wherever it stands among the inputs.
        EXPECT_EQ(refused.err, "vqpdf: " + l + ": Encrypted PDF: Password required for loading\n");
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST_F(VqpdfTest, VersionAndHelpGoToStdoutWithExit0) {
    const ToolRun version = Vqpdf({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("vqpdf ") + kVellumoVersion + "\n");
    for (const char* help : {"--help", "-h"}) {
        const ToolRun run = Vqpdf({help});
        EXPECT_EQ(run.exitCode, 0);
        // Only the start of the usage is fixed, so the rest of the help can change without
        // breaking this test.
        EXPECT_EQ(run.out.rfind("usage: vqpdf info FILE", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(VqpdfTest, FailuresExitWith1AndNameTheFileTheyAreAbout) {
    const std::string a = source.string(), out = output.string(),
                      missing = (dir / "missing.pdf").string(), text = (dir / "text.pdf").string();
    // A file that exists but is no PDF. It is used in the second loop, where only the named file
    // is checked and not the wording.
    WriteFileBytes(text, "This is no PDF file at all.\n");
    const struct {
        std::vector<std::string> arguments;
        std::string file;
        std::string message;
    } cases[] = {
        {{"info", missing}, missing, "File Not Found"},
        {{"extract", a, "1-6", out}, a, "Invalid page range (1-6)"},
        {{"extract", a, "5-3", out}, a, "Invalid page range (5-3)"},
        {{"extract", a, "0", out}, a, "Invalid page number (0)"},
        {{"remove", a, "1,a", out}, a, "Invalid page range (1,a)"},
        {{"remove", a, "1,,2", out}, a, "Invalid page range (1,,2)"},
        {{"rewrite", a, a}, a, "Could not create file (Device or resource busy)"},
        {{"rewrite", a, dir.Path().string()},
         dir.Path().string(),
         "Could not create file (Is a directory)"},
        // A join reads the last input first, then the others from the last
        // to the first; whichever fails is named.
        {{"join", out, a, missing}, missing, "File Not Found"},
        {{"join", out, missing, a}, missing, "File Not Found"},
        {{"join", out, a, missing, a}, missing, "File Not Found"},
        {{"join", out, a, missing, a, "--bookmarks"}, missing, "File Not Found"},
        {{"join", out, missing, a, "--bookmarks"}, missing, "File Not Found"},
        {{"join", a, a}, a, "Could not create file (Device or resource busy)"},
    };
    // Two of the cases name the source as the output as well. Comparing its bytes after each case
    // shows that the refusal came before anything was overwritten.
    const std::string before = ReadFileBytes(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.message);
        const ToolRun run = Vqpdf(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "vqpdf: " + c.file + ": " + c.message + "\n");
        EXPECT_EQ(run.out, "");
        // No case here may succeed, so the file must be absent after each of them, with no
        // clean-up in between.
        EXPECT_FALSE(fs::exists(output));
        EXPECT_EQ(ReadFileBytes(source), before);
    }
    // A file that is no PDF, wherever it stands in a join.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"info", text},
                                                                       {"join", out, text, a},
                                                                       {"join", out, a, text, a},
                                                                       {"join", out, a, text}}) {
        const ToolRun run = Vqpdf(arguments);
        EXPECT_EQ(run.exitCode, 1);
        // Checks just the prefix with the path, so the reason given for the bad file may differ
        // between info and join.
        EXPECT_EQ(run.err.rfind("vqpdf: " + text + ": ", 0), 0u) << run.err;
    }
}

TEST_F(VqpdfTest, MalformedCommandLinesExitWith2AndTheUsage) {
    const std::string a = source.string(), out = output.string();
    // Covers a missing or unknown command, too few and too many arguments, options without a
    // value, options the command does not take, an unknown level and passwords without a level. An
    // empty list runs the tool with no arguments at all.
    const std::vector<std::string> cases[] = {
        {},
        {"frobnicate", a},
        {"info"},
        {"info", a, out},
        {"info", a, "--password"},
        {"info", a, "--bookmarks"},
        {"info", a, "--verbose"},
        {"rewrite", a},
        {"rewrite", a, out, "--encrypt", "rc4-56", "--user", "u", "--owner", "o"},
        {"rewrite", a, out, "--user", "u"},
        {"rewrite", a, out, "--owner", "o"},
        {"extract", a, "1"},
        {"remove", a, "1", out, "extra"},
        {"join", out},
        {"join", out, a, "--password"},
        {"--version", "info"},
    };
    for (const auto& arguments : cases) {
        std::string line;
        for (const std::string& argument : arguments)
            line += argument + " ";
        // The whole command line is the trace, since many cases share the same first word.
        SCOPED_TRACE(line);
        const ToolRun run = Vqpdf(arguments);
        EXPECT_EQ(run.exitCode, 2);
        // The specific complaint has to come first, with the usage somewhere after it, and both on
        // stderr.
        EXPECT_EQ(run.err.rfind("vqpdf: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("usage: vqpdf info FILE"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST_F(VqpdfTest, DamagedInputEndsInAnErrorNeverACrash) {
    // Hand-made wrecks and the damaged files of the corpus, through every
    // command that reads a file.
    const std::string whole = ThreePages();
    std::vector<std::pair<std::string, fs::path>> inputs;
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"empty.pdf", ""},
             {"header-only.pdf", "%PDF-1.4\n"},
             {"half.pdf", whole.substr(0, whole.size() / 2)},
             {"text.pdf", "This is no PDF file at all.\n"},
             {"no-root.pdf",
              whole.substr(0, whole.find("trailer")) + "trailer\n<< /Size 6 >>\n"}}) {
        WriteFileBytes(dir / name, bytes);
        inputs.emplace_back(name, dir / name);
    }
    // Protected files are in the list too, and no command below passes a password, so a refusal
    // has to end as cleanly as damage does.
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             return file.Has("damaged") || file.Has("page-tree-loop") ||
                    file.Has("page-count-wrong") || file.Has("enc-aes-256");
         }))
        inputs.emplace_back(file.file, file.path);

    for (const auto& [name, path] : inputs) {
        const std::string in = path.string(), out = output.string();
        // The join takes the same file twice, so the damage is met both in the base and in an
        // inserted input.
        const std::vector<std::string> commands[] = {
            {"info", in},
            {"rewrite", in, out},
            {"extract", in, "1", out},
            {"remove", in, "1", out},
            {"join", out, in, in},
        };
        for (const auto& arguments : commands) {
            SCOPED_TRACE(arguments[0] + " " + name);
            const ToolRun run = Vqpdf(arguments);
            // Success, error and success with warnings are all fine, as it depends on the damage
            // which one fits. Exit code 2 is not, because these command lines are well formed.
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 3)
                << run.exitCode << " " << run.err;
            if (run.exitCode == 3) {
                // Done, with the damage told line by line.
                EXPECT_EQ(run.err.back(), '\n');
                // Every line must carry the prefix, so no stray text from deeper code may slip in
                // between the warnings.
                std::istringstream lines(run.err);
                for (std::string line; std::getline(lines, line);)
                    EXPECT_EQ(line.rfind("vqpdf: warning: ", 0), 0u) << run.err;
            }
            if (run.exitCode == 1) {
                // One line: the error's message.
                EXPECT_FALSE(run.err.empty());
                // Exactly one newline, so a failure does not pile up warnings or follow-up errors
                // around its message.
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            }
            // Clears the result for the next command. Removing a file that is not there, as after
            // info, is no error.
            fs::remove(output);
        }
    }
}

TEST(Vqpdf, VqpdfSaysWhenAJoinLosesPages) {
    TempDir dir;
    // A damaged file whose page tree claims more pages than it holds, and a
    // plain one-page file.
    const std::optional<CorpusFile> lossy = FirstCorpusFileWhere(
        [](const CorpusFile& file) { return file.Has("page-count-wrong") && Damaged(file); });
    const std::optional<CorpusFile> plain = FirstCorpusFileWhere(
        [](const CorpusFile& file) { return Readable(file) && file.pages == "1"; });
    // Both files are needed, and dereferencing an empty optional below would be undefined.
    ASSERT_TRUE(lossy && plain);
    // Some pages must be left in the damaged file, or the join would have nothing of it to keep.
    ASSERT_GT(ReachablePages(*lossy), 0);
    const auto bad = lossy->path.string();
    const auto good = plain->path.string();
    int exitCode = 0;
    // The damaged file is the inserted input and the plain one, standing last, is the base.
    RunCommand(ShellQuote(VELLUMO_VQPDF) + " join " + ShellQuote((dir / "j.pdf").string()) + " " +
                   ShellQuote(bad) + " " + ShellQuote(good) + " 2>" +
                   ShellQuote((dir / "err").string()),
               &exitCode);
    // The join is written all the same, and 3 rather than 0 tells a script that something was
    // lost.
    EXPECT_EQ(exitCode, 3);
    // In a join the warning names the input it is about, unlike the warning of info, which has
    // just one file.
    EXPECT_NE(ReadFileBytes(dir / "err").find("vqpdf: warning: " + lossy->file + ": "),
              std::string::npos);
    // What can be reached in the damaged file plus the one page of the plain file, not the larger
    // number its page tree claims.
    EXPECT_EQ(QpdfPageCount(dir / "j.pdf"), ReachablePages(*lossy) + 1);
}
