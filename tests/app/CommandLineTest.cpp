#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "CommandLine.h"
#include "ConsoleArguments.h"

using Option = bool BatchOptions::*;

// allOff differs from the defaults in MITopmost alone, so the loop checks that the nine other
// switches start out off.
TEST(BatchOptionsTest, DefaultsLeaveKompasAlone) {
    const BatchOptions options;
    EXPECT_TRUE(options.MITopmost);
    BatchOptions allOff;
    allOff.MITopmost = false;
    for (Option option :
         {&BatchOptions::MIAutoExit, &BatchOptions::MIInvisible, &BatchOptions::MISubFolders,
          &BatchOptions::MIOverwrite, &BatchOptions::MIExeSave, &BatchOptions::MISplitPDF,
          &BatchOptions::MIMergePDF, &BatchOptions::MIDistrByFormat,
          &BatchOptions::MISaveConvParams})
        EXPECT_FALSE(allOff.*option);
    // Without a choice all five parameters test false. In a run this means that nothing is written
    // to KOMPAS before the conversion.
    const ConvParams params = options.ConversionParams();
    EXPECT_FALSE(params.colorMode || params.clipByFormat || params.greyScale || params.thinLines ||
                 params.resolution);
}

TEST(BatchOptionsTest, RadioItemsGiveConverterValues) {
    BatchOptions options;
    // The mode is one less than the item's number: MIColor1 gives 0 and MIColor4 gives 3.
    const std::pair<ColorItem, int> colors[] = {{ColorItem::MIColor1, 0},
                                                {ColorItem::MIColor2, 1},
                                                {ColorItem::MIColor3, 2},
                                                {ColorItem::MIColor4, 3}};
    for (const auto& [item, mode] : colors) {
        options.color = item;
        EXPECT_EQ(options.ConversionParams().colorMode, mode);
    }
    const std::pair<ResItem, int> resolutions[] = {{ResItem::MIRes1, 96},
                                                   {ResItem::MIRes2, 150},
                                                   {ResItem::MIRes3, 300},
                                                   {ResItem::MIRes4, 600}};
    for (const auto& [item, dpi] : resolutions) {
        options.resolution = item;
        EXPECT_EQ(options.ConversionParams().resolution, dpi);
    }
    // For these three pairs the first item means on and the second off, so MIGreyScale2 gives
    // false.
    options.clip = ClipItem::MIClip1;
    options.greyScale = GreyScaleItem::MIGreyScale2;
    options.thinLines = ThinLinesItem::MIThinLines1;
    EXPECT_EQ(options.ConversionParams().clipByFormat, true);
    EXPECT_EQ(options.ConversionParams().greyScale, false);
    EXPECT_EQ(options.ConversionParams().thinLines, true);
    options.clip = ClipItem::MIClip2;
    EXPECT_EQ(options.ConversionParams().clipByFormat, false);
}

TEST_F(CoreTest, CommandLineAppliesSwitchesAndListsFiles) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<Option> turnedOn;
        std::string list;
        bool runDue;
    };
    // Switches match whole and by case: "-E", "--s" and "-sm" do nothing. Files are kept as typed
    // if their type is accepted, and a repeat that differs in case alone is dropped: "a.pdf" after
    // "A.PDF" adds no line. All seven switches without a file leave no run due.
    const Case cases[] = {
        {"nothing", {}, {}, "", false},
        {"no switches", {"-E", "-x", "e", "--s", "-sm", "readme.txt"}, {}, "", false},
        {"files and switches",
         {"x.cdw", "-s", "-m"},
         {&BatchOptions::MISplitPDF, &BatchOptions::MIMergePDF},
         "x.cdw",
         true},
        {"every switch",
         {"-e", "-i", "-n", "-s", "-m", "-f", "-o"},
         {&BatchOptions::MIAutoExit, &BatchOptions::MIInvisible, &BatchOptions::MIExeSave,
          &BatchOptions::MISplitPDF, &BatchOptions::MIMergePDF, &BatchOptions::MIDistrByFormat,
          &BatchOptions::MIOverwrite},
         "",
         false},
        {"files as given, once",
         {"A.PDF", "sub/b.Kdw", "c.docx", "-o", "a.pdf", "d.frw"},
         {&BatchOptions::MIOverwrite},
         "A.PDF\nsub/b.Kdw\nd.frw",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one core and window, so options and list start afresh each time.
        core.Options() = BatchOptions();
        window.list.clear();
        EXPECT_EQ(ApplyCommandLine(core, c.arguments), c.runDue);
        // Starts from the defaults, so a switch that also sets some other option fails the
        // comparison.
        BatchOptions expected;
        for (Option option : c.turnedOn)
            expected.*option = true;
        EXPECT_EQ(core.Options(), expected);
        EXPECT_EQ(window.list, c.list);
    }
}

