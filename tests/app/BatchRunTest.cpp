/*
 * Runs the batch core from start click to final status against a window that records its events
 * and, in most cases, a fake automation server that records its calls. A test puts files in a
 * fresh folder, fills the list, sets options and starts the run, then compares the logs, the list
 * with its marks, the files on disk and the run's report. The window, the server and the core live
 * for the whole test, so options, logs and files carry over from one run to the next unless the
 * test resets them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "AppTestSupport.h"
#include "AutomationError.h"
#include "CorpusFilters.h"
#include "FixturePdf.h"
#include "PDFExceptions.h"
#include "PlatformStream.h"
#include "RunLog.h"

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Sizes = std::vector<std::pair<double, double>>;
using Option = void (*)(BatchOptions&);

namespace {
// Page sizes in points.
const std::pair<double, double> kA4 = {595.28, 841.89};
const std::pair<double, double> kA4Landscape = {841.89, 595.28};
// At 72 points to 25.4 mm, a sheet of 420 by 297 mm measures 1190.55 by 841.89 points, so a
// FakeSheet of {420, 297} is expected to come out as this size.
const std::pair<double, double> kA3Landscape = {1190.55, 841.89};
const std::pair<double, double> kA5 = {419.53, 595.28};
const std::pair<double, double> kLetter = {612, 792};
const std::pair<double, double> kSquare100 = {283.46, 283.46};

// The restore writes of the fake's default parameters: colour mode, clip,
// greyscale, thin lines, resolution.
const Strings kRestoreDefaults = {"parameters[17](1)", "parameters[49](-1)", "parameters[11](0)",
                                  "parameters[19](0)", "parameters[13](150)"};

// KOMPAS's mode set back to normal, as every run that set the batch mode ends.
const Strings kNormalMode = {"kompas#103()",
                             "application.Query({6A2EFAF7-8254-45A5-9DC8-2213F16AF5D7})",
                             "application[26](0)"};

// The last n texts of all.
Strings Tail(const Strings& all, size_t n) {
    // The minimum keeps the start inside the vector: asking for 8 of 3 texts returns all 3, and
    // the comparison then fails with a readable difference instead of reading before the
    // beginning.
    return Strings(all.end() - long(std::min(n, all.size())), all.end());
}

Strings Joined(Strings first, const Strings& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The prefix has to stand at the very start of the text, so "position" picks "position 1" but not
// "taskbar 1", while "taskbar" picks both "taskbar 1" and "taskbar maximum 3".
Strings Matching(const Strings& all, const std::string& prefix) {
    Strings found;
    for (const std::string& text : all)
        if (text.rfind(prefix, 0) == 0) found.push_back(text);
    return found;
}

// Builds the text the fake logs for one conversion, so tests can compare whole calls as strings.
// Both paths must be spelled exactly as the core passes them, which is why callers build them with
// At.
std::string Convert(const std::string& source, const std::string& target) {
    return "converter[14](\"" + source + "\", \"" + target + "\", 0, 0)";
}

// Sizes may differ by one point, which absorbs rounding between millimetres and points. The page
// count is asserted first so that the loop never indexes past the expected list; that assertion
// leaves only this helper, and the calling test goes on.
void ExpectSizes(const std::string& pdf, const Sizes& expected) {
    SCOPED_TRACE(pdf);
    const Sizes sizes = PdfPageSizes(pdf);
    ASSERT_EQ(sizes.size(), expected.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_NEAR(sizes[i].first, expected[i].first, 1) << "page " << i + 1;
        EXPECT_NEAR(sizes[i].second, expected[i].second, 1) << "page " << i + 1;
    }
}
} // namespace

// A core over the fake KOMPAS, which the user has started already.
class RunTest : public FolderTest {
protected:
    // With the server listed as running, the core attaches to it rather than starting it. Tests of
    // the other path clear this set first.
    RunTest() { fake.running = {"Kompas.Application.5"}; }

    // A KOMPAS document that the fake converts into one page per sheet (mm).
    std::string Drawing(const std::string& name, std::vector<FakeSheet> sheets = {{210, 297}}) {
        // The file has to exist because the core marks lines that name no file. Its content does
        // not matter to the fake, which takes the sheets from the map by full path, so the core
        // must hand over the same path that At returns.
        Touch(name, "drawing");
        fake.sheets[At(name)] = std::move(sheets);
        return At(name);
    }
    // Replacing the whole text also drops the "--- " marks an earlier run left, so a test that
    // runs twice over the same files calls this again before the second run.
    void List(const Strings& lines) {
        window.list.clear();
        for (const std::string& line : lines)
            window.list += (window.list.empty() ? "" : "\n") + line;
    }
    bool Exists(const std::string& name) const { return fs::exists(PathOfText(At(name))); }
    Strings Calls(const std::string& prefix) const { return Matching(fake.Calls(), prefix); }

    // The core is constructed from the fake, so the fake must be declared before it; members are
    // destroyed in reverse order, so the core goes first. The "prog" path is only named here, and
    // a test that wants the program folder to exist creates it.
    FakeKompas fake;
    BatchCore core{window, fake, dir.Path() / "prog"};
};

// With no lines there is not even a cursor change, and the run reports that it had nothing to do.
TEST_F(RunTest, EmptyListDoesNothing) {
    core.MIStartConvClick();
    EXPECT_TRUE(window.events.empty());
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_EQ(core.LastRun().end, RunEnd::reNothing);
}

TEST_F(RunTest, LinesThatNameNoAcceptedFileAreMarkedAndNothingElseHappens) {
    Touch("notes.txt");
    fs::create_directories(PathOfText(At("folder.pdf")));
    // Each line fails in its own way: no such file, an extension that is not accepted, an empty
    // line, a line already marked, and a folder with a PDF name. The mark is put before whatever
    // stands there, so the empty line becomes "--- " and the marked one gets a second mark. All
    // five lines count as marked, but only four problems are reported, because the empty line has
    // no reason to give.
    List({At("missing.cdw"), At("notes.txt"), "", "--- " + At("gone.pdf"), At("folder.pdf")});
    core.MIStartConvClick();
    EXPECT_EQ(window.list, "--- " + At("missing.cdw") + "\n--- " + At("notes.txt") +
                               "\n--- \n--- --- " + At("gone.pdf") + "\n--- " + At("folder.pdf"));
    EXPECT_EQ(window.count, "5");
    EXPECT_TRUE(window.events.empty()); // no status, no cursor, no progress
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_EQ(core.LastRun().end, RunEnd::reNothing);
    EXPECT_EQ(core.LastRun().markedLines, 5);
    // Each says why.
    EXPECT_EQ(core.LastRun().problems,
              (Strings{At("missing.cdw") + ": file not found",
                       At("notes.txt") + ": neither a PDF nor a KOMPAS document",
                       "--- " + At("gone.pdf") + ": file not found",
                       At("folder.pdf") + ": a folder, not a file"}));
}

TEST_F(RunTest, PdfsOnlyNeverContactKompas) {
    Pdf("a.pdf", {kA4});
    // The upper-case extension checks that the kind of a file is recognised whatever the case of
    // its letters.
    Pdf("B.PDF", {kA4, kA3Landscape});
    List({At("a.pdf"), At("B.PDF")});
    const Strings before = Files();
    core.MIStartConvClick();
    // Listed PDFs move the bars although nothing is converted, hence two positions beside a count
    // of 0. At the end only the progress bar goes back to 0; the taskbar keeps its last value.
    EXPECT_EQ(window.events,
              (Strings{"cursor wait", "maximum 2", "taskbar maximum 2", "status Конвертация...",
                       "position 1", "taskbar 1", "pump", "position 2", "taskbar 2", "pump",
                       "status Сконвертировано файлов: 0", "cursor normal", "position 0"}));
    EXPECT_EQ(Files(), before);
    // The server is running in this fixture, so the empty call log shows that neither the run nor
    // the closing of the form looked for it.
    core.FormClose();
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_EQ(core.LastRun().end, RunEnd::reSummary);
}

TEST_F(RunTest, ConvertsInListOrderAndGoesOnAfterAFailedConversion) {
    const std::string a = Drawing("a.cdw"), b = Drawing("b.SPW"), c = Drawing("c.frw");
    // A failing source makes the conversion report failure, and the run goes on with the next
    // line. A failing call, used in the error test further down, raises an exception and ends the
    // run.
    fake.failingSources = {b};
    core.Options().resolution = ResItem::MIRes3;
    List({a, b, c});
    core.MIStartConvClick();

    EXPECT_EQ(window.Statuses(),
              (Strings{"Загрузка Компаса...", "Компас уже запущен", "Конвертация...",
                       "Ошибка конвертации " + b, "Сконвертировано файлов: 2"}));
    // The failed document's line is marked and the failure named.
    EXPECT_EQ(window.list, a + "\n--- " + b + "\n" + c);
    EXPECT_EQ(core.LastRun().problems, Strings{b + ": KOMPAS could not convert it"});
    // Code 3 stands for a run that reached its summary but left something out, as opposed to 1 for
    // a run that could not do its work and 0 for one without failures.
    EXPECT_EQ(RunExitCode(core.LastRun()), 3);
    // The failed entry moves no bar and pumps no messages.
    EXPECT_EQ(Matching(window.events, "position"),
              (Strings{"position 1", "position 3", "position 0"}));
    EXPECT_EQ(Matching(window.events, "taskbar"),
              (Strings{"taskbar maximum 3", "taskbar 1", "taskbar 3"}));
    EXPECT_EQ(window.messagePumps, 2);
    EXPECT_EQ(window.events.front(), "cursor wait");
    EXPECT_EQ(Calls("converter[14]"),
              (Strings{Convert(a, At("a.pdf")), Convert(b, At("b.pdf")), Convert(c, At("c.pdf"))}));
    // 300 is written before the first conversion; the saved values go back after the last.
    const Strings& calls = fake.Calls();
    const auto firstConvert = std::find(calls.begin(), calls.end(), Convert(a, At("a.pdf")));
    // The search stops at the first conversion and returns that position when nothing was found,
    // so being unequal to it proves that the resolution was written earlier. The order matters
    // because a later write would leave the first document converted with the old setting.
    EXPECT_NE(std::find(calls.begin(), firstConvert, "parameters[13](300)"), firstConvert);
    // Eight calls are five restore writes followed by three that reset the mode. The restore must
    // come first in this sequence, and the failed second document must not prevent either part.
    EXPECT_EQ(Tail(calls, 8), Joined(kRestoreDefaults, kNormalMode));
    EXPECT_EQ(fake.parameters.resolution, 150);
    EXPECT_EQ(fake.mode, 0);
    EXPECT_TRUE(Exists("a.pdf") && Exists("c.pdf"));
    EXPECT_FALSE(Exists("b.pdf"));
    EXPECT_EQ(core.LastRun().end, RunEnd::reSummary);
    EXPECT_EQ(core.LastRun().failedConversions, 1);
    EXPECT_FALSE(window.waitCursor);
}

TEST_F(RunTest, OneDrawingTalksToKompasInThisOrder) {
    const std::string a = Drawing("a.cdw");
    List({a});
    core.MIStartConvClick();
    // The library path is joined with the separator of the platform the test runs on, so the
    // expected text differs between systems.
    const std::string library =
        "/opt/kompas/Bin" + std::string(1, char(fs::path::preferred_separator)) + "Pdf2d.dll";
    // The complete log is compared, so an additional, missing or moved call fails the test. Before
    // converting, the core reads five parameters, 16, 48, 10, 18 and 12, and the restore writes
    // each of them back under the next number: 17, 49, 11, 19 and 13. With the default options no
    // parameter is written before the conversion, yet the restore still follows it.
    Strings expected = {"FindRunning(\"Kompas.Application.5\")",
                        "kompas#103()",
                        "application.Query({6A2EFAF7-8254-45A5-9DC8-2213F16AF5D7})",
                        "application[26](2)",
                        "kompas#45(5)",
                        "kompas#103()",
                        "application.Query({6A2EFAF7-8254-45A5-9DC8-2213F16AF5D7})",
                        "application[23](variant \"" + library + "\")",
                        "converter[12](0)",
                        "parameters.Query({1BF78A7C-E274-4B61-8771-EBD0542E8F04})",
                        "parameters[16]()",
                        "parameters[48]()",
                        "parameters[10]()",
                        "parameters[18]()",
                        "parameters[12]()",
                        Convert(a, At("a.pdf"))};
    expected = Joined(Joined(expected, kRestoreDefaults), kNormalMode);
    EXPECT_EQ(fake.Calls(), expected);
    EXPECT_EQ(window.Statuses(), (Strings{"Загрузка Компаса...", "Компас уже запущен",
                                          "Конвертация...", "Сконвертировано файлов: 1"}));
}

TEST_F(RunTest, SavedConversionParametersStayInKompas) {
    const std::string a = Drawing("a.cdw");
    core.Options().resolution = ResItem::MIRes3;
    core.Options().MISaveConvParams = true;
    List({a});
    core.MIStartConvClick();
    // The conversion stands directly before the three mode calls, so no restore write came between
    // them. The mode is reset even when the parameters are meant to stay.
    EXPECT_EQ(Tail(fake.Calls(), 4), Joined({Convert(a, At("a.pdf"))}, kNormalMode));
    EXPECT_EQ(fake.parameters.resolution, 300);
}

TEST_F(RunTest, RepeatedRunsWriteFreeNamesUnlessOverwriting) {
    // With nothing running, the first run has to start the server itself. That is what makes the
    // closing at the end responsible for ending it.
    fake.running.clear();
    const std::string x = Drawing("x.cdw");
    List({x});
    for (int run = 0; run < 3; ++run)
        core.MIStartConvClick();
    core.Options().MIOverwrite = true;
    core.MIStartConvClick();
    // The first three runs find x.pdf free, then taken, then x_1.pdf taken as well, and so move on
    // to x_2.pdf. With overwriting on, the fourth returns to x.pdf although all three names exist.
    EXPECT_EQ(Calls("converter[14]"),
              (Strings{Convert(x, At("x.pdf")), Convert(x, At("x_1.pdf")),
                       Convert(x, At("x_2.pdf")), Convert(x, At("x.pdf"))}));
    // The first run started KOMPAS, the later ones find it; closing ends it.
    EXPECT_EQ(Matching(window.Statuses(), "Компас"),
              (Strings{"Компас загружен", "Компас уже запущен", "Компас уже запущен",
                       "Компас уже запущен"}));
    core.FormClose();
    EXPECT_EQ(window.status, "Закрытие Компаса...");
    EXPECT_TRUE(fake.ended);
}

TEST_F(RunTest, KompasThatCannotBeReachedEndsTheRunBeforeAnyFileIsTouched) {
    struct Case {
        const char* name;
        bool running, canStart, hasConverter;
        Strings statuses;
        RunEnd end;
        Strings modes; // what KOMPAS's mode was set to
    };
    // The two cases stop at different depths. When the server cannot be started there is no
    // connection, so no mode is ever set. When only the converter is missing, the mode has already
    // been changed to 2 and has to be put back to 0 before the run ends.
    const Case cases[] = {
        {"not started",
         false,
         false,
         true,
         Strings{"Загрузка Компаса...", "Ошибка загрузки Компаса"},
         RunEnd::reNoKompas,
         {}},
        {"no converter", true, true, false,
         Strings{"Загрузка Компаса...", "Компас уже запущен", "Ошибка конвертации"},
         RunEnd::reNoConverter, Strings{"application[26](2)", "application[26](0)"}},
    };
    Pdf("two.pdf", {kA4, kA4});
    const std::string x = Drawing("x.cdw");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fake and one window, so the running set, the flags and both logs are
        // reset before each; otherwise the calls and events of the first case would count towards
        // the second.
        fake.running.clear();
        if (c.running) fake.running.insert("Kompas.Application.5");
        fake.canStart = c.canStart;
        fake.hasConverter = c.hasConverter;
        core.Options().MISplitPDF = core.Options().MIMergePDF = core.Options().MIAutoExit = true;
        window.events.clear();
        window.closed = false;
        fake.ClearCalls();
        List({At("two.pdf"), x});
        // Taken after the fixtures are written and just before the start, so any difference
        // afterwards comes from the run. Split and merge are on and a two-page PDF is listed,
        // which gives a run that went too far something to write.
        const Strings before = Files();
        core.MIStartConvClick();
        EXPECT_EQ(window.Statuses(), c.statuses);
        // The cursor, the status, then "-e" closes the window.
        EXPECT_EQ(window.events.end()[-3], "cursor normal");
        EXPECT_EQ(window.events.back(), "close");
        EXPECT_EQ(core.ExitCode(), 1);
        EXPECT_FALSE(window.waitCursor);
        EXPECT_EQ(Files(), before); // not even the listed PDF was split
        EXPECT_EQ(core.LastRun().end, c.end);
        EXPECT_EQ(Calls("application[26]"), c.modes);
    }
}

TEST_F(CoreTest, WithoutAutomationKompasDocumentsAreLeftOutAndThePdfsProcessed) {
    Pdf("a.pdf", {kA4, kA4});
    Touch("x.cdw", "drawing");
    Touch("y.SPW", "parts list");
    core.Options().MISplitPDF = core.Options().MIMergePDF = core.Options().MIDistrByFormat = true;
    // The PDF stands between two documents that cannot be converted, so the marks have to land on
    // the first and third line and leave the middle one alone.
    window.list = At("x.cdw") + "\n" + At("a.pdf") + "\n" + At("y.SPW");
    core.MIStartConvClick();
    // KOMPAS is never asked for: no automation client could reach it.
    EXPECT_EQ(window.Statuses(), (Strings{"Конвертация...", "Объединено файлов: 1; Листов: 2"}));
    EXPECT_EQ(window.list, "--- " + At("x.cdw") + "\n" + At("a.pdf") + "\n--- " + At("y.SPW"));
    const std::string why = ": KOMPAS documents are converted on Windows only";
    EXPECT_EQ(core.LastRun().problems, (Strings{At("x.cdw") + why, At("y.SPW") + why}));
    EXPECT_EQ(core.LastRun().end, RunEnd::reSummary);
    // The run reaches its normal summary, but the two documents left out still turn the exit code
    // into 3.
    EXPECT_EQ(RunExitCode(core.LastRun()), 3);
    // The listed PDF lies directly in the test's folder, and the merged file takes its name from
    // that folder. The folder's name is not fixed, so it is read from the path.
    ExpectSizes(At(dir.Path().filename().string() + "_merged.pdf"), {kA4, kA4});
    EXPECT_TRUE(std::filesystem::exists(PathOfText(At("a_p2.pdf"))));

    // Only KOMPAS documents: nothing to do, and nothing written.
    window.events.clear();
    window.list = At("x.cdw");
    // The split and merged files of the first part are already there, so the snapshot is renewed.
    // The options are still on, and the comparison shows that with no usable line they produce
    // nothing.
    const Strings before = Files();
    core.MIStartConvClick();
    EXPECT_EQ(window.Statuses(), Strings{});
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(RunExitCode(core.LastRun()), 3);
}

TEST_F(RunTest, MergingDeletesConvertedPdfsAndKeepsListedOnes) {
    const std::string x = Drawing("P/x.cdw", {{210, 297}, {420, 297}});
    Pdf("P/y.pdf", {kA4Landscape});
    List({x, At("P/y.pdf")});
    core.Options().MIMergePDF = true;
    core.MIStartConvClick();
    // Two files give three sheets: two from the drawing and one from the PDF, joined in list
    // order. The drawing's own PDF is only a step on the way and disappears after the merge, while
    // the PDF the user listed has to survive it.
    EXPECT_EQ(window.status, "Объединено файлов: 2; Листов: 3");
    ExpectSizes(At("P/P_merged.pdf"), {kA4, kA3Landscape, kA4Landscape});
    EXPECT_EQ(Files(), (Strings{"P/P_merged.csv", "P/P_merged.pdf", "P/x.cdw", "P/y.pdf"}));
}

TEST_F(RunTest, SplittingReplacesConvertedDrawingsBySheets) {
    const std::string x = Drawing("x.cdw", {{210, 297}, {420, 297}});
    const std::string one = Drawing("one.cdw");
    Pdf("z.pdf", Sizes(12, kA4));
    List({x, one, At("z.pdf")});
    core.Options().MISplitPDF = true;
    core.MIStartConvClick();
    // The count is 2 sheets of x plus 12 of z. The single-sheet drawing is not split, so one.pdf
    // remains under its own name and adds nothing to the count.
    EXPECT_EQ(window.status, "Разделено листов: 14");
    Strings expected = {"one.cdw", "one.pdf", "x.cdw", "x_p1.pdf", "x_p2.pdf", "z.pdf"};
    // Sheet numbers are padded to the width of the last one: twelve pages give z_p01 to z_p12,
    // while two sheets give x_p1 and x_p2. The names then sort in page order, which is also why
    // the expected list is sorted before it is compared with Files.
    for (int sheet = 1; sheet <= 12; ++sheet)
        expected.push_back("z_p" + std::string(sheet < 10 ? "0" : "") + std::to_string(sheet) +
                           ".pdf");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Files(), expected); // x.pdf, once split, is gone
    ExpectSizes(At("x_p2.pdf"), {kA3Landscape});
    ExpectSizes(At("z_p12.pdf"), {kA4});
}

TEST_F(RunTest, JoiningWithSplittingTakesTheUnsplitPdfs) {
    const std::string x = Drawing("P/x.cdw", {{210, 297}, {420, 297}});
    List({x});
    core.Options().MISplitPDF = core.Options().MIMergePDF = true;
    core.MIStartConvClick();
    // One file with two sheets is counted, so the merge took the drawing's whole PDF and not the
    // two sheet files made from it. That PDF is gone afterwards, although both splitting and
    // merging needed it, so it has to live until both are done.
    EXPECT_EQ(window.status, "Объединено файлов: 1; Листов: 2");
    EXPECT_EQ(Files(),
              (Strings{"P/P_merged.csv", "P/P_merged.pdf", "P/x.cdw", "P/x_p1.pdf", "P/x_p2.pdf"}));
    ExpectSizes(At("P/P_merged.pdf"), {kA4, kA3Landscape});
}

TEST_F(RunTest, ListedPdfOnTheConversionTargetIsNeverDeleted) {
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "free name");
        const std::string x = Drawing("x.cdw");
        // Written anew in each pass, because the target of the conversion must already be occupied
        // by a listed A3 page; the result then shows whether that page was replaced.
        Pdf("x.pdf", {kA3Landscape});
        List({x, At("x.pdf")});
        core.Options().MIMergePDF = true;
        core.Options().MIOverwrite = overwrite;
        core.MIStartConvClick();
        const std::string merged = MergedFileName(At("x.pdf"));
        if (overwrite) {
            ExpectSizes(At("x.pdf"), {kA4}); // replaced by the conversion, and kept
            // After overwriting, both list lines lead to the same file, the freshly converted A4
            // page, so it appears twice in the merged file.
            ExpectSizes(merged, {kA4, kA4});
        } else {
            // The call log is not cleared between the passes, so the last conversion is the one to
            // look at. The listed x.pdf occupies the name, the conversion goes to x_1.pdf, and
            // only that one is removed after the merge.
            EXPECT_EQ(Calls("converter[14]").back(), Convert(x, At("x_1.pdf")));
            EXPECT_FALSE(Exists("x_1.pdf"));
            ExpectSizes(At("x.pdf"), {kA3Landscape});
            ExpectSizes(merged, {kA4, kA3Landscape});
        }
        // The merged file is removed so that the next pass starts without one.
        fs::remove(PathOfText(merged));
    }
}

TEST_F(RunTest, DistributionSortsPagesAndWritesOneFilePerFormat) {
    // The rounded sizes still count as A4 and A3, and the landscape A4 page belongs with the
    // portrait one. The A3 page stands between them, so sorting has to bring the first and third
    // page together.
    Pdf("P/s.pdf", {{595, 842}, {1191, 842}, {842, 595}});
    List({At("P/s.pdf")});
    core.Options().MIDistrByFormat = true;
    core.MIStartConvClick();
    EXPECT_EQ(window.status, "Объединено файлов: 1; Листов: 3");
    // Distribution alone writes neither a joined file nor a report; both appear only once merging
    // is switched on below. Overwriting is switched on with it, so the second run reuses the two
    // format names.
    EXPECT_EQ(Files(), (Strings{"P/P_merged_A3.pdf", "P/P_merged_A4.pdf", "P/s.pdf"}));
    ExpectSizes(At("P/P_merged_A4.pdf"), {{595, 842}, {842, 595}});
    ExpectSizes(At("P/P_merged_A3.pdf"), {{1191, 842}});

    // With merging on too, the merged file holds the sorted pages.
    core.Options().MIMergePDF = core.Options().MIOverwrite = true;
    core.MIStartConvClick();
    ExpectSizes(At("P/P_merged.pdf"), {{595, 842}, {842, 595}, {1191, 842}});
    EXPECT_EQ(Files(), (Strings{"P/P_merged.csv", "P/P_merged.pdf", "P/P_merged_A3.pdf",
                                "P/P_merged_A4.pdf", "P/s.pdf"}));
}

TEST_F(RunTest, PagesOfOneFormatLandInOneFileWhateverSortsBetweenThem) {
    // A5 counts as A4; letter (0279x0216) sorts between A5 and A4.
    Pdf("P/mixed.pdf", {kA4, kLetter, kA5, kSquare100, kA4Landscape});
    List({At("P/mixed.pdf")});
    core.Options().MIDistrByFormat = core.Options().MIMergePDF = true;
    core.MIStartConvClick();
    // Formats without a standard name are called by their size in millimetres, longer side first:
    // letter is 612 by 792 points, which is 215.9 by 279.4 mm, hence 0279x0216, and 283.46 points
    // are 100 mm.
    EXPECT_EQ(Files(), (Strings{"P/P_merged.csv", "P/P_merged.pdf", "P/P_merged_0100x0100.pdf",
                                "P/P_merged_0279x0216.pdf", "P/P_merged_A4.pdf", "P/mixed.pdf"}));
    // The joined file has the order square, A5, letter, A4, so the pages of the A4 file are not
    // neighbours when they are sorted. Starting a new file at each change of size would write the
    // A4 file twice.
    ExpectSizes(At("P/P_merged_A4.pdf"), {kA5, kA4, kA4Landscape});
    ExpectSizes(At("P/P_merged_0279x0216.pdf"), {kLetter});
    ExpectSizes(At("P/P_merged.pdf"), {kSquare100, kA5, kLetter, kA4, kA4Landscape});
}

TEST_F(RunTest, ProgramFolderReceivesEveryOutput) {
    // The program folder has to exist before the run: with no output folder chosen and this one
    // missing, the run ends before any conversion.
    fs::create_directories(PathOfText(At("prog")));
    const std::string x = Drawing("P/x.cdw", {{210, 297}, {420, 297}});
    List({x});
    core.Options().MIExeSave = core.Options().MISplitPDF = core.Options().MIDistrByFormat = true;
    core.MIStartConvClick();
    EXPECT_EQ(Calls("converter[14]"), Strings{Convert(x, At("prog/x.pdf"))});
    // The drawing lies in P, but every output, including the format files, is in prog and the
    // format files are named after prog. The converted x.pdf went there too and was replaced by
    // its two sheets.
    EXPECT_EQ(Files(), (Strings{"P/x.cdw", "prog/prog_merged_A3.pdf", "prog/prog_merged_A4.pdf",
                                "prog/x_p1.pdf", "prog/x_p2.pdf"}));
}

TEST_F(RunTest, OutputFolderReceivesEveryOutputUnderTodaysNames) {
    struct Case {
        const char* name;
        Strings lines; // in P/
        Option options;
        const char* earlier; // an output of an earlier run, or nothing
        Strings files;       // every file afterwards
        std::string converted;
    };
    // The lambdas capture nothing and so convert to the plain function pointer in Case, where
    // nullptr stands for the default options. Each case names the conversion target separately
    // from the files, because splitting, merging and distribution remove that PDF before the
    // folder is listed.
    const auto split = [](BatchOptions& o) { o.MISplitPDF = true; };
    const Case cases[] = {
        // The program's folder does not exist: the output folder takes precedence.
        {"convert",
         {"x.cdw"},
         [](BatchOptions& o) { o.MIExeSave = true; },
         nullptr,
         Strings{"P/x.cdw", "P/y.pdf", "out/x.pdf"},
         "out/x.pdf"},
        {"convert beside an earlier output",
         {"x.cdw"},
         nullptr,
         "out/x.pdf",
         Strings{"P/x.cdw", "P/y.pdf", "out/x.pdf", "out/x_1.pdf"},
         "out/x_1.pdf"},
        {"split",
         {"x.cdw", "y.pdf"},
         split,
         nullptr,
         Strings{"P/x.cdw", "P/y.pdf", "out/x_p1.pdf", "out/x_p2.pdf", "out/y_p1.pdf",
                 "out/y_p2.pdf"},
         "out/x.pdf"},
        // The merged file is named after the last PDF's folder, the report after it.
        {"merge",
         {"x.cdw", "y.pdf"},
         [](BatchOptions& o) { o.MIMergePDF = true; },
         nullptr,
         Strings{"P/x.cdw", "P/y.pdf", "out/P_merged.csv", "out/P_merged.pdf"},
         "out/x.pdf"},
        {"distribute",
         {"y.pdf", "x.cdw"},
         [](BatchOptions& o) { o.MIDistrByFormat = true; },
         nullptr,
         Strings{"P/x.cdw", "P/y.pdf", "out/out_merged_A3.pdf", "out/out_merged_A4.pdf"},
         "out/x.pdf"},
    };
    const std::string x = Drawing("P/x.cdw", {{210, 297}, {420, 297}});
    Pdf("P/y.pdf", {kA4, kA4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the folder makes each case start without earlier outputs, and in all cases but
        // the one that places a file there, the core has to create it. The sources in P are
        // written once before the loop, as no case may change them.
        fs::remove_all(PathOfText(At("out")));
        if (c.earlier) Touch(c.earlier);
        fake.ClearCalls();
        // The options are replaced as a whole before the output folder is set; in the other order
        // the reset would erase the folder, and without it switches from the previous case would
        // stay on.
        core.Options() = BatchOptions();
        core.Options().outputDir = At("out");
        if (c.options) c.options(core.Options());
        Strings lines;
        for (const std::string& line : c.lines)
            lines.push_back(At("P/" + line));
        List(lines);
        core.MIStartConvClick();
        EXPECT_EQ(core.LastRun().end, RunEnd::reSummary);
        // Comparing with a list of one call also checks that the drawing was converted exactly
        // once and that the listed PDF was never sent to the converter.
        EXPECT_EQ(Calls("converter[14]"), Strings{Convert(x, At(c.converted))});
        EXPECT_EQ(Files(), c.files);
    }
}

TEST_F(RunTest, FolderThatCannotBeWrittenEndsTheRunBeforeKompasOrAnyWrite) {
    const std::string x = Drawing("x.cdw");
    Pdf("y.pdf", {kA4, kA4});
    // A path under a regular file can never be made, whoever runs the test;
    // a folder without write permission stops all but the superuser.
    Touch("file.txt");
    struct Case {
        const char* name;
        std::string outputDir;
        std::string status;
    };
    std::vector<Case> cases = {
        {"output folder under a file", At("file.txt/sub"),
         "Папка для результатов недоступна для записи: " + At("file.txt/sub")},
        // No program folder at all (and nothing makes it).
        {"program folder", "",
         "Папка программы недоступна для записи: " + At("prog") +
             "; выберите «Папка для результатов...» (--output-dir)"},
    };
#ifndef _WIN32
    // Permission bits do not stop the superuser, so this case runs only for ordinary users. Mode
    // 0555 allows listing and entering the folder but not creating files in it.
    if (geteuid() != 0) {
        fs::create_directories(PathOfText(At("locked")));
        fs::permissions(PathOfText(At("locked")), fs::perms(0555));
        cases.push_back({"output folder without write permission", At("locked"),
                         "Папка для результатов недоступна для записи: " + At("locked")});
    }
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.ClearCalls();
        window.events.clear();
        window.closed = false;
        core.Options() = BatchOptions();
        core.Options().outputDir = c.outputDir;
        // The program folder option stays on in every case: with an output folder given it must
        // not matter, and with none it decides where results would go. Splitting and merging are
        // on so that a write made too early would change the file list.
        core.Options().MIExeSave = core.Options().MISplitPDF = core.Options().MIMergePDF = true;
        core.Options().MIAutoExit = true;
        List({x, At("y.pdf")});
        const Strings before = Files();
        core.MIStartConvClick();
        EXPECT_EQ(window.Statuses(), Strings{c.status});
        EXPECT_TRUE(fake.Calls().empty());
        EXPECT_EQ(Files(), before);
        // The run ends with code 1, not 3, because no line was processed at all; automatic exit
        // still closes the window, and the program takes over the same code.
        EXPECT_EQ(core.LastRun().end, RunEnd::reFolderUnwritable);
        EXPECT_EQ(RunExitCode(core.LastRun()), 1);
        EXPECT_TRUE(window.closed);
        EXPECT_EQ(core.ExitCode(), 1);
    }
#ifndef _WIN32
    // Gives the write permission back, so the test does not leave a read-only folder behind.
    if (geteuid() != 0) fs::permissions(PathOfText(At("locked")), fs::perms(0755));
#endif
}

TEST_F(RunTest, MissingOutputFolderIsMadeAndAWritableProgramFolderServesAsToday) {
    Pdf("y.pdf", {kA4, kA4});
    List({At("y.pdf")});
    core.Options().MISplitPDF = true;
    // Neither "new" nor "deeper" exists, so the core has to create the whole path, not just its
    // last folder.
    core.Options().outputDir = At("new/deeper");
    core.MIStartConvClick();
    EXPECT_EQ(Files(), (Strings{"new/deeper/y_p1.pdf", "new/deeper/y_p2.pdf", "y.pdf"}));

    // No scratch file is left behind by the test of the folder.
    fs::create_directories(PathOfText(At("prog")));
    core.Options().outputDir.clear();
    core.Options().MIExeSave = true;
    core.MIStartConvClick();
    EXPECT_EQ(core.LastRun().end, RunEnd::reSummary);
    EXPECT_EQ(Files(), (Strings{"new/deeper/y_p1.pdf", "new/deeper/y_p2.pdf", "prog/y_p1.pdf",
                                "prog/y_p2.pdf", "y.pdf"}));
}

TEST_F(RunTest, ErrorsEndTheRunWithCursorAndProgressBarSetBack) {
    const std::string a = Drawing("a.cdw"), b = Drawing("b.cdw");
    // The second conversion raises an exception, unlike a failing source, so the run stops there.
    // The first document is finished by then, which is why a.pdf exists and the taskbar stands at
    // 1 while the progress bar is back at 0.
    fake.failingCalls = {Convert(b, At("b.pdf"))};
    core.Options().resolution = ResItem::MIRes3;
    List({a, b});
    EXPECT_THROW(core.MIStartConvClick(), EAutomationError);
    EXPECT_FALSE(window.waitCursor);
    EXPECT_EQ(window.progressPosition, 0);
    EXPECT_EQ(window.taskbarPosition, 1);
    // KOMPAS gets its own settings and mode back after the error.
    EXPECT_EQ(Tail(fake.Calls(), 9),
              Joined(Joined({Convert(b, At("b.pdf"))}, kRestoreDefaults), kNormalMode));
    EXPECT_EQ(core.LastRun().end, RunEnd::reError);
    EXPECT_EQ(fake.parameters.resolution, 150);
    EXPECT_TRUE(Exists("a.pdf"));

    // An error while the settings are written is followed by the restore too;
    // with "Сохранить настройки" on nothing is restored.
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "restored");
        fake.ClearCalls();
        fake.failingCalls = {"parameters[13](300)"};
        core.Options().MISaveConvParams = save;
        List({a});
        EXPECT_THROW(core.MIStartConvClick(), EAutomationError);
        // Without saving, the last four calls are the final restore write, resolution 150, and the
        // three mode calls. With saving, the failed write itself stands there, directly followed
        // by the mode calls.
        EXPECT_EQ(Tail(fake.Calls(), 4),
                  Joined({save ? "parameters[13](300)" : kRestoreDefaults.back()}, kNormalMode));
    }
    core.Options().MISaveConvParams = false;
    core.Options().resolution = ResItem::MIRes0;
    // Cleared together with the options above, so the splitting checks below are not disturbed by
    // the error set up for the loop.
    fake.failingCalls.clear();

    // A sheet file that cannot be created leaves its PDF out, marked, with
    // the sheets written before removed, and the run goes on; the next run
    // goes through.
    Pdf("two.pdf", {kA4, kA4});
    Pdf("one.pdf", {kA4});
    // A folder that already carries the name of the second sheet makes its creation fail for any
    // user. By then the first sheet has been written, so the check that two_p1.pdf is missing
    // shows that a half-split PDF is cleaned up.
    fs::create_directories(PathOfText(At("two_p2.pdf")));
    List({At("two.pdf"), At("one.pdf")});
    core.Options().MISplitPDF = true;
    core.MIStartConvClick();
    EXPECT_EQ(window.list, "--- " + At("two.pdf") + "\n" + At("one.pdf"));
    EXPECT_EQ(core.LastRun().problems,
              Strings{At("two.pdf") + ": cannot write " + At("two_p2.pdf") + ": is a directory"});
    // The other PDF has a single page and is not split, so with the first one left out no sheet
    // counts, although the run itself ends normally.
    EXPECT_EQ(window.status, "Разделено листов: 0");
    EXPECT_FALSE(Exists("two_p1.pdf"));
    EXPECT_FALSE(window.waitCursor);
    EXPECT_EQ(window.progressPosition, 0);
    fs::remove(PathOfText(At("two_p2.pdf")));
    List({At("two.pdf")});
    core.MIStartConvClick();
    EXPECT_EQ(window.status, "Разделено листов: 2");
    EXPECT_TRUE(Exists("two_p2.pdf"));
}

TEST_F(RunTest, JoiningOrSortingWithNothingProcessedIsAFailure) {
    const std::string a = Drawing("a.cdw");
    fake.failingSources = {a};
    // The extension is accepted, so the line is listed as a PDF and fails only when the file is
    // opened. With the conversion failing too, nothing is left to join.
    Touch("notes.pdf", "notes, not a PDF");
    for (bool sort : {false, true}) {
        SCOPED_TRACE(sort ? "sort" : "merge");
        // Setting the list again removes the marks of the first pass, so the second meets the same
        // two lines.
        List({a, At("notes.pdf")});
        window.closed = false;
        core.Options().MIMergePDF = !sort;
        core.Options().MIDistrByFormat = sort;
        core.Options().MIAutoExit = true;
        core.MIStartConvClick();
        EXPECT_EQ(window.status, "Нечего объединять: ни один файл не обработан");
        EXPECT_EQ(core.LastRun().end, RunEnd::reNothingJoined);
        // Other failures leave a run with code 3, but here no result came out at all, so the code
        // is 1.
        EXPECT_EQ(RunExitCode(core.LastRun()), 1);
        EXPECT_EQ(Files(), (Strings{"a.cdw", "notes.pdf"}));
        // "-e" closes the window, and the program ends with the run's code.
        EXPECT_TRUE(window.closed);
        EXPECT_EQ(core.ExitCode(), 1);
        EXPECT_FALSE(window.waitCursor);
    }
}

TEST_F(RunTest, AutoExitAfterAFailedConversionEndsWithItsCode) {
    const std::string a = Drawing("a.cdw"), b = Drawing("b.cdw");
    fake.failingSources = {a};
    List({a, b});
    core.Options().MIAutoExit = true;
    core.MIStartConvClick();
    EXPECT_EQ(window.status, "Сконвертировано файлов: 1");
    EXPECT_EQ(window.events.back(), "close");
    EXPECT_EQ(window.list, "--- " + a + "\n" + b);
    EXPECT_EQ(core.LastRun().failedConversions, 1);
    // One document was converted and one failed, which gives 3 although the window closed by
    // itself after the summary.
    EXPECT_EQ(core.ExitCode(), 3);

    // A run that went through ends the program with 0.
    List({b});
    core.Options().MIOverwrite = true;
    core.MIStartConvClick();
    // The code belongs to the latest run: the earlier 3 does not stick. Overwriting is on because
    // b.pdf already exists from the first run.
    EXPECT_EQ(core.ExitCode(), 0);
}

TEST_F(RunTest, RelativePathsReachKompasMadeAbsolute) {
    const fs::path before = fs::current_path();
    fs::current_path(dir.Path());
    // The fake knows the sheets under the full path, while the list below holds the relative one,
    // so the sheets are found only if the core makes the path absolute.
    Drawing("sub/a.cdw");
    List({"sub/a.cdw"});
    core.Options().MIMergePDF = true;
    core.MIStartConvClick();
    // The working folder belongs to the whole process, so it is put back right after the run;
    // later tests would otherwise start inside a folder meant only for this one.
    fs::current_path(before);
    // The list keeps the path as typed; KOMPAS gets both paths whole.
    EXPECT_EQ(Calls("converter[14]"), Strings{Convert(At("sub/a.cdw"), At("sub/a.pdf"))});
    EXPECT_EQ(window.list, "sub/a.cdw");
    EXPECT_EQ(window.status, "Объединено файлов: 1; Листов: 1");
    EXPECT_EQ(Files(), (Strings{"sub/a.cdw", "sub/sub_merged.csv", "sub/sub_merged.pdf"}));
}

TEST_F(RunTest, FileThatFailsToJoinIsMarkedNotCountedAndKeptWhenConverted) {
    // A page whose resources hold more objects than one page copy may make:
    // it opens, but its page cannot be joined.
    std::string many;
    // The bound is inclusive, so the array gets 2,000,001 numbers, one more than two million.
    for (int i = 0; i <= 2'000'000; ++i)
        many += "0 ";
    FixturePdf deep;
    deep.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    deep.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    deep.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Many [" +
                       many + "] >> >>");
    const std::string deepPdf = deep.Finish("/Root 1 0 R");
    const std::string x = Drawing("P/x.cdw");
    // The fake returns these bytes for the drawing in place of its sheets, so the same document
    // arrives twice: once as a conversion result and once as the listed z.pdf.
    fake.outputs[x] = deepPdf;
    Pdf("P/y.pdf", {kA4});
    Touch("P/z.pdf", deepPdf);
    List({x, At("P/y.pdf"), At("P/z.pdf")});
    core.Options().MIMergePDF = true;
    core.MIStartConvClick();
    // Only y.pdf is counted. Merging normally deletes x.pdf, but here its pages are in no output,
    // so deleting it would lose the result of the conversion; the file stays and a status says so.
    EXPECT_EQ(window.status, "Объединено файлов: 1; Листов: 1");
    EXPECT_EQ(window.list, "--- " + x + "\n" + At("P/y.pdf") + "\n--- " + At("P/z.pdf"));
    const Strings statuses = window.Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(),
                        "Файл " + At("P/x.pdf") + " сохранён: его листы не объединены"),
              statuses.end());
    // The conversion output whose pages reached no output stays.
    EXPECT_EQ(Files(), (Strings{"P/P_merged.csv", "P/P_merged.pdf", "P/x.cdw", "P/x.pdf", "P/y.pdf",
                                "P/z.pdf"}));
    ExpectSizes(At("P/P_merged.pdf"), {kA4});
    EXPECT_EQ(core.LastRun().failedFiles, 2);
    EXPECT_EQ(RunExitCode(core.LastRun()), 3);
}

TEST_F(RunTest, WithoutSplitMergeOrSortNoPdfIsOpened) {
    Touch("notes.pdf", "notes, not a PDF");
    const std::string a = Drawing("a.cdw");
    List({At("notes.pdf"), a});
    core.MIStartConvClick();
    EXPECT_EQ(window.status, "Сконвертировано файлов: 1");
    // The text file with a PDF name keeps its line unmarked and the code is 0, because nothing in
    // this run needed to look inside it.
    EXPECT_EQ(window.list, At("notes.pdf") + "\n" + a);
    EXPECT_EQ(RunExitCode(core.LastRun()), 0);
}

TEST_F(RunTest, StartDuringARunIsIgnored) {
    Pdf("a.pdf", {kA4});
    Pdf("b.pdf", {kA4});
    List({At("a.pdf"), At("b.pdf")});
    // The click arrives from within the run, as it would from a user while messages are processed.
    // The second start has to return before it touches anything, or the statuses would appear
    // twice and the pumps would exceed one for each file.
    window.onPump = [this] { core.MIStartConvClick(); };
    core.MIStartConvClick();
    EXPECT_EQ(window.Statuses(), (Strings{"Конвертация...", "Сконвертировано файлов: 0"}));
    EXPECT_EQ(window.messagePumps, 2);
}

TEST_F(RunTest, ClosingDuringARunWaitsForItsEnd) {
    Pdf("a.pdf", {kA4});
    Pdf("b.pdf", {kA4});
    List({At("a.pdf"), At("b.pdf")});
    core.Options().MIMergePDF = true;
    std::vector<bool> answers;
    // Each pump asks to close the window, and both times the answer is no, while the window stays
    // open. The request is remembered: the run finishes, and its last event is the closing,
    // although automatic exit was never switched on.
    window.onPump = [this, &answers] {
        EXPECT_TRUE(core.Running());
        answers.push_back(core.FormCloseQuery());
        EXPECT_FALSE(window.closed);
    };
    core.MIStartConvClick();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_FALSE(core.Running());
    EXPECT_EQ(window.events.back(), "close");
    // Once no run is active, the same question is answered with yes.
    EXPECT_TRUE(core.FormCloseQuery());
}

TEST_F(CoreTest, PasswordsComeFromTheOptionsThenFromTheWindow) {
    const std::optional<CorpusFile> locked = FirstCorpusFileWhere(Protected);
    ASSERT_TRUE(locked);
    // Both files are copies of one protected document, so the password that opens the first also
    // opens the second.
    for (const char* name : {"a.pdf", "b.pdf"})
        fs::copy_file(locked->path, PathOfText(At(name)));
    window.list = At("a.pdf") + "\n" + At("b.pdf");
    core.Options().MIMergePDF = true;

    // The user gets it right on the second try; the next file opens with it.
    std::vector<std::string> asked;
    // Attempts count from 0 for each file. The first answer is wrong, so the same file is asked
    // about again with attempt 1; no question for b.pdf may follow, because the accepted password
    // is tried on it.
    window.onPassword = [&](const std::string& file, int attempt, std::string& password) {
        asked.push_back(file + " " + std::to_string(attempt));
        password = attempt == 0 ? "wrong" : locked->userPassword;
        return PasswordAnswer::paPassword;
    };
    core.MIStartConvClick();
    EXPECT_EQ(asked, (Strings{At("a.pdf") + " 0", At("a.pdf") + " 1"}));
    EXPECT_EQ(window.status, "Объединено файлов: 2; Листов: 2");
    // The accepted password must not show up in any text the window displayed.
    for (const std::string& text : window.Statuses())
        EXPECT_EQ(text.find(locked->userPassword), std::string::npos) << text;

    // "Skip all": asked once, both files left out and marked.
    asked.clear();
    window.onPassword = [&](const std::string& file, int attempt, std::string&) {
        asked.push_back(file + " " + std::to_string(attempt));
        return PasswordAnswer::paSkipAll;
    };
    core.MIStartConvClick();
    // The first file is asked about again, so a password typed in the previous run was not kept
    // for this one. A single question also shows that the answer covers the second file.
    EXPECT_EQ(asked, Strings{At("a.pdf") + " 0"});
    EXPECT_EQ(window.list, "--- " + At("a.pdf") + "\n--- " + At("b.pdf"));
    EXPECT_EQ(core.LastRun().failedFiles, 2);

    // Given passwords are tried first; the window is not asked.
    window.list = At("a.pdf");
    asked.clear();
    // The first password does not open the file, so the core has to try the next before it turns
    // to the window. The window's answer would still skip the file, so the count of 0 failures
    // proves that the option was used.
    core.Options().passwords = {"first", locked->userPassword};
    core.MIStartConvClick();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(core.LastRun().failedFiles, 0);
}

TEST_F(RunTest, TheRunLogTellsWhatBecameOfEveryLineAndEveryFileWritten) {
    const std::optional<CorpusFile> locked = FirstCorpusFileWhere(Protected);
    ASSERT_TRUE(locked);
    fs::copy_file(locked->path, PathOfText(At("locked.pdf")));
    Pdf("plain.pdf", {{595.28, 841.89}});
    // It starts like a PDF but holds no object, so it ends as a damaged file that could not be
    // restored, a different reason from the missing password and the unsupported kind.
    Touch("broken.pdf", "%PDF-1.4\nnothing else\n");
    Touch("notes.txt");
    Drawing("plan.cdw", {{210, 297}, {420, 297}});
    Drawing("refused.cdw");
    fake.failingSources = {At("refused.cdw")};
    List({At("plan.cdw"), At("plain.pdf"), At("locked.pdf"), At("broken.pdf"), At("missing.pdf"),
          At("notes.txt"), At("refused.cdw")});
    core.Options().MISplitPDF = core.Options().MIMergePDF = core.Options().MIDistrByFormat = true;
    core.Options().review = ReviewItem::MIReview1;
    core.MIStartConvClick();

    const RunReport& run = core.LastRun();
    EXPECT_EQ(run.folder, TextOfPath(dir.Path()));
    const std::string text = RunLogText(run);
    const std::string dash = " — ";
    // Two files with three sheets are the drawing with two and the plain PDF with one. The text
    // ends at the opening bracket of the fourth line because the detail behind it is not checked
    // here.
    const std::string expected = "Итог: Объединено файлов: 2; Листов: 3\n"
                                 "Папка: " +
                                 TextOfPath(dir.Path()) +
                                 "\n"
                                 "\n"
                                 "Строки списка: 7\n"
                                 "1. " +
                                 At("plan.cdw") + dash + "сконвертирован в " + At("plan.pdf") +
                                 "; разбит на 2 листа; объединён: 2 листа\n"
                                 "2. " +
                                 At("plain.pdf") + dash +
                                 "объединён: 1 лист\n"
                                 "3. " +
                                 At("locked.pdf") + dash +
                                 "пропущен: неверный или не заданный пароль\n"
                                 "4. " +
                                 At("broken.pdf") + dash +
                                 "пропущен: файл повреждён и не восстановлен (";
    // Only the beginning is compared, up to the length of the expected text; the remaining lines
    // are looked up one by one below. The whole log is printed when either check fails.
    EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
    const std::string merged = At(dir.Path().filename().string() + "_merged");
    // The seven files are two sheets, the joined file, one file each for A4 and A3, the A3 copy of
    // all three pages and the report. The intermediate plan.pdf is not among them. In the format
    // table, A4 has two pages, the drawing's first sheet and the plain PDF, which make 2.00 in A4
    // units.
    for (const std::string& line :
         Strings{"5. " + At("missing.pdf") + dash + "пропущен: файл не найден\n",
                 "6. " + At("notes.txt") + dash + "пропущен: не PDF и не документ КОМПАС\n",
                 "7. " + At("refused.cdw") + dash + "пропущен: КОМПАС не сконвертировал документ\n",
                 "Записано файлов: 7\n", At("plan_p1.pdf") + dash + "1 лист\n",
                 At("plan_p2.pdf") + dash + "1 лист\n", merged + ".pdf" + dash + "3 листа\n",
                 merged + "_A4.pdf" + dash + "2 листа\n", merged + "_A3.pdf" + dash + "1 лист\n",
                 merged + "_review_A3.pdf" + dash + "3 листа\n",
                 merged + ".csv" + dash + "отчёт о листах\n",
                 "Листы по форматам:\nФормат  Листов  A4    Файл\n",
                 "A4      2       2.00  " + merged + "_A4.pdf" + "\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
}
