#include <gtest/gtest.h>

#include "AppTestSupport.h"

using Option = bool BatchOptions::*;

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
    const ConvParams params = options.ConversionParams();
    EXPECT_FALSE(params.colorMode || params.clipByFormat || params.greyScale || params.thinLines ||
                 params.resolution);
}

TEST(BatchOptionsTest, RadioItemsGiveConverterValues) {
    BatchOptions options;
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
    options.clip = ClipItem::MIClip1;
    options.greyScale = GreyScaleItem::MIGreyScale2;
    options.thinLines = ThinLinesItem::MIThinLines1;
    EXPECT_EQ(options.ConversionParams().clipByFormat, true);
    EXPECT_EQ(options.ConversionParams().greyScale, false);
    EXPECT_EQ(options.ConversionParams().thinLines, true);
    options.clip = ClipItem::MIClip2;
    EXPECT_EQ(options.ConversionParams().clipByFormat, false);
}

TEST_F(CoreTest, FormActivateAppliesSwitchesAndListsFiles) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<Option> turnedOn;
        std::string list;
        bool runDue;
    };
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
        core.Options() = BatchOptions();
        window.list.clear();
        EXPECT_EQ(core.FormActivate(c.arguments), c.runDue);
        BatchOptions expected;
        for (Option option : c.turnedOn)
            expected.*option = true;
        EXPECT_EQ(core.Options(), expected);
        EXPECT_EQ(window.list, c.list);
    }
}

TEST_F(CoreTest, SwitchesNeverTurnOptionsOff) {
    core.Options().MIAutoExit = true;
    core.FormActivate({"-e", "-e"});
    core.FormActivate({"-e"});
    EXPECT_TRUE(core.Options().MIAutoExit);
    EXPECT_TRUE(core.Options().MITopmost);
}