// A switch sets its option and does not toggle it, so repeating "-e" within one call or across
// calls leaves it on.
TEST_F(CoreTest, SwitchesNeverTurnOptionsOff) {
    core.Options().MIAutoExit = true;
    ApplyCommandLine(core, {"-e", "-e"});
    ApplyCommandLine(core, {"-e"});
    EXPECT_TRUE(core.Options().MIAutoExit);
    EXPECT_TRUE(core.Options().MITopmost);
}

TEST_F(CoreTest, FoldersAreDroppedInCommandLineOrderWithTheFiles) {
    Touch("in/b.pdf");
    Touch("in/b.txt");
    Touch("in/sub/c.cdw");
    Touch("a.pdf");
    EXPECT_TRUE(ApplyCommandLine(core, {At("in"), At("none"), "-s", At("a.pdf")}));
    // A missing folder is no folder; sub-folders only as the option says.
    EXPECT_EQ(window.list, At("in/b.pdf") + "\n" + At("a.pdf"));
    EXPECT_TRUE(core.Options().MISplitPDF);

    window.list.clear();
    core.Options().MISubFolders = true;
    EXPECT_TRUE(ApplyCommandLine(core, {At("a.pdf"), At("in")}));
    EXPECT_EQ(window.list, At("a.pdf") + "\n" + At("in/b.pdf") + "\n" + At("in/sub/c.cdw"));
}

TEST_F(CoreTest, OutputDirTakesTheNextArgumentAsItsFolder) {
    Touch("out/a.pdf");
    Touch("b.pdf");
    // The folder is not processed, even where it holds files or has a PDF's name.
    EXPECT_TRUE(ApplyCommandLine(core, {"--output-dir", At("out"), At("b.pdf")}));
    EXPECT_EQ(core.Options().outputDir, At("out"));
    EXPECT_EQ(window.list, At("b.pdf"));

    window.list.clear();
    EXPECT_FALSE(ApplyCommandLine(core, {"-m", "--output-dir", "x.pdf"}));
    EXPECT_EQ(core.Options().outputDir, "x.pdf");
    EXPECT_EQ(window.list, "");
    // After "--" it is a name like any other; a last one without a folder does nothing.
    EXPECT_FALSE(ApplyCommandLine(core, {"--", "--output-dir", "--output-dir"}));
    EXPECT_FALSE(ApplyCommandLine(core, {"--output-dir"}));
    EXPECT_EQ(core.Options().outputDir, "x.pdf");
}

