// The file a save writes: layout, numbering, trailer, the save pipeline's
// options and security request, and incremental updates.
#include <gtest/gtest.h>

#include "CorpusFilters.h"
#include "FixturePdf.h"
#include "Leafwright.h"
#include "PeerTools.h"
#include "SaveTestSupport.h"
#include "TestSupport.h"

namespace {

// Catalog 12 over a three-level page tree: root 5 holds node 6 (pages 7 and
// 8) and page 9; each page shows its number.
std::string ThreeLevelTree(const std::string& header = "%PDF-1.4\n",
                           const std::string& infoTitle = "(Title)") {
    FixturePdf pdf(header);
    pdf.Object(12, "<< /Type /Catalog /Pages 5 0 R >>");
    pdf.Object(5, "<< /Type /Pages /Kids [6 0 R 9 0 R] /Count 3 /MediaBox [0 0 200 200] >>");
    pdf.Object(6, "<< /Type /Pages /Parent 5 0 R /Kids [7 0 R 8 0 R] /Count 2 >>");
    for (int page = 1; page <= 3; ++page) {
        const int number = page == 3 ? 9 : page + 6;
        pdf.Object(number, "<< /Type /Page /Parent " + std::string(page == 3 ? "5" : "6") +
                               " 0 R /Contents " + std::to_string(20 + page) + " 0 R >>");
        pdf.Stream(20 + page, "",
                   "BT /F1 24 Tf 20 100 Td (page " + std::to_string(page) + ") Tj ET");
    }
    pdf.Object(30, "<< /Title " + infoTitle + " /CreationDate (D:20240102030405) >>");
    return pdf.Finish("/Root 12 0 R /Info 30 0 R /ID [<AA> <BB>]");
}

// The number after "startxref".
int64_t StartXref(const std::string& file) {
    const size_t at = file.rfind("startxref\r\n");
    return at == std::string::npos ? -1 : std::stoll(file.substr(at + 11));
}

// Writes bytes to a file of the folder and runs qpdf --check on it.
QpdfCheck Check(const TempDir& dir, const std::string& bytes, const std::string& password = {}) {
    const auto path = dir / "written.pdf";
    WriteFileBytes(path, bytes);
    return CheckWithQpdf(path, password);
}

// The file with its streams decoded, by qpdf.
std::string Uncompressed(const std::string& bytes) {
    TempDir dir;
    WriteFileBytes(dir / "in.pdf", bytes);
    return QpdfUncompressed(dir / "in.pdf");
}

// Whether the text starts with the pattern, in which "#" stands for an
// uppercase hexadecimal digit.
bool MatchesWithHex(std::string_view text, std::string_view pattern) {
    if (text.size() < pattern.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (pattern[i] == '#' ? !hex : c != pattern[i]) return false;
    }
    return true;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(Writer, FullRewriteLaysOutHeaderObjectsSectionAndTrailer) {
    auto document = OpenBytes(ThreeLevelTree());
    const std::string file = SaveToBytes(*document);

    EXPECT_EQ(file.substr(0, 17), "%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n");
    // The catalog, 12 in the source, is object 1; the section lists 0 to N
    // and every entry points at the line that opens its object.
    const int64_t xref = StartXref(file);
    ASSERT_GT(xref, 0);
    const std::string tail = file.substr(static_cast<size_t>(xref));
    ASSERT_EQ(tail.substr(0, 8), "xref\r\n0 ");
    const int size = std::stoi(tail.substr(8));
    const size_t entries = tail.find("\r\n", 8) + 2;
    ASSERT_EQ(tail.substr(entries, 20), "0000000000 65535 f\r\n");
    for (int number = 1; number < size; ++number) {
        const std::string line = tail.substr(entries + 20 * static_cast<size_t>(number), 20);
        ASSERT_EQ(line.substr(10), " 00000 n\r\n");
        const size_t offset = std::stoul(line.substr(0, 10));
        EXPECT_EQ(file.substr(offset, std::to_string(number).size() + 8),
                  std::to_string(number) + " 0 obj\r\n");
    }
    const size_t catalog = file.find("1 0 obj\r\n<<");
    EXPECT_NE(file.find("/Type /Catalog", catalog), std::string::npos);
    // Keys in the order the writer adds them; the information dictionary
    // comes after the catalog, its tree and three pages with their contents.
    EXPECT_NE(file.find("trailer\r\n<</Size " + std::to_string(size) +
                        " /Root 1 0 R /Info 9 0 R /ID [ <AA> <BB> ] >>\r\nstartxref\r\n"),
              std::string::npos)
        << file.substr(file.rfind("trailer"));
    EXPECT_EQ(file.substr(file.size() - 7), "\r\n%%EOF");

    // The tree is flat: one /Pages node whose /Kids lists the three pages.
    EXPECT_EQ(Occurrences(file, "/Type /Pages"), 1u);
    EXPECT_EQ(Occurrences(file, "/Type /Page "), 3u);
    TempDir dir;
    const QpdfCheck check = Check(dir, file);
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(QpdfPageCount(dir / "written.pdf"), 3);
}

TEST(Writer, DeletedPageIsNotWritten) {
    auto document = OpenBytes(ThreeLevelTree());
    document->DeletePage(2);
    const std::string file = SaveToBytes(*document);
    const std::string text = Uncompressed(file);
    EXPECT_NE(text.find("(page 1)"), std::string::npos);
    EXPECT_EQ(text.find("(page 2)"), std::string::npos);
    EXPECT_NE(text.find("(page 3)"), std::string::npos);
    EXPECT_EQ(OpenBytes(file)->PageCount(), 2);
}

TEST(Writer, HeaderCarriesTheSourceVersion) {
    const struct {
        const char* header;
        const char* written;
    } cases[] = {
        {"%PDF-1.6\n", "%PDF-1.6\r\n"},
        {"%PDF-1.7\n", "%PDF-1.7\r\n"},
        // Names are written with escapes, which came with PDF 1.2.
        {"%PDF-1.0\n", "%PDF-1.2\r\n"},
        {"%PDF-1.1\n", "%PDF-1.2\r\n"},
        {"%PDF-1.9\n", "%PDF-1.2\r\n"},
        {"%PDF-2.0\n", "%PDF-1.2\r\n"},
    };
    for (const auto& c : cases) {
        auto document = OpenBytes(ThreeLevelTree(c.header));
        EXPECT_EQ(SaveToBytes(*document).substr(0, 10), c.written) << c.header;
    }
}

TEST(Writer, NilStreamIsRefusedAndADocumentIsWrittenOnce) {
    auto document = OpenBytes(ThreeLevelTree());
    try {
        document->WriteTo(nullptr, kFullRewrite);
        FAIL() << "no exception";
    } catch (const ExInvalidStream& error) {
        EXPECT_STREQ(error.what(), "Invalid Stream");
    }
    auto fresh = OpenBytes(ThreeLevelTree());
    SaveToBytes(*fresh);
    EXPECT_THROW(SaveToBytes(*fresh), ELeafwright);
    EXPECT_EQ(fresh->PageCount(), 0);
    // A document never opened writes nothing.
    TvqPDDocument empty;
    EXPECT_EQ(SaveToBytes(empty), "");
}

TEST(Writer, AesRequestWritesANewEncryptionDictionary) {
    // The title is UTF-16 and must decrypt to the same bytes.
    auto document = OpenBytes(ThreeLevelTree("%PDF-1.4\n", "<FEFF00410042>"));
    TvqPDPermissions request = EncryptionRequest(elAES_128Bit);
    request.AllowPrint = true;
    document->ApplySecuritySettings(request, "ignored");
    const std::string file = SaveToBytes(*document);

    // The new dictionary comes after the nine objects of the document.
    const size_t encrypt = file.find("10 0 obj\r\n<</Filter /Standard /U <");
    ASSERT_NE(encrypt, std::string::npos);
    EXPECT_TRUE(MatchesWithHex(file.substr(encrypt),
                               "10 0 obj\r\n<</Filter /Standard /U <" + std::string(64, '#') +
                                   "> /O <" + std::string(64, '#') +
                                   "> /P -3900 /V 4 /R 4 /CF <</StdCF <</Length 16 /AuthEvent "
                                   "/DocOpen /CFM /AESV2 >> >> /StmF /StdCF /StrF /StdCF /Length "
                                   "128 >>\r\nendobj\r\n"));
    // Both strings of /ID are the file identifier.
    const size_t id = file.find("/Encrypt 10 0 R /ID [ <");
    ASSERT_NE(id, std::string::npos);
    const std::string identifiers = file.substr(id + 23, 73);
    EXPECT_TRUE(MatchesWithHex(identifiers,
                               std::string(32, '#') + "> <" + std::string(32, '#') + "> ] >>"));
    EXPECT_EQ(identifiers.substr(0, 32), identifiers.substr(35, 32));

    TempDir dir;
    const QpdfCheck check = Check(dir, file, "user");
    EXPECT_EQ(check.exitCode, 0) << check.output;
    const std::string shown = QpdfEncryptionText(dir / "written.pdf", "owner");
    EXPECT_NE(shown.find("R = 4"), std::string::npos) << shown;
    EXPECT_NE(shown.find("stream encryption method: AESv2"), std::string::npos) << shown;
    const std::string trailer =
        QpdfShowObject(dir / "written.pdf", "trailer", QpdfShow::Object, "user");
    const size_t info = trailer.find("/Info ");
    ASSERT_NE(info, std::string::npos) << trailer;
    const std::string title =
        QpdfShowObject(dir / "written.pdf", std::to_string(std::atoi(trailer.c_str() + info + 6)),
                       QpdfShow::Object, "user");
    EXPECT_NE(title.find("/Title <feff00410042>"), std::string::npos) << title;
    EXPECT_NE(title.find("/Producer (Marvessa Paginor 5.0.0.297)"), std::string::npos) << title;
}

TEST(Writer, PermissionFlagsBecomeThePermissionValue) {
    const struct {
        uint8_t level;
        bool TvqPDPermissions::*flag;
        int32_t value;
        const char* qpdfLine; // a line qpdf shows for it
    } cases[] = {
        {elRC4_40Bit, &TvqPDPermissions::AllowPrint, -60, "print low resolution: allowed"},
        {elRC4_128Bit, &TvqPDPermissions::AllowAccessibility, -3392,
         "extract for accessibility: allowed"},
        {elRC4_128Bit, &TvqPDPermissions::AllowDocAssembly, -2880,
         "modify document assembly: allowed"},
        {elAES_128Bit, &TvqPDPermissions::AllowCopy, -3888, "extract for any purpose: allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qpdfLine);
        auto document = OpenBytes(ThreeLevelTree());
        TvqPDPermissions request = EncryptionRequest(c.level, "u", "o");
        request.*c.flag = true;
        document->ApplySecuritySettings(request, {});
        const std::string file = SaveToBytes(*document);
        EXPECT_NE(file.find("/P " + std::to_string(c.value) + " "), std::string::npos);
        TempDir dir;
        WriteFileBytes(dir / "written.pdf", file);
        const std::string shown = QpdfEncryptionText(dir / "written.pdf", "u");
        EXPECT_NE(shown.find(c.qpdfLine), std::string::npos) << shown;
    }
}

TEST(Writer, DisabledRequestLeavesTheOutputPlain) {
    auto document = OpenBytes(ThreeLevelTree());
    TvqPDPermissions request;
    request.UserPassword = "u";
    document->ApplySecuritySettings(request, "password");
    EXPECT_EQ(document->Password(), "password");
    const std::string file = SaveToBytes(*document);
    EXPECT_EQ(file.find("/Encrypt"), std::string::npos);
    EXPECT_NE(Uncompressed(file).find("(page 1)"), std::string::npos);
}

TEST(Writer, IncrementalUpdateAppendsOnlyWhatChanged) {
    const std::string source = ThreeLevelTree();
    ASSERT_EQ(source.substr(source.size() - 6), "%%EOF\n");
    auto document = OpenBytes(source);
    // Opening stamps the information dictionary with the producer: it is the
    // one changed object.
    const std::string file = SaveToBytes(*document, kIncremental);

    ASSERT_EQ(file.substr(0, source.size()), source);
    const std::string update = file.substr(source.size());
    // The source ended with a lone line feed: CR LF first, "%%EOF" CR LF last.
    EXPECT_EQ(update.substr(0, 2), "\r\n");
    EXPECT_EQ(update.substr(update.size() - 7), "%%EOF\r\n");
    // The information dictionary takes the next number after the file's 30;
    // the section lists exactly that object.
    EXPECT_NE(update.find("31 0 obj\r\n"), std::string::npos);
    EXPECT_NE(update.find("xref\r\n31 1\r\n"), std::string::npos) << update;
    const size_t sourceXref = source.rfind("startxref\n");
    EXPECT_NE(
        update.find("/Prev " + std::to_string(std::stoll(source.substr(sourceXref + 10))) + " "),
        std::string::npos)
        << update;

    TempDir dir;
    const QpdfCheck check = Check(dir, file);
    EXPECT_EQ(check.exitCode, 0) << check.output;
    const std::string info = QpdfShowObject(dir / "written.pdf", "31");
    EXPECT_NE(info.find("Marvessa Paginor"), std::string::npos) << info;
    EXPECT_EQ(QpdfPageCount(dir / "written.pdf"), 3);
}

TEST(Writer, EncryptedOutputIsNotUpdatedIncrementally) {
    // The opened file's objects would stay encrypted under a key the update
    // no longer names.
    auto document = OpenBytes(ThreeLevelTree());
    TvqPDPermissions request;
    request.Enabled = true;
    document->ApplySecuritySettings(request, {});
    EXPECT_THROW(SaveToBytes(*document, kIncremental), ExUnsupportedEncryption);
}

TEST(Writer, LinearizedSourcesLoseTheirLinearizationDictionary) {
    TempDir dir;
    int checked = 0;
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             return file.Has("linearized") && file.userPassword.empty() && !file.Has("damaged");
         })) {
        SCOPED_TRACE(file.file);
        std::unique_ptr<TvqPDDocument> document;
        try {
            document = OpenFile(file.path);
        } catch (const ELeafwright&) {
            continue;
        }
        ASSERT_NE(document->BaseDoc()->LinearizationDictionary(), nullptr);
        const std::string written = SaveToBytes(*document);
        EXPECT_EQ(written.find("/Linearized"), std::string::npos);
        ++checked;
    }
    EXPECT_GE(checked, 2);
}
