/*
 * Runs KompasLink against a fake KOMPAS that records calls as text, and compares those records
 * with the exact sequences expected. The tests follow a link's life: connect by attaching or
 * starting, prepare a converter and save its parameters, convert, restore, finish the run, shut
 * down. Order matters throughout, so most tests clear the record or note its length first and then
 * compare only what was added. Setting fields of the fake between steps plays KOMPAS's part, such
 * as a failing call, a missing converter or another instance taking over.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "AutomationError.h"
#include "FakeKompas.h"
#include "KompasLink.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

namespace {
// These texts must match the fake's record character for character, since whole sequences are
// compared. A changed spelling there breaks many tests at once.
const std::string kFindKompas = "FindRunning(\"Kompas.Application.5\")";
const std::string kFindInvisible = "FindRunning(\"KSINVISIBLE.Application.5\")";
const std::string kStartKompas = "CreateInstance(\"Kompas.Application.5\")";
const std::string kStartInvisible = "CreateInstance(\"KSINVISIBLE.Application.5\")";
const std::string kGetApp = "kompas#103()";
const std::string kQueryApp = "application.Query({6A2EFAF7-8254-45A5-9DC8-2213F16AF5D7})";
const std::string kQueryParams = "parameters.Query({1BF78A7C-E274-4B61-8771-EBD0542E8F04})";
// The reads that save the parameters: colour mode, clip, greyscale, thin lines, resolution.
const Calls kReads = {"parameters[16]()", "parameters[48]()", "parameters[10]()",
                      "parameters[18]()", "parameters[12]()"};

// Keeps the order of the parts and of the calls inside each, so a joined list is itself an
// expected sequence.
Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// from must not exceed calls.size(). Equal to it gives an empty list, which is how "no further
// calls" looks.
Calls Tail(const Calls& calls, size_t from) {
    return Calls(calls.begin() + from, calls.end());
}

// The link joins the program directory and the library name with the platform's own separator, so
// the expected text is "/opt/kompas/Bin/Pdf2d.dll" on Linux and has a backslash before the file
// name on Windows.
std::string Separator() {
    return std::string(1, char(fs::path::preferred_separator));
}
} // namespace

class KompasLinkTest : public ::testing::Test {
protected:
    // Attaches to a KOMPAS the user started and forgets the calls of that.
    void ConnectToRunning() {
        // Replaces the whole set, so whatever identifiers a test had put there before are gone.
        fake.running = {"Kompas.Application.5"};
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function returning void.
        ASSERT_TRUE(link.Connect(false));
        fake.ClearCalls();
        statuses.clear();
    }
    // Attaches and prepares a run; returns how many calls the preparation made.
    size_t Prepare(const ConvParams& params = {}) {
        // This function returns a value, so it can only use EXPECT. After a failed connection it
        // still goes on, and the caller gets a count of whatever was recorded.
        ConnectToRunning();
        EXPECT_TRUE(link.PrepareConverter(params));
        return fake.Calls().size();
    }
    // The file really exists but holds only placeholder bytes, which is enough because the fake
    // does not need a readable drawing.
    fs::path Drawing(const std::string& name) {
        WriteFileBytes(dir / name, "drawing");
        return dir / name;
    }

    TempDir dir;
    FakeKompas fake;
    std::vector<std::string> statuses;
    // Declared last on purpose: it is built from fake and its callback writes to statuses, so both
    // must exist before it and outlive it.
    KompasLink link{fake, [this](const std::string& text) { statuses.push_back(text); }};
};

// Connect looks up one identifier, the one for the requested kind, and starts that same kind if
// the lookup finds nothing. A visible KOMPAS therefore does not satisfy a request for an invisible
// one. When starting fails too, both calls have been made, no status is shown and no application
// is held.
TEST_F(KompasLinkTest, ConnectAttachesOrStarts) {
    struct Case {
        const char* name;
        std::set<std::string> running;
        bool canStart;
        bool invisible;
        bool connected;
        std::vector<std::string> statuses;
        bool startedByUs;
        Calls calls;
    };
    const Case cases[] = {
        {"running",
         {"Kompas.Application.5"},
         true,
         false,
         true,
         {"Компас уже запущен"},
         false,
         {kFindKompas}},
        {"not running",
         {},
         true,
         false,
         true,
         {"Компас загружен"},
         true,
         {kFindKompas, kStartKompas}},
        {"invisible running",
         {"KSINVISIBLE.Application.5"},
         true,
         true,
         true,
         {"Компас уже запущен"},
         false,
         {kFindInvisible}},
        {"invisible not running",
         {"Kompas.Application.5"},
         true,
         true,
         true,
         {"Компас загружен"},
         true,
         {kFindInvisible, kStartInvisible}},
        {"cannot start", {}, false, false, false, {}, false, {kFindKompas, kStartKompas}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake and a new link for each case, so the record begins with the lookup and the
        // started-by-us mark cannot carry over.
        FakeKompas kompas;
        kompas.running = c.running;
        kompas.canStart = c.canStart;
        std::vector<std::string> shown;
        KompasLink fresh(kompas, [&](const std::string& text) { shown.push_back(text); });
        EXPECT_EQ(fresh.Connect(c.invisible), c.connected);
        EXPECT_EQ(shown, c.statuses);
        EXPECT_EQ(fresh.KompasStartedByUs(), c.startedByUs);
        EXPECT_EQ(fresh.KompasApp() != nullptr, c.connected);
        EXPECT_EQ(kompas.Calls(), c.calls);
    }
}

TEST_F(KompasLinkTest, StartedByUsBelongsToTheKompasItWasSetFor) {
    // Nothing is running in a new fake, so this first call starts KOMPAS.
    ASSERT_TRUE(link.Connect(false));
    ASSERT_TRUE(link.Connect(false)); // the second run finds the KOMPAS the first one started
    EXPECT_EQ(statuses, (std::vector<std::string>{"Компас загружен", "Компас уже запущен"}));
    EXPECT_TRUE(link.KompasStartedByUs());

    // The user ends that KOMPAS and starts one of his own; the next run
    // attaches to it, and closing leaves it running.
    ++fake.instance;
    // The identifier is found as before, but it is now another instance, so the mark from the
    // first start must be dropped. Keeping it would make closing end the user's own KOMPAS.
    ASSERT_TRUE(link.Connect(false));
    EXPECT_FALSE(link.KompasStartedByUs());
    // Attaching again to the same foreign instance must not bring the mark back.
    ASSERT_TRUE(link.Connect(false));
    EXPECT_FALSE(link.KompasStartedByUs());
    fake.ClearCalls();
    // The mode is set to 0 even though no run was prepared here. The question about staying alive
    // and the quit call are both absent, because the instance is not ours.
    link.Shutdown(false);
    EXPECT_EQ(fake.Calls(), (Calls{kGetApp, kQueryApp, "application[26](0)"}));
    EXPECT_FALSE(fake.ended);
}

#ifndef _WIN32 // on Windows the system's automation is COM, and KOMPAS may be registered
TEST_F(KompasLinkTest, NoAutomationCannotConnect) {
    std::unique_ptr<Automation> none = SystemAutomation();
    // The status callback may be null.
    KompasLink plain(*none, nullptr);
    EXPECT_FALSE(plain.Connect(false));
    EXPECT_EQ(plain.KompasApp(), nullptr);
    EXPECT_FALSE(plain.PrepareConverter({}));
    plain.Shutdown(false);
}
#endif

TEST_F(KompasLinkTest, PrepareObtainsConverterAndSavesParameters) {
    Prepare();
    // The application is fetched and queried anew for the mode and again for the converter, hence
    // the repeated pair. The directory from kompas#45 has to come before application[23], whose
    // argument is built from it.
    const Calls expected =
        Join({{kGetApp, kQueryApp, "application[26](2)", "kompas#45(5)", kGetApp, kQueryApp,
               "application[23](variant \"/opt/kompas/Bin" + Separator() + "Pdf2d.dll\")",
               "converter[12](0)", kQueryParams},
              kReads});
    EXPECT_EQ(fake.Calls(), expected); // KOMPAS's own settings everywhere: nothing written
    EXPECT_EQ(fake.mode, 2);
}

// A field left out of ConvParams means that group is not written. A chosen zero or false is still
// written, as in "black" with colorMode 0, and true goes out as -1, the automation form of true.
TEST_F(KompasLinkTest, WritesOnlyChosenGroupsInOrder) {
    struct Case {
        const char* name;
        ConvParams params;
        Calls writes;
    };
    const Case cases[] = {
        {"colour", {.colorMode = 3}, {"parameters[17](3)"}},
        {"black", {.colorMode = 0}, {"parameters[17](0)"}},
        {"clip", {.clipByFormat = true}, {"parameters[49](-1)"}},
        {"no clip", {.clipByFormat = false}, {"parameters[49](0)"}},
        {"grey", {.greyScale = true}, {"parameters[11](-1)"}},
        {"no grey", {.greyScale = false}, {"parameters[11](0)"}},
        {"thin", {.thinLines = true}, {"parameters[19](-1)"}},
        {"normal lines", {.thinLines = false}, {"parameters[19](0)"}},
        {"resolution", {.resolution = 300}, {"parameters[13](300)"}},
        {"all",
         {.colorMode = 2,
          .clipByFormat = false,
          .greyScale = true,
          .thinLines = true,
          .resolution = 600},
         {"parameters[17](2)", "parameters[49](0)", "parameters[11](-1)", "parameters[19](-1)",
          "parameters[13](600)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake is shared by all cases, so the values written by the previous case are put back
        // to the defaults first.
        fake.parameters = {};
        ConnectToRunning();
        ASSERT_TRUE(link.PrepareConverter(c.params));
        const Calls& calls = fake.Calls();
        // The sizes are unsigned: with fewer calls than expected writes, the subtraction below
        // would wrap to a huge offset.
        ASSERT_GE(calls.size(), c.writes.size());
        // Preparation makes 9 calls, then 5 reads, then the writes. For "colour" that is 15 calls,
        // so the tail starts at 14 and holds the one write; for "all" it is 19 calls and the tail
        // holds five.
        EXPECT_EQ(Tail(calls, calls.size() - c.writes.size()), c.writes);
        // All five values are read before the first write, whichever groups are chosen. A read
        // after a write would save the run's value instead of KOMPAS's own.
        EXPECT_EQ(
            Calls(calls.end() - c.writes.size() - kReads.size(), calls.end() - c.writes.size()),
            kReads);
    }
    // These are the values left by the last case, "all", and show that the writes took effect.
    EXPECT_EQ(fake.parameters.resolution, 600);
    EXPECT_EQ(fake.parameters.greyScale, -1);
}

TEST_F(KompasLinkTest, RestoreWritesSavedValuesBackInOrder) {
    // Raw booleans as KOMPAS may keep them: any non-zero value is true and
    // goes back as -1.
    fake.parameters = {
        .colorMode = 2, .clipByFormat = 1, .greyScale = 0, .thinLines = -1, .resolution = 150};
    // The count includes the run's own five writes, so the tail below starts at the first
    // restoring write.
    const size_t prepared = Prepare({.colorMode = 0,
                                     .clipByFormat = false,
                                     .greyScale = true,
                                     .thinLines = false,
                                     .resolution = 300});
    // Shows that the run's value was in force, so that finding 150 afterwards proves a restore.
    EXPECT_EQ(fake.parameters.resolution, 300);
    link.RestoreParameters();
    EXPECT_EQ(Tail(fake.Calls(), prepared),
              (Calls{"parameters[17](2)", "parameters[49](-1)", "parameters[11](0)",
                     "parameters[19](-1)", "parameters[13](150)"}));
    EXPECT_EQ(fake.parameters.resolution, 150);
    // Saved as 1 and written back as -1: the truth value is kept, not the raw number.
    EXPECT_EQ(fake.parameters.clipByFormat, -1);
}

TEST_F(KompasLinkTest, NoConverterMeansNothingToConvertOrRestore) {
    fake.hasConverter = false;
    ConnectToRunning();
    EXPECT_FALSE(link.PrepareConverter({.resolution = 300}));
    // rfind with position 0 looks only at the start of the text, so this is a prefix test that
    // leaves the path argument open.
    EXPECT_EQ(fake.Calls().back().rfind("application[23]", 0), 0u);
    const size_t calls = fake.Calls().size();
    // Without a converter this answers false without calling KOMPAS, although the source file
    // exists.
    EXPECT_FALSE(link.ConvertFile(Drawing("a.cdw"), dir / "a.pdf"));
    link.RestoreParameters();
    EXPECT_EQ(fake.Calls().size(), calls);
    // The requested 300 was never written, so there was nothing to put back.
    EXPECT_EQ(fake.parameters.resolution, 150);
}

TEST_F(KompasLinkTest, FinishRunSetsTheModeBackOnceWhateverTheRestoreDoes) {
    const Calls normal = {kGetApp, kQueryApp, "application[26](0)"};
    struct Case {
        const char* name;
        bool restore;
        std::string failing; // a call that answers an error
        Calls calls;         // after the preparation
    };
    // Restoring writes all five saved values, even though this run changed none of them. When the
    // first write fails, the other four are skipped but the mode calls still follow.
    const Case cases[] = {
        {"restored", true, "",
         Join({{"parameters[17](1)", "parameters[49](-1)", "parameters[11](0)", "parameters[19](0)",
                "parameters[13](150)"},
               normal})},
        {"settings kept", false, "", normal},
        {"the restore fails", true, "parameters[17](1)", Join({{"parameters[17](1)"}, normal})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t prepared = Prepare();
        EXPECT_EQ(fake.mode, 2);
        fake.failingCalls = {c.failing};
        if (c.failing.empty())
            EXPECT_NO_THROW(link.FinishRun(c.restore));
        else
            EXPECT_THROW(link.FinishRun(c.restore), EAutomationError);
        fake.failingCalls.clear();
        EXPECT_EQ(Tail(fake.Calls(), prepared), c.calls);
        EXPECT_EQ(fake.mode, 0);
        // Set back once: a second finish has no mode to set back.
        const size_t finished = fake.Calls().size();
        // Unlike Shutdown, FinishRun remembers whether a mode is pending.
        link.FinishRun(false);
        EXPECT_EQ(fake.Calls().size(), finished);
    }
    // A run that never set the batch mode has none to set back.
    fake.running.clear();
    fake.canStart = false;
    KompasLink unconnected(fake, nullptr);
    fake.ClearCalls();
    // Asking for a restore makes no difference here, as nothing was saved.
    unconnected.FinishRun(true);
    EXPECT_TRUE(fake.Calls().empty());
}

TEST_F(KompasLinkTest, ConvertPassesPathsAndReadsResult) {
    const size_t prepared = Prepare();
    const fs::path source = Drawing("чертёж 1.cdw");
    const fs::path target = dir / "чертёж 1.pdf";
    EXPECT_TRUE(link.ConvertFile(source, target));
    // A conversion is exactly one call, and the space and the Cyrillic letters reach it unchanged.
    EXPECT_EQ(Tail(fake.Calls(), prepared), Calls{"converter[14](\"" + source.string() + "\", \"" +
                                                  target.string() + "\", 0, 0)"});
    EXPECT_EQ(ReadFileBytes(target).rfind("%PDF-", 0), 0u);

    fake.failingSources = {Drawing("b.cdw").string()};
    // A failed conversion is an ordinary false answer; an exception is kept for calls that return
    // an error.
    EXPECT_FALSE(link.ConvertFile(dir / "b.cdw", dir / "b.pdf"));
    EXPECT_FALSE(fs::exists(dir / "b.pdf"));
}

TEST_F(KompasLinkTest, ErrorResultsDuringRunPropagate) {
    enum Step { stPrepare, stConvert, stRestore };
    struct Case {
        std::string failing;
        Step step;
    };
    // A failing call is named by the start of its text. Arguments are given where they tell two
    // calls apart: parameters[13](300) is the run's write during preparation, parameters[13](150)
    // the restoring one.
    const Case cases[] = {
        {"kompas#103", stPrepare},         {"application.Query", stPrepare},
        {"application[26](2)", stPrepare}, {"kompas#45", stPrepare},
        {"application[23]", stPrepare},    {"converter[12]", stPrepare},
        {"parameters.Query", stPrepare},   {"parameters[16]", stPrepare},
        {"parameters[12]", stPrepare},     {"parameters[13](300)", stPrepare},
        {"converter[14]", stConvert},      {"parameters[13](150)", stRestore},
    };
    const fs::path source = Drawing("a.cdw");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        FakeKompas kompas;
        kompas.running = {"Kompas.Application.5"};
        // Attaching normally shows a status, so this also covers a null callback on a successful
        // connection.
        KompasLink fresh(kompas, nullptr);
        ASSERT_TRUE(fresh.Connect(false));
        kompas.failingCalls = {c.failing};
        // Expects the action to throw only in the case's own step and to succeed in the steps
        // before it. The result says whether to go on: false after the failing step, as a
        // half-prepared link has nothing further to test.
        auto step = [&](Step which, auto action) {
            if (c.step == which)
                EXPECT_THROW(action(), EAutomationError);
            else
                EXPECT_NO_THROW(action());
            return c.step != which;
        };
        if (!step(stPrepare, [&] { fresh.PrepareConverter({.resolution = 300}); })) continue;
        if (!step(stConvert, [&] { fresh.ConvertFile(source, dir / "a.pdf"); })) continue;
        step(stRestore, [&] { fresh.RestoreParameters(); });
    }
}

TEST_F(KompasLinkTest, ShutdownEndsOnlyWhatWeStarted) {
    const std::string kMode0 = "application[26](0)";
    const std::string kAsk = "application[13]()";
    const std::string kQuit = "kompas#82()";
    struct Case {
        const char* name;
        bool startedByUs;
        bool invisible;
        std::set<std::string> runningAtClose;
        bool keepRunning;
        std::string failing;
        Calls calls;
        bool ended;
    };
    const std::set<std::string> both = {"Kompas.Application.5", "KSINVISIBLE.Application.5"};
    // Closing first sets the mode to 0, then asks application[13], and quits only if KOMPAS was
    // started by us and need not stay. An attached invisible one is first looked up under both
    // identifiers, and if either is missing nothing more is called. Any error stops the sequence
    // at that point, so KOMPAS is left running when in doubt.
    const Case cases[] = {
        {"attached", false, false, both, false, "", {kGetApp, kQueryApp, kMode0}, false},
        {"started",
         true,
         false,
         both,
         false,
         "",
         {kGetApp, kQueryApp, kMode0, kGetApp, kQueryApp, kAsk, kQuit},
         true},
        {"started, must keep running",
         true,
         false,
         both,
         true,
         "",
         {kGetApp, kQueryApp, kMode0, kGetApp, kQueryApp, kAsk},
         false},
        {"invisible, both running",
         true,
         true,
         both,
         false,
         "",
         {kGetApp, kQueryApp, kMode0, kGetApp, kQueryApp, kAsk, kQuit},
         true},
        // An invisible KOMPAS registers its own identifier only; ended all the same.
        {"invisible, started",
         true,
         true,
         {"KSINVISIBLE.Application.5"},
         false,
         "",
         {kGetApp, kQueryApp, kMode0, kGetApp, kQueryApp, kAsk, kQuit},
         true},
        {"invisible, attached, both running",
         false,
         true,
         both,
         false,
         "",
         {kFindInvisible, kFindKompas, kGetApp, kQueryApp, kMode0},
         false},
        {"invisible, attached, invisible gone",
         false,
         true,
         {"Kompas.Application.5"},
         false,
         "",
         {kFindInvisible},
         false},
        {"invisible, attached, visible gone",
         false,
         true,
         {"KSINVISIBLE.Application.5"},
         false,
         "",
         {kFindInvisible, kFindKompas},
         false},
        {"mode fails", true, false, both, false, kMode0, {kGetApp, kQueryApp, kMode0}, false},
        {"check fails",
         true,
         false,
         both,
         false,
         "application[13]",
         {kGetApp, kQueryApp, kMode0, kGetApp, kQueryApp, kAsk},
         false},
        {"lookup fails", false, true, both, false, "FindRunning", {kFindInvisible}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKompas kompas;
        // An empty set makes Connect start KOMPAS, and the full set makes it attach under either
        // identifier. This is how each case gets its started-by-us mark.
        kompas.running = c.startedByUs ? std::set<std::string>{} : both;
        std::vector<std::string> shown;
        KompasLink fresh(kompas, [&](const std::string& text) { shown.push_back(text); });
        ASSERT_TRUE(fresh.Connect(c.invisible));
        ASSERT_EQ(fresh.KompasStartedByUs(), c.startedByUs);
        ASSERT_TRUE(fresh.PrepareConverter({}));
        kompas.ClearCalls();
        shown.clear();
        // Changed only after connecting and preparing, so these settings affect the closing alone.
        // Failing "FindRunning" any earlier would already break Connect.
        kompas.running = c.runningAtClose;
        kompas.keepRunning = c.keepRunning;
        kompas.failingCalls = {c.failing};
        // Errors from KOMPAS stay inside Shutdown, unlike those during a run, which are passed on.
        EXPECT_NO_THROW(fresh.Shutdown(c.invisible));
        EXPECT_EQ(kompas.Calls(), c.calls);
        EXPECT_EQ(kompas.ended, c.ended);
        EXPECT_EQ(shown, c.ended ? std::vector<std::string>{"Закрытие Компаса..."}
                                 : std::vector<std::string>{});
    }
}

TEST_F(KompasLinkTest, ShutdownWithoutKompasDoesNothing) {
    link.Shutdown(false);
    // The invisible form does not even look up the identifiers when the link never connected.
    link.Shutdown(true);
    EXPECT_TRUE(fake.Calls().empty());
}
