// How a failure is told to the user: a damaged file says what is broken and
// where, a fault of the program never blames the file.
#include <gtest/gtest.h>

#include "FixturePdf.h"
#include "Leafwright.h"
#include "PDFDocument.h"
#include "PdfFailure.h"
#include "TestSupport.h"

namespace {

// Why the file of these objects (1 the catalog) does not open; empty when it does.
std::string WhyNotOpened(const std::vector<std::string>& objects, const std::string& trailer) {
    TempDir dir;
    WriteFileBytes(dir / "file.pdf", BuildPdf(objects, trailer));
    TvqPDFDocument document;
    try {
        LoadPdf(document, (dir / "file.pdf").string(), "");
    } catch (const EFailure& error) {
        return Why(error);
    }
    return {};
}

} // namespace

TEST(FailureWords, DamageSaysWhereAndMisuseIsNoDamage) {
    EXPECT_EQ(Why(Located(ExBadPage(), 12, 3456)),
              "damaged beyond repair (Bad Page object, object 12, at byte 3456)");
    EXPECT_EQ(Why(ExMisuse("The document is not being written")),
              "internal error (The document is not being written)");
    // A catalog without a page tree names its object.
    EXPECT_EQ(WhyNotOpened({"<< /Type /Catalog >>"}, "/Root 1 0 R"),
              "damaged beyond repair (No Page Entry in Catalog, object 1)");
}