TEST(ConsoleArgumentsTest, ConsoleOptionsSetMenuItemsAndPassTheRestOn) {
    BatchOptions expected;
    expected.MISubFolders = expected.MISaveConvParams = true;
    expected.color = ColorItem::MIColor4;
    expected.clip = ClipItem::MIClip2;
    expected.greyScale = GreyScaleItem::MIGreyScale1;
    expected.thinLines = ThinLinesItem::MIThinLines2;
    expected.resolution = ResItem::MIRes1;
    expected.MIBookmarks = expected.MIPageLabels = false;
    expected.orientation = OrientItem::MIOrient2;
    expected.review = ReviewItem::MIReview2;
    BatchOptions options;
    const ConsoleArguments parsed = ParseConsoleArguments(
        {"-s", "--color=object", "a.pdf", "--clip=off", "--grey=on", "--thin=off",
         "--resolution=96", "--save-params", "--subfolders", "--no-bookmarks", "--orient=landscape",
         "--no-page-labels", "--review=A4", "-sm", "dir"},
        options);
    EXPECT_EQ(options, expected);
    EXPECT_EQ(parsed.program, (std::vector<std::string>{"-s", "a.pdf", "-s", "-m", "dir"}));
    EXPECT_FALSE(parsed.help);
    EXPECT_FALSE(parsed.formats || parsed.csv);
    const ConsoleArguments formats = ParseConsoleArguments({"--csv", "--formats", "d"}, options);
    EXPECT_TRUE(formats.formats && formats.csv);
    EXPECT_EQ(formats.program, std::vector<std::string>{"d"});
    EXPECT_EQ(parsed.error, "");

    struct Case {
        std::vector<std::string> arguments;
        std::string error;
        bool help;
    };
    const Case cases[] = {
        {{"--color=kompas", "--resolution=600"}, "", false},
        {{"--color=Black"},
         "invalid value in --color=Black (expected kompas|black|view|layer|object)",
         false},
        {{"--resolution=", "--bogus"},
         "invalid value in --resolution= (expected kompas|96|150|300|600)",
         false},
        {{"--orient=portrait", "--orient=drawn", "--review=A3", "--review=none"}, "", false},
        {{"--orient=upright"},
         "invalid value in --orient=upright (expected drawn|portrait|landscape)",
         false},
        {{"--review=a3"}, "invalid value in --review=a3 (expected none|A3|A4)", false},
        {{"--subfolder"}, "unknown option --subfolder", false},
        {{"-h"}, "", true},
        {{"x.pdf", "--help"}, "", true},
        // Short switches: unknown ones are refused, alone or in a bundle,
        // whatever the program's own command line would do with them.
        {{"-F", "drawings"}, "unknown option -F", false},
        {{"-x"}, "unknown option -x", false},
        {{"-q"}, "unknown option -q", false},
        {{"-v"}, "unknown option -v", false},
        {{"-E"}, "unknown option -E", false},
        {{"-smF"}, "unknown option -F in -smF", false},
        {{"-sh"}, "", true},
        {{"-m.pdf"},
         "unknown option -. in -m.pdf (a file whose name begins with \"-\" goes after \"--\")",
         false},
        {{"--", "-F", "-m.pdf"}, "", false},
        {{"-"}, "", false},
        {{"--password"}, "--password needs a value", false},
        {{"--password-file"}, "--password-file needs a value", false},
        {{"--output-dir"}, "--output-dir needs a value", false},
    };
    for (const Case& c : cases) {
        BatchOptions any;
        const ConsoleArguments result = ParseConsoleArguments(c.arguments, any);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.help, c.help);
    }
    const ConsoleArguments bundled = ParseConsoleArguments({"-smf", "-o", "-eni", "."}, options);
    EXPECT_EQ(bundled.error, "");
    EXPECT_EQ(bundled.program,
              (std::vector<std::string>{"-s", "-m", "-f", "-o", "-e", "-n", "-i", "."}));
    const ConsoleArguments json = ParseConsoleArguments({"--formats", "--json", "d"}, options);
    EXPECT_TRUE(json.formats && json.json && !json.csv);

    // The output folder in both forms; the last one given counts.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--output-dir", "out dir", "a.pdf"},
          std::vector<std::string>{"--output-dir=first", "a.pdf", "--output-dir=out dir"}}) {
        BatchOptions withFolder;
        const ConsoleArguments result = ParseConsoleArguments(arguments, withFolder);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(withFolder.outputDir, "out dir");
        EXPECT_EQ(result.program, std::vector<std::string>{"a.pdf"});
    }

    BatchOptions kompasOwn;
    kompasOwn.color = ColorItem::MIColor2;
    ParseConsoleArguments({"--color=kompas"}, kompasOwn);
    EXPECT_EQ(kompasOwn.color, ColorItem::MIColor0);
}

TEST_F(CoreTest, PasswordFilesGivePasswordsInCommandLineOrder) {
    // Lines may end in CR LF; empty lines give nothing (the empty password
    // is tried anyway), and spaces belong to the password.
    Touch("one.txt", "first\r\n\n second \n");
    Touch("two.txt", "third");
    Touch("empty.txt", "");
    BatchOptions options;
    const ConsoleArguments parsed = ParseConsoleArguments(
        {"--password", "p0", "--password-file", At("one.txt"), "--password-file=" + At("two.txt"),
         "--password-file", At("empty.txt"), "a.pdf"},
        options);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(options.passwords, (std::vector<std::string>{"p0", "first", " second ", "third"}));
    EXPECT_EQ(parsed.program, std::vector<std::string>{"a.pdf"});

    BatchOptions none;
    const ConsoleArguments missing =
        ParseConsoleArguments({"--password-file", At("missing.txt"), "a.pdf"}, none);
    EXPECT_EQ(missing.error,
              "cannot read password file " + At("missing.txt") + ": no such file or directory");
    EXPECT_TRUE(none.passwords.empty());
}
