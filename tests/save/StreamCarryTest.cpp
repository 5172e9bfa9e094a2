// Stream data on its way through a save: encoded data nobody changed goes
// out as stored (only decrypted from an encrypted source and encrypted for an
// encrypted output), changed data is encoded anew.
#include <gtest/gtest.h>

#include <algorithm>

#include "CorpusFilters.h"
#include "FixturePdf.h"
#include "PDArray.h"
#include "PDStream.h"
#include "SaveTestSupport.h"
#include "TestSupport.h"
#include "ZlibOracle.h"

namespace {

// The first drawing of mixed formats, whose variants the corpus holds too.
CorpusFile MixedDrawing() {
    return FirstCorpusFileWhere(
               [](const CorpusFile& file) { return Drawing(file) && file.Has("mixed-sizes"); })
        .value();
}

// The variant of the original that has the feature and opens with the user
// password given.
CorpusFile Variant(const CorpusFile& original, const std::string& feature,
                   const std::string& userPassword) {
    return FirstCorpusFileWhere([&](const CorpusFile& file) {
               return DerivedFrom(file, original) && file.Has(feature) &&
                      file.userPassword == userPassword;
           })
        .value();
}

// The first content stream of page n.
TvqPDStream& Content(TvqPDDocument& document, int n) {
    TvqPDBaseObject* contents = document.PageAt(n)->Dict()->Lookup("Contents");
    if (auto* array = contents ? contents->As<TvqPDArray>() : nullptr) contents = array->Item(0);
    auto* stream = contents ? contents->As<TvqPDStream>() : nullptr;
    if (!stream) throw std::runtime_error("page without a content stream");
    return *stream;
}

// Content that fills bars across a 100 x 100 page, one bar a line, in three
// colours.
std::string BarsContent(int lines) {
    std::string content;
    for (int i = 0; i < lines; ++i)
        content += std::to_string(i % 3 == 0) + " " + std::to_string(i % 3 == 1) + " " +
                   std::to_string(i % 3 == 2) + " rg " + std::to_string(i * 37 % 97) + " " +
                   std::to_string(i * 53 % 97) + " 3 3 re f\n";
    return content;
}

// LZW data of the bytes, as 9-bit codes with a clear code every 200 bytes;
// `bad` puts a code no table holds before that byte.
std::string LzwOf(const std::string& bytes, size_t bad = std::string::npos) {
    std::vector<int> codes{256};
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == bad) codes.push_back(511);
        codes.push_back(static_cast<unsigned char>(bytes[i]));
        if (i % 200 == 199) codes.push_back(256);
    }
    codes.push_back(257);
    std::string out;
    uint32_t buffer = 0;
    int held = 0;
    for (const int code : codes) {
        buffer = buffer << 9 | static_cast<uint32_t>(code);
        for (held += 9; held >= 8; held -= 8)
            out += static_cast<char>(buffer >> (held - 8) & 0xFF);
    }
    if (held > 0) out += static_cast<char>(buffer << (8 - held) & 0xFF);
    return out;
}

// A one-page file whose page content is object 4, with the filter entries
// and the stored data.
// damaged: the file has no cross-reference data, so that it is rebuilt from
// its objects, as a damaged file is.
std::string PageWithContent(const std::string& filter, const std::string& data,
                            bool damaged = false) {
    FixturePdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
    pdf.Stream(4, filter, data);
    if (!damaged) return pdf.Finish("/Root 1 0 R");
    pdf.Raw("trailer\n<< /Root 1 0 R >>\n%%EOF\n");
    return pdf.Bytes();
}

// The bytes in ASCII85, with the end mark.
std::string Ascii85Of(const std::string& bytes) {
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += 4) {
        const size_t n = std::min<size_t>(4, bytes.size() - at);
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = value << 8 | (i < n ? static_cast<unsigned char>(bytes[at + i]) : 0u);
        char digits[5];
        for (int i = 4; i >= 0; --i, value /= 85)
            digits[i] = static_cast<char>('!' + value % 85);
        out.append(digits, n + 1);
    }
    return out + "~>";
}

bool HasWarningStarting(TvqPDDocument& document, const std::string& start) {
    const auto& warnings = document.BaseDoc()->Warnings();
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const std::string& warning) { return warning.starts_with(start); });
}

std::string Decoded(TvqPDStream& stream) {
    stream.Rewind();
    std::string bytes;
    for (int c = stream.ReadByte(); c >= 0; c = stream.ReadByte())
        bytes += static_cast<char>(c);
    return bytes;
}

} // namespace

