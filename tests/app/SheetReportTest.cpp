// The sheet report's bytes: a UTF-8 byte-order mark, so that spreadsheets
// read its Cyrillic names, then the header and one quoted-where-needed row
// per sheet, rows ended by CR LF.
#include <gtest/gtest.h>

#include "SheetReport.h"

TEST(SheetReportTest, StartsWithAByteOrderMarkAndQuotesWhereNeeded) {
    SheetRow row;
    row.source = "/чертежи/план, лист \"1\".pdf";
    row.sourcePage = 2;
    row.format = "A4";
    row.widthMm = 210;
    row.heightMm = 297;
    row.output = "/чертежи/чертежи_merged.pdf";
    row.outputPage = 1;
    row.turned = true;
    row.reviewPage = 3;
    EXPECT_EQ(SheetReportText({row}),
              "\xEF\xBB\xBF"
              "source,source_page,format,width_mm,height_mm,a4_equivalents,output,output_page,"
              "turned,review_page\r\n"
              "\"/чертежи/план, лист \"\"1\"\".pdf\",2,A4,210.0,297.0,1.00,"
              "/чертежи/чертежи_merged.pdf,1,1,3\r\n");
    EXPECT_EQ(SheetReportText({}).rfind("\xEF\xBB\xBF"
                                        "source,",
                                        0),
              0u);
}
