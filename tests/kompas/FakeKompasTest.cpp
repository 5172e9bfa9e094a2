/*
 * The fake KOMPAS is itself put to the test here, since the link tests rest on its behaviour. Two
 * tests drive it through KompasLink in the order connect, prepare, convert, and look at the PDF it
 * leaves; the last one calls its objects directly and expects an exception for a wrong member,
 * interface or kind. The program identifier must be in the running set beforehand, so that the
 * link attaches instead of starting a KOMPAS.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "AutomationError.h"
#include "FakeKompas.h"
#include "KompasLink.h"
#include "KompasMembers.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace KompasMembers;

TEST(FakeKompasTest, ConvertsIntoValidPdfWithOnePagePerSheet) {
    TempDir dir;
    const std::vector<FakeSheet> sheets = {{210, 297}, {420, 297}, {1189, 1682}, {630, 297}};
    FakeKompas fake;
    fake.running = {kProgId};
    const std::string source = (dir / "parts.spw").string();
    WriteFileBytes(source, "parts list");
    // The sheets are keyed by the source path as text, so the same string serves as key and as the
    // argument of ConvertFile.
    fake.sheets[source] = sheets;
    KompasLink link(fake, nullptr);
    ASSERT_TRUE(link.Connect(false));
    ASSERT_TRUE(link.PrepareConverter({}));
    ASSERT_TRUE(link.ConvertFile(source, dir / "parts.pdf"));

    const QpdfCheck check = CheckWithQpdf(dir / "parts.pdf");
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos)
        << check.output;

    const auto sizes = PdfPageSizes(dir / "parts.pdf");
    // The loop below indexes sizes by the sheet number, so a differing page count has to stop the
    // test here.
    ASSERT_EQ(sizes.size(), sheets.size());
    for (size_t i = 0; i < sheets.size(); ++i) {
        // PDF sizes are in points, 72 to the inch of 25.4 mm: 210 x 297 mm becomes about 595.28 x
        // 841.89. The tolerance leaves room for rounding in the file.
        EXPECT_NEAR(sizes[i].first, sheets[i].widthMm * 72 / 25.4, 0.01) << "page " << i + 1;
        EXPECT_NEAR(sizes[i].second, sheets[i].heightMm * 72 / 25.4, 0.01) << "page " << i + 1;
    }
}

TEST(FakeKompasTest, ConvertFailsForMissingSourceOrUnwritableTarget) {
    TempDir dir;
    FakeKompas fake;
    fake.running = {kProgId};
    KompasLink link(fake, nullptr);
    ASSERT_TRUE(link.Connect(false));
    ASSERT_TRUE(link.PrepareConverter({}));
    WriteFileBytes(dir / "a.cdw", "drawing");
    // Both failures come back as false, not as exceptions, and the same prepared link still
    // converts the next file.
    EXPECT_FALSE(link.ConvertFile(dir / "missing.cdw", dir / "missing.pdf"));
    EXPECT_FALSE(link.ConvertFile(dir / "a.cdw", dir / "no folder" / "a.pdf"));
    EXPECT_TRUE(link.ConvertFile(dir / "a.cdw", dir / "a.pdf")); // one A4 sheet by default
    EXPECT_EQ(PdfPageSizes(dir / "a.pdf").size(), 1u);
}

// The fake answers only the members with the kinds the link must use, so a
// link that calls the wrong member, interface or kind fails its tests.
TEST(FakeKompasTest, RefusesCallsOutsideKompasMembers) {
    FakeKompas fake;
    fake.running = {kProgId};
    const AutoObjectRef kompas = fake.FindRunning(kProgId);
    const AutoObjectRef application =
        kompas->Invoke(kDispApplication, {}).AsObject()->Query(kApplicationIid);
    const AutoValue library = AutoValue::String("/opt/kompas/Bin/Pdf2d.dll");

    EXPECT_THROW(kompas->Query(kApplicationIid), EAutomationError); // late bound only
    EXPECT_THROW(kompas->Call(kAppMode, {AutoValue::Int(2)}, akEmpty), EAutomationError);
    EXPECT_THROW(kompas->Invoke(kDispFolder, {AutoValue::Int(4)}), EAutomationError);
    EXPECT_THROW(application->Query(kParametersIid), EAutomationError);
    EXPECT_THROW(application->Call(kAppMode, {AutoValue::Bool(true)}, akEmpty), EAutomationError);
    // The library path must arrive boxed in a variant; the same text as a plain string is refused,
    // while the boxed call below succeeds.
    EXPECT_THROW(application->Call(kAppConverter, {library}, akObject), EAutomationError);
    EXPECT_THROW(application->Call(kAppKeepRunning, {}, akInt), EAutomationError);

    const AutoObjectRef converter =
        application->Call(kAppConverter, {library.Boxed()}, akObject).AsObject();
    const AutoObjectRef parameters =
        converter->Call(kConverterParameters, {AutoValue::Int(0)}, akObject)
            .AsObject()
            ->Query(kParametersIid);
    // The writing member's number is one above the reading one. The kind counts, not the number:
    // -1 is the raw form of true, yet as an integer it is refused here.
    EXPECT_THROW(parameters->Call(kParGreyScale + 1, {AutoValue::Int(-1)}, akEmpty),
                 EAutomationError);
    EXPECT_THROW(parameters->Call(kParResolution + 1, {AutoValue::Bool(true)}, akEmpty),
                 EAutomationError);
    EXPECT_THROW(parameters->Call(14, {}, akInt), EAutomationError);
    EXPECT_EQ(fake.Calls().back(), "parameters[14]()"); // refused calls are recorded too
}
