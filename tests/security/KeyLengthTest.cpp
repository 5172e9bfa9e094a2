// The key length of an RC4 or AES-128 file whose /Encrypt gives no usable
// /Length: the password check decides between the lengths the handler's
// version and revision allow.
#include <gtest/gtest.h>

#include "CryptStream.h"
#include "Encrypt.h"
#include "Leafwright.h"
#include "ModelDocuments.h"
#include "PDStream.h"
#include "PDString.h"
#include "PeerTools.h"
#include "SecurityTestSupport.h"
#include "TestSupport.h"

namespace {

std::string HexString(const std::string& bytes) {
    return "<" + ToHex(bytes) + ">";
}

struct LengthCase {
    const char* name;
    TvqPDFEncryptionLevel level;
    int keyBytes;
    // The /Encrypt entries besides /O, /U and /P, the key length among them
    // as the file misstates it.
    std::string encryptEntries;
    // qpdf opens the file too (it takes 128 bits for an unusable /Length
    // whatever the revision).
    bool qpdfOpens;
};

const std::string kAesFilter =
    "/CF << /StdCF << /CFM /AESV2 /Length 16 /AuthEvent /DocOpen >> >> /StmF /StdCF /StrF /StdCF";
const std::string kRc4Filter =
    "/CF << /StdCF << /CFM /V2 /Length 16 /AuthEvent /DocOpen >> >> /StmF /StdCF /StrF /StdCF";

const LengthCase kLengthCases[] = {
    {"Rc4_128_Misspelt", elRC4_128Bit, 0, "/Filter /Standard /V 2 /R 3 /Wength 128", true},
    {"Rc4_128_Missing", elRC4_128Bit, 0, "/Filter /Standard /V 2 /R 3", true},
    {"Rc4_128_NoInteger", elRC4_128Bit, 0, "/Filter /Standard /V 2 /R 3 /Length /Long", true},
    {"Rc4_128_NotWholeBytes", elRC4_128Bit, 0, "/Filter /Standard /V 2 /R 3 /Length 60", true},
    {"Rc4_128_TooLong", elRC4_128Bit, 0, "/Filter /Standard /V 2 /R 3 /Length 136", true},
    // The standard's default length, with a revision 3 handler.
    {"Rc4_40_Revision3_Missing", elRC4_128Bit, 5, "/Filter /Standard /V 2 /R 3", false},
    {"Rc4_40_Revision2_Missing", elRC4_40Bit, 0, "/Filter /Standard /V 2 /R 2", false},
    {"Rc4_128_CryptFilter_Missing", elRC4_128Bit, 0, "/Filter /Standard /V 4 /R 4 " + kRc4Filter,
     true},
    {"Aes_128_Stated40", elAES_128Bit, 0, "/Filter /Standard /V 4 /R 4 /Length 40 " + kAesFilter,
     true},
};

void PrintTo(const LengthCase& c, std::ostream* out) {
    *out << c.name;
}

// A one-page file encrypted by our encryptor at the case's key length, with
// the case's /Encrypt entries: its page content and its /Title are
// encrypted.
std::string EncryptedFixture(const LengthCase& c) {
    TvqEncryptionSettings request;
    request.Enabled = true;
    request.Level = c.level;
    request.KeyBytes = c.keyBytes;
    request.UserPassword = "usr";
    request.OwnerPassword = "own";
    request.UserPermissions = TvqUserPermissions::All();
    const std::string text = "D:20240102030405";
    TvqEncrypt dictionary(nullptr, 0, 0, request, text);
    auto encrypted = [&](const std::string& plain, int number) {
        return TvqEncrypt(nullptr, 0, number, request, text).EncryptBytes(plain);
    };
    const std::string content = encrypted(FixtureContent(), 4);
    return BuildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Title " + HexString(encrypted(kFixtureTitle, 5)) + " >>",
         "<< " + c.encryptEntries + " /O " + HexString(dictionary.OwnerValue()) + " /U " +
             HexString(dictionary.UserValue()) + " /P " +
             std::to_string(dictionary.PermissionValue()) + " >>"},
        "/Info 5 0 R /Encrypt 6 0 R /ID [" + HexString(dictionary.FileIdentifier()) +
            HexString(dictionary.FileIdentifier()) + "]",
        kBinaryHeader);
}

class UnstatedKeyLength : public ::testing::TestWithParam<LengthCase> {};

} // namespace

TEST_P(UnstatedKeyLength, OpensWithEitherPasswordAndRefusesOthers) {
    const std::string file = EncryptedFixture(GetParam());
    for (const std::string password : {"usr", "own"}) {
        SCOPED_TRACE(password);
        std::unique_ptr<TvqPDDocument> document;
        ASSERT_NO_THROW(document = OpenBytes(file, password));
        TvqPDBaseDoc& core = *document->BaseDoc();
        const auto* title = core.InfoDictionary()->Lookup("Title")->As<TvqPDString>();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->Text(), kFixtureTitle);
        auto* content = core.ObjectByNumber(4)->As<TvqPDStream>();
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(content->DecodedBytes() == FixtureContent());
    }
    for (const std::string wrong : {"", "wrong"})
        EXPECT_THROW(OpenBytes(file, wrong), EFailure) << wrong;

    RequireQpdf();
    TempDir dir;
    WriteFileBytes(dir / "fixture.pdf", file);
    const QpdfCheck check = CheckWithQpdf(dir / "fixture.pdf", "usr");
    EXPECT_EQ(check.exitCode == 0, GetParam().qpdfOpens) << check.output;
}

INSTANTIATE_TEST_SUITE_P(Files, UnstatedKeyLength, ::testing::ValuesIn(kLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });
