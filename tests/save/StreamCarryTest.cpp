// Stream data on its way through a save: encoded data nobody changed goes
// out as stored (only decrypted from an encrypted source and encrypted for an
// encrypted output), changed data is encoded anew.
#include <gtest/gtest.h>

#include "CorpusFilters.h"
#include "PDArray.h"
#include "PDStream.h"
#include "SaveTestSupport.h"
#include "TestSupport.h"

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
