// The empty document a component without a document starts from, and a page
// without a box.
#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "FixturePdf.h"
#include "PeerTools.h"

namespace {
// A one-page PDF whose page has no media box.
std::string PageWithoutABox() {
    FixturePdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    return pdf.Finish("/Root 1 0 R");
}
} // namespace

TEST(EmptyDocument, IsLoadedWithoutPagesAndTakesPagesLikeAnyOther) {
    TvqCustomPDFDocument document;
    document.LoadEmptyDocument();
    EXPECT_TRUE(document.IsLoaded());
    EXPECT_EQ(document.PageCount(), 0);
    EXPECT_EQ(document.HeaderVersion(), "1.4");
    EXPECT_TRUE(document.Warnings().empty());

    // Pages appended to it are written as a sound file of that version.
    PlatformMemoryStream bytes(PageWithoutABox());
    TvqCustomPDFDocument source;
    ASSERT_TRUE(source.OpenStream(bytes, ""));
    document.AppendPagesOf(source, TvqPageNumbers{1, 1});
    TempDir dir;
    const std::string out = (dir / "two.pdf").string();
    document.WriteToFile(out, false, false);
    ExpectClean(out);
    EXPECT_EQ(QpdfPageCount(out), 2);
    EXPECT_EQ(ReadFileBytes(out).substr(0, 9), "%PDF-1.4\r");
}

TEST(EmptyDocument, APageWithoutABoxIsShownAsUSLetterAndSaysSo) {
    PlatformMemoryStream bytes(PageWithoutABox());
    TvqCustomPDFDocument document;
    ASSERT_TRUE(document.OpenStream(bytes, ""));
    EXPECT_EQ(document.PageCount(), 1);
    EXPECT_TRUE(document.Warnings().empty());
    // Asked for its size, the page without a box is shown as US Letter, as
    // readers show it, and says so.
    EXPECT_EQ(document.PageSizeIn(1, muPoints), std::make_pair(612.0, 792.0));
    ASSERT_EQ(document.Warnings().size(), 1u);
    EXPECT_NE(document.Warnings()[0].find("US Letter"), std::string::npos);
}
