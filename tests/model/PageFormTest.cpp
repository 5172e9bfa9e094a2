// A page's form: its /Matrix maps the shown box, turned by each /Rotate, onto
// the displayed page with its lower left corner at the origin, and the page
// of paper that shows it scales it down to fit within the margins, centred.
#include <gtest/gtest.h>

#include <cmath>

#include "ModelTestSupport.h"
#include "PDArray.h"
#include "PDPage.h"
#include "PDPageForm.h"
#include "PDStream.h"

namespace {

TEST(PageForm, MatrixShowsTheBoxTurnedByEachRotation) {
    struct Case {
        int rotate;
        double width, height; // as displayed
    };
    // A crop box of 200 x 100 at (10, 20) inside a larger media box.
    for (const Case& c : {Case{0, 200, 100}, Case{90, 100, 200}, Case{180, 200, 100},
                          Case{270, 100, 200}, Case{-90, 100, 200}, Case{450, 100, 200}}) {
        SCOPED_TRACE(c.rotate);
        auto document = OpenBytes(PdfOfPages({{"/MediaBox [0 0 500 500] /CropBox [210 120 10 20] "
                                               "/Resources << /ProcSet [/PDF] >> /Rotate " +
                                                   std::to_string(c.rotate),
                                               "0 0 m 1 1 l S"}}));
        TvqPDPage& page = *document->PageAt(1);
        const TvqPDPageForm form(page);
        EXPECT_EQ(form.Width(), c.width);
        EXPECT_EQ(form.Height(), c.height);
        const auto& m = form.Matrix();
        // Each corner of the box lands on a corner of the displayed page; the
        // box's top left corner where a viewer shows it after the turn.
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        for (const auto& [x, y] :
             {std::pair{10.0, 20.0}, {210.0, 20.0}, {10.0, 120.0}, {210.0, 120.0}}) {
            const double u = m[0] * x + m[2] * y + m[4];
            const double v = m[1] * x + m[3] * y + m[5];
            minX = std::min(minX, u), maxX = std::max(maxX, u);
            minY = std::min(minY, v), maxY = std::max(maxY, v);
        }
        EXPECT_EQ(minX, 0);
        EXPECT_EQ(minY, 0);
        EXPECT_EQ(maxX, c.width);
        EXPECT_EQ(maxY, c.height);
        const double topLeftU = m[0] * 10 + m[2] * 120 + m[4];
        const double topLeftV = m[1] * 10 + m[3] * 120 + m[5];
        const int turns = ((c.rotate % 360) + 360) % 360 / 90;
        const std::pair<double, double> shownAt[] = {
            {0, c.height}, {c.width, c.height}, {c.width, 0}, {0, 0}};
        EXPECT_EQ(topLeftU, shownAt[turns].first);
        EXPECT_EQ(topLeftV, shownAt[turns].second);

        // The form holds the page's content and resources; the page is left.
        auto* stream = As<TvqPDStream>(document->BaseDoc()->ObjectByNumber(form.ObjectNumber()));
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->Dictionary()->LookupRaw("Resources"));
        EXPECT_EQ(stream->DecodedBytes(), "0 0 m 1 1 l S");
        EXPECT_TRUE(page.Dict()->LookupRaw("Contents"));
    }
}

TEST(PageForm, PaperFitsTheSheetWithinItsMarginsNeverEnlarged) {
    struct Case {
        const char* page;
        double scale, paperWidth, paperHeight;
    };
    const TvqPDPaper paper{300, 400, 10};
    for (const Case& c : {Case{"/MediaBox [0 0 100 50]", 1, 400, 300},    // small: as it is
                          Case{"/MediaBox [0 0 760 560]", 0.5, 400, 300}, // lies: landscape
                          Case{"/MediaBox [0 0 760 560] /Rotate 90", 380.0 / 760, 300, 400},
                          Case{"/MediaBox [0 0 280 1520]", 0.25, 300, 400}}) {
        SCOPED_TRACE(c.page);
        auto document = OpenBytes(PdfOfPages({{c.page, ""}}));
        TvqPDPage& page = *document->PageAt(1);
        const TvqPDPageForm form(page);
        const auto m = form.FitMatrix(paper);
        EXPECT_DOUBLE_EQ(m[0], c.scale);
        EXPECT_DOUBLE_EQ(m[3], c.scale);
        EXPECT_DOUBLE_EQ(m[4], (c.paperWidth - c.scale * form.Width()) / 2);
        EXPECT_DOUBLE_EQ(m[5], (c.paperHeight - c.scale * form.Height()) / 2);
        form.ShowOn(page, paper);
        EXPECT_EQ(page.PageSize().Width, c.paperWidth);
        EXPECT_EQ(page.PageSize().Height, c.paperHeight);
        EXPECT_EQ(page.Rotation(), 0);
    }
}

} // namespace
