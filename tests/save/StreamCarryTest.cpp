// Stream data on its way through a save: encoded data nobody changed goes
// out as stored (only decrypted from an encrypted source and encrypted for an
// encrypted output), changed data is encoded anew.
#include <gtest/gtest.h>

#include "PDArray.h"
#include "PDStream.h"
#include "SaveTestSupport.h"
#include "TestSupport.h"

namespace {

const std::filesystem::path kCorpus(VELLUMO_CORPUS_DIR);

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
    struct Case {
        const char* name;
        const char* source;
        const char* sourcePassword;
        bool encryptOutput;
    } cases[] = {
        {"AES source joined into a plain target", "eng-mixed-sheets.aes128.pdf", "user", false},
        {"RC4 source joined into a plain target", "eng-mixed-sheets.r3-owner.pdf", "", false},
        {"plain source written with AES", "eng-mixed-sheets.pdf", "", true},
        {"AES source joined into an AES target", "eng-mixed-sheets.aes128.pdf", "user", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = OpenFile(kCorpus / c.source, c.sourcePassword);
        auto target = OpenFile(kCorpus / "eng-a4-3sheets.pdf");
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
                                  RenderPage(kCorpus / c.source, 2, c.sourcePassword)),
                  0.001);
    }
}

TEST(StreamCarry, ChangedDataIsEncodedAnew) {
    auto document = OpenFile(kCorpus / "eng-mixed-sheets.pdf");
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
    auto original = OpenFile(kCorpus / "eng-mixed-sheets.pdf");
    EXPECT_EQ(Content(*written, 2).StoredBytes(), Content(*original, 2).StoredBytes());
}