TEST(StreamCarry, EncryptedSourceIntoPlainTargetAndPlainSourceIntoEncryptedOutput) {
    const CorpusFile mixed = MixedDrawing();
    const CorpusFile aes = Variant(mixed, "enc-aes-128", "user");
    const CorpusFile rc4 = Variant(mixed, "enc-rc4-128", "");
    // Three sheets to add a fourth to.
    const CorpusFile sheets = FirstCorpusFileWhere([](const CorpusFile& file) {
                                  return Drawing(file) && file.pages == "3";
                              }).value();
    struct Case {
        const char* name;
        std::filesystem::path source;
        const char* sourcePassword;
        bool encryptOutput;
    } cases[] = {
        {"AES source joined into a plain target", aes.path, "user", false},
        {"RC4 source joined into a plain target", rc4.path, "", false},
        {"plain source written with AES", mixed.path, "", true},
        {"AES source joined into an AES target", aes.path, "user", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = OpenFile(c.source, c.sourcePassword);
        auto target = OpenFile(sheets.path);
        // The stored bytes as the source file holds them, decrypted.
        const std::string stored = Content(*source, 2).StoredBytes();
        const std::string decoded = Decoded(Content(*source, 2));
        target->AppendPageFrom(*source, 2, 1, 2);
        if (c.encryptOutput) target->ApplySecuritySettings(EncryptionRequest(elAES_128Bit), "user");
        const std::string bytes = SaveToBytes(*target);

        TempDir dir;
        WriteFileBytes(dir / "out.pdf", bytes);
        const std::string password = c.encryptOutput ? "user" : "";
        EXPECT_EQ(CheckWithQpdf(dir / "out.pdf", password).exitCode, 0);
        auto written = OpenBytes(bytes, password);
        ASSERT_EQ(written->PageCount(), 4);
        TvqPDStream& copy = Content(*written, 4);
        EXPECT_EQ(copy.StoredBytes(), stored);
        EXPECT_EQ(Decoded(copy), decoded);
        EXPECT_LT(PixelDifference(RenderPage(dir / "out.pdf", 4, password),
                                  RenderPage(c.source, 2, c.sourcePassword)),
                  0.001);
    }
}

TEST(StreamCarry, ChangedDataIsEncodedAnew) {
    auto document = OpenFile(MixedDrawing().path);
    TvqPDStream& content = Content(*document, 1);
    const std::string stored = content.StoredBytes();
    const std::string decoded = Decoded(content);
    content.SetDataChanged();
    const std::string bytes = SaveToBytes(*document);
    auto written = OpenBytes(bytes);
    TvqPDStream& copy = Content(*written, 1);
    EXPECT_NE(copy.StoredBytes(), stored);
    EXPECT_EQ(Decoded(copy), decoded);
    // Pages nobody changed keep their bytes.
    auto original = OpenFile(MixedDrawing().path);
    EXPECT_EQ(Content(*written, 2).StoredBytes(), Content(*original, 2).StoredBytes());
}

// Data that our decoders find ending early, where every reader stops too, goes
// out as what decodes of it, compressed anew, with a warning naming the
// object: the copy passes qpdf's check and both renderers draw it as they
// draw the source. Data corrupt after some of it decoded, readers keep in
// differing amounts, and data of a filter we do not decode, go out as
// stored.
TEST(StreamCarry, DataThatEndsEarlyGoesOutAsWhatDecodes) {
    const std::string content = BarsContent(900);
    const std::string half = content.substr(0, content.rfind('\n', content.size() / 2) + 1);
    const std::string flate = ZlibCompress(content, 9);
    // A stored block of the first half that is not the last, then a block
    // of the type no encoder writes.
    const auto halfSize = static_cast<uint16_t>(half.size());
    const std::string badBlock = std::string("\x78\x01\x00", 3) + char(halfSize & 0xFF) +
                                 char(halfSize >> 8) + char(~halfSize & 0xFF) +
                                 char(~halfSize >> 8 & 0xFF) + half + "\x07" + flate.substr(2);
    struct Case {
        const char* name;
        std::string filter;
        std::string data;
        bool encodedAnew;
    } cases[] = {
        {"Flate cut short", "/Filter /FlateDecode", flate.substr(0, flate.size() * 7 / 12), true},
        {"Flate cut before its last block", "/Filter /FlateDecode",
         std::string("\x78\x01\x00", 3) + badBlock.substr(3, 4 + half.size()), true},
        {"Flate header fails", "/Filter /FlateDecode", std::string(2, '\0') + flate.substr(2),
         true},
        {"LZW code no table holds", "/Filter /LZWDecode", LzwOf(content, half.size()), true},
        {"Flate cut short under ASCII85", "/Filter [/ASCII85Decode /FlateDecode]",
         Ascii85Of(flate.substr(0, flate.size() / 3)), true},
        {"Flate corrupt after some data", "/Filter /FlateDecode", badBlock, false},
        {"filter we do not decode", "/Filter /PlateDecode", flate, false},
        {"Flate whole", "/Filter /FlateDecode", flate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The data comes from a damaged file.
        WriteFileBytes(dir / "source.pdf", PageWithContent(c.filter, c.data, true));
        auto document = OpenFile(dir / "source.pdf");
        SaveToFile(*document, dir / "copy.pdf");
        EXPECT_EQ(HasWarningStarting(*document, "Damaged stream data (object 4)"), c.encodedAnew);
        auto copy = OpenFile(dir / "copy.pdf");
        const std::string stored = Content(*copy, 1).StoredBytes();
        if (c.encodedAnew) {
            ExpectClean(dir / "copy.pdf");
            EXPECT_NE(stored, c.data);
        } else {
            EXPECT_TRUE(stored == c.data);
        }
        EXPECT_EQ(
            PixelDifference(RenderPage(dir / "copy.pdf", 1), RenderPage(dir / "source.pdf", 1)), 0);
        EXPECT_EQ(PixelDifference(RenderPageWithMutool(dir / "copy.pdf", 1),
                                  RenderPageWithMutool(dir / "source.pdf", 1)),
                  0);
    }
    // In a sound file data is carried as stored without being judged: a
    // save does not decode every stream of every file to look for damage.
    TempDir dir;
    const std::string cut = flate.substr(0, flate.size() * 7 / 12);
    WriteFileBytes(dir / "sound.pdf", PageWithContent("/Filter /FlateDecode", cut));
    auto document = OpenFile(dir / "sound.pdf");
    SaveToFile(*document, dir / "copy.pdf");
    EXPECT_FALSE(HasWarningStarting(*document, "Damaged stream data"));
    EXPECT_TRUE(Content(*OpenFile(dir / "copy.pdf"), 1).StoredBytes() == cut);
}
