// Password checks, key derivation and decryption against files that qpdf
// encrypts at test time, and files written with our encryptor that qpdf must
// read back.
#include <gtest/gtest.h>

#include "CryptStream.h"
#include "Encrypt.h"
#include "Leafwright.h"
#include "PeerTools.h"
#include "SecurityTestSupport.h"
#include "TestSupport.h"

namespace {

// Opens a record the way the document does: an empty crypt stream, one
// Configure into a second record.
struct Opened {
    bool accepted;
    TvqEncryptionSettings settings;
    std::string fileKey;
};

// The stream carries no data, so this checks the password and derives the key without decrypting.
// The key is read after Configure, which sets it.
Opened Open(const TvqEncryptionSettings& read, const std::string& password) {
    TvqCryptStream crypt(std::string_view{}, 0, 0, read);
    Opened opened{false, {}, {}};
    opened.accepted = crypt.Configure(opened.settings, password);
    opened.fileKey = crypt.FileKey();
    return opened;
}

// No password is checked here, so the settings must already hold the file key. The object number
// has to be the one the bytes were stored under, because it goes into the object's key.
std::string Decrypted(const std::string& bytes, int objectNumber,
                      const TvqEncryptionSettings& settings) {
    TvqCryptStream crypt(bytes, 0, objectNumber, settings);
    return ReadAll(crypt);
}

struct QpdfCase {
    const char* name;
    std::string encryptArgs; // between the passwords and "--"
    std::string user;
    std::string owner;
    TvqPDFEncryptionLevel level;
    bool encryptMetadata;
};

// The level is the one our reader should report. Clear metadata needs revision 4 even with RC4,
// yet such a file still counts as 128-bit RC4. The cases with an empty user password cover files
// that open without asking.
const QpdfCase kQpdfCases[] = {
    {"R2_RC4_40", "40", "user", "owner", elRC4_40Bit, true},
    {"R3_RC4_128", "128 --use-aes=n", "user", "owner", elRC4_128Bit, true},
    {"R4_AES_128", "128 --use-aes=y", "user", "owner", elAES_128Bit, true},
    {"R3_EmptyUserPassword", "128 --use-aes=n", "", "owner", elRC4_128Bit, true},
    {"R4_AES_EmptyUserPassword", "128 --use-aes=y", "", "owner", elAES_128Bit, true},
    {"R4_RC4_MetadataInClear", "128 --use-aes=n --cleartext-metadata", "user", "owner",
     elRC4_128Bit, false},
    {"R4_AES_MetadataInClear", "128 --use-aes=y --cleartext-metadata", "user", "owner",
     elAES_128Bit, false},
};

// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// bytes of the structure. It has to stay in the namespace of QpdfCase.
void PrintTo(const QpdfCase& c, std::ostream* out) {
    *out << c.name;
}

class QpdfEncryptedFile : public ::testing::TestWithParam<QpdfCase> {
protected:
    // Runs before each test, so every one gets a freshly encrypted file in its own directory. A
    // failed ASSERT in here keeps the test body from running on a file that was never made.
    void SetUp() override {
        RequireQpdf();
        WriteFileBytes(dir_ / "plain.pdf", PlainFixture());
        const QpdfCase& c = GetParam();
        std::string output;
        ASSERT_EQ(QpdfEncrypt(dir_ / "plain.pdf", c.user, c.owner, c.encryptArgs,
                              dir_ / "encrypted.pdf", &output),
                  0)
            << output;
        file_ = ReadFileBytes(dir_ / "encrypted.pdf");
        // The owner password is used for inspection, but both passwords lead to the same file key,
        // so the tests may compare a key opened with either one against this record.
        info_ = InspectWithQpdf(dir_ / "encrypted.pdf", c.owner);
    }

    TempDir dir_;
    std::string file_;
    QpdfEncryption info_;
};

} // namespace

TEST_P(QpdfEncryptedFile, RecordIsReadAsExpected) {
    EXPECT_EQ(info_.settings.Level, GetParam().level);
    EXPECT_EQ(info_.settings.EncryptMetadata, GetParam().encryptMetadata);
    // Forty bits are 5 bytes and 128 bits are 16.
    EXPECT_EQ(info_.fileKey.size(), GetParam().level == elRC4_40Bit ? 5u : 16u);
}

TEST_P(QpdfEncryptedFile, UserPasswordOpensWithPermissionsFromP) {
    // The password is checked against the record qpdf reported, so a failure here points at the
    // password check or the key derivation and not at parsing the file.
    const Opened opened = Open(info_.settings, GetParam().user);
    ASSERT_TRUE(opened.accepted) << Describe(info_.settings);
    EXPECT_EQ(ToHex(opened.fileKey), ToHex(info_.fileKey));
    const TvqEncryptionSettings& s = opened.settings;
    EXPECT_TRUE(s.Enabled);
    EXPECT_FALSE(s.OwnerAccess);
    EXPECT_EQ(s.Level, GetParam().level);
    EXPECT_EQ(s.UserPassword, GetParam().user);
    // qpdf allows everything by default (/P -4).
    EXPECT_EQ(s.UserPermissions, TvqUserPermissions::All());
    // The generated owner password: our word, the date and time, a number.
    EXPECT_TRUE(IsGeneratedOwnerPassword(s.OwnerPassword)) << s.OwnerPassword;
}

TEST_P(QpdfEncryptedFile, OwnerPasswordOpensAndRecoversUserPassword) {
    const Opened opened = Open(info_.settings, GetParam().owner);
    ASSERT_TRUE(opened.accepted) << Describe(info_.settings);
    EXPECT_EQ(ToHex(opened.fileKey), ToHex(info_.fileKey));
    const TvqEncryptionSettings& s = opened.settings;
    EXPECT_TRUE(s.Enabled);
    EXPECT_TRUE(s.OwnerAccess);
    EXPECT_EQ(s.OwnerPassword, GetParam().owner);
    // Only the owner password was given; the user's is decrypted from /O. For the cases without a
    // user password it has to come back empty, with all of the padding removed.
    EXPECT_EQ(s.UserPassword, GetParam().user);
    EXPECT_EQ(s.UserPermissions, TvqUserPermissions::All());
}

TEST_P(QpdfEncryptedFile, WrongPasswordsAreRefused) {
    // Near misses: another case, a trailing space and an extra letter. They show that neither case
    // nor surplus characters are forgiven.
    for (const std::string wrong : {"wrong", "User", "owner ", "ownerx"})
        EXPECT_FALSE(Open(info_.settings, wrong).accepted) << wrong;
    // Where the user password is empty, the empty string is the right answer and not a wrong one.
    if (!GetParam().user.empty()) {
        EXPECT_FALSE(Open(info_.settings, "").accepted);
    }
}

// Revision 2 has no such flag: its key is the same either way.
TEST_P(QpdfEncryptedFile, MetadataFlagTakesPartInTheKeyFromRevision3) {
    const bool counts = GetParam().level != elRC4_40Bit;
    TvqEncryptionSettings flipped = info_.settings;
    // Only the flag changes; /O, /U and /P stay as qpdf wrote them. Where the flag counts, the
    // derived key no longer fits /U and the right password is refused.
    flipped.EncryptMetadata = !flipped.EncryptMetadata;
    EXPECT_EQ(Open(flipped, GetParam().user).accepted, !counts);
    // The owner password fails along with the user's: /O still yields the user password, but that
    // one is then checked with the changed key.
    EXPECT_EQ(Open(flipped, GetParam().owner).accepted, !counts);
}

TEST_P(QpdfEncryptedFile, StringsAndStreamsDecryptWithTheCachedKey) {
    const Opened opened = Open(info_.settings, GetParam().user);
    ASSERT_TRUE(opened.accepted) << Describe(info_.settings);
    TvqEncryptionSettings read = info_.settings;
    // With the key in this copy of the record, the streams below need no password, as when a
    // document is opened once and its objects are read afterwards.
    read.FileKey = opened.fileKey;

    const int info = info_.infoObject;
    const std::string title = RawHexString(file_, info_.offsets.at(info), "/Title");
    EXPECT_EQ(Decrypted(title, info, read), kFixtureTitle);

    // The page content is the one stream of the fixture that is this long.
    int contentObject = 0;
    std::string raw;
    for (const auto& [number, offset] : info_.offsets) {
        raw = RawStreamData(file_, offset);
        // An encrypted stream is never shorter than its plain text, since AES adds a vector and
        // padding and RC4 keeps the length. The comparison therefore holds at every level. The
        // break leaves the matching data in raw.
        if (raw.size() >= FixtureContent().size()) {
            contentObject = number;
            break;
        }
    }
    // Zero is no valid object number in use here, so it still means that no stream was long
    // enough.
    ASSERT_NE(contentObject, 0);
    auto crypt = MakeStream<TvqCryptStream>(MemoryStreamOf(raw), 0, contentObject, read);
    // The encrypted length is an upper bound for the plain text. At AES the read returns fewer
    // bytes, and the buffer is cut to that count before it is compared.
    std::string decrypted(raw.size(), '\0');
    decrypted.resize(size_t(
        crypt->ReadBytes(reinterpret_cast<uint8_t*>(decrypted.data()), int(decrypted.size()))));
    EXPECT_TRUE(decrypted == FixtureContent()) << "stream differs";
    EXPECT_TRUE(decrypted == QpdfShowObject(dir_ / "encrypted.pdf", std::to_string(contentObject),
                                            QpdfShow::RawStreamData, GetParam().user))
        << "stream differs from qpdf's";

    // The same bytes with a full password check on the object's own crypt
    // stream, as without the cached key.
    TvqCryptStream checked(title, 0, info, info_.settings);
    ASSERT_TRUE(checked.Configure(nullptr, GetParam().user));
    EXPECT_EQ(ReadAll(checked), kFixtureTitle);
}

TEST_P(QpdfEncryptedFile, OwnerValueEqualsQpdfs) {
    // /O depends on the passwords and the key length only, so our encryptor
    // must write the very value qpdf wrote.
    TvqEncryptionSettings request;
    request.Level = GetParam().level;
    request.UserPassword = GetParam().user;
    request.OwnerPassword = GetParam().owner;
    TvqEncrypt encrypt(nullptr, 0, 0, request, "");
    // In a record that was read, this field holds the /O value as a hex string, so the computed
    // value is put into the same form.
    EXPECT_EQ("<" + ToHex(encrypt.OwnerValue()) + ">", info_.settings.OwnerPassword);
}

// The case names become part of the test names. GoogleTest accepts only letters, digits and
// underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(Levels, QpdfEncryptedFile, ::testing::ValuesIn(kQpdfCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 40-bit RC4 with printing as the only permission: /P is 0xFFFFFFC4.
TEST(QpdfPermissions, PrintOnlyAt40BitIsMinus60) {
    RequireQpdf();
    TempDir dir;
    WriteFileBytes(dir / "plain.pdf", PlainFixture());
    ASSERT_EQ(QpdfEncrypt(dir / "plain.pdf", "user", "owner",
                          "40 --print=y --modify=n --extract=n --annotate=n", dir / "r2.pdf"),
              0);
    const QpdfEncryption info = InspectWithQpdf(dir / "r2.pdf", "user");
    // Of the bits that can vary at this level only print is set: 0xFFFFFFC0 plus 4 is 0xFFFFFFC4,
    // or -60 as a signed 32-bit number.
    EXPECT_EQ(info.settings.PermissionBits, -60);

    TvqEncryptionSettings request;
    request.Level = elRC4_40Bit;
    request.UserPermissions.Include(AllowPrint);
    EXPECT_EQ(TvqEncrypt(nullptr, 0, 0, request, "").PermissionValue(), -60);

    // At this level only the four lower permissions follow /P.
    const Opened opened = Open(info.settings, "user");
    ASSERT_TRUE(opened.accepted);
    // The upper four stay granted although qpdf was told to allow printing only, so the expected
    // set starts full and loses just three members.
    TvqUserPermissions expected = TvqUserPermissions::All();
    for (auto member : {AllowCopy, AllowModify, AllowAnnotation})
        expected.Exclude(member);
    EXPECT_EQ(opened.settings.UserPermissions, expected);
}

TEST(QpdfPermissions, UpperPermissionsFollowPOnlyAt128BitRc4) {
    RequireQpdf();
    TempDir dir;
    WriteFileBytes(dir / "plain.pdf", PlainFixture());
    // Both rounds deny the same permissions and differ only in the cipher, so any difference in
    // the result comes from how /P is read at each level. The second round overwrites the file of
    // the first.
    for (const std::string aes : {"n", "y"}) {
        ASSERT_EQ(QpdfEncrypt(dir / "plain.pdf", "user", "owner",
                              "128 --use-aes=" + aes +
                                  " --print=none --modify=none --extract=n --annotate=n "
                                  "--form=n --assemble=n --accessibility=n",
                              dir / "e.pdf"),
                  0);
        const QpdfEncryption info = InspectWithQpdf(dir / "e.pdf", "user");
        const Opened opened = Open(info.settings, "user");
        ASSERT_TRUE(opened.accepted);
        const TvqUserPermissions expected =
            aes == "n" ? TvqUserPermissions()
                       : TvqUserPermissions::FromBits(0xF0); // the upper four stay at AES
        EXPECT_EQ(opened.settings.UserPermissions.Bits(), expected.Bits()) << aes;
    }
}

namespace {

struct WriteCase {
    const char* name;
    TvqPDFEncryptionLevel level;
    std::string encryptDictionary; // without /O, /U and /P
    // Zero leaves the key length to the level. Another value must match /Length in the dictionary
    // text, which counts bits: 7 bytes go with 56 and 12 with 96.
    int keyBytes = 0;              // RC4 keys between 40 and 128 bits
};

const WriteCase kWriteCases[] = {
    {"RC4_40", elRC4_40Bit, "/Filter /Standard /V 1 /R 2 /Length 40"},
    {"RC4_128", elRC4_128Bit, "/Filter /Standard /V 2 /R 3 /Length 128"},
    {"AES_128", elAES_128Bit,
     "/Filter /Standard /V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /AESV2 /Length 16 "
     "/AuthEvent /DocOpen >> >> /StmF /StdCF /StrF /StdCF"},
    // qpdf writes only 40 and 128 bits; it reads every length in whole bytes.
    {"RC4_56", elRC4_128Bit, "/Filter /Standard /V 2 /R 3 /Length 56", 7},
    {"RC4_96", elRC4_128Bit, "/Filter /Standard /V 2 /R 3 /Length 96", 12},
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

// Keeps no state, because the test builds its file itself; the class only carries the parameter
// and gives the suite its name.
class OurEncryptedFile : public ::testing::TestWithParam<WriteCase> {};

std::string HexString(const std::string& bytes) {
    return "<" + ToHex(bytes) + ">";
}

} // namespace

// Writes a file the way a save does (strings through EncodeString, stream data
// through EncodeTo) and lets qpdf read it with both passwords.
TEST_P(OurEncryptedFile, QpdfReadsWhatWeEncrypt) {
    RequireQpdf();
    TvqEncryptionSettings request;
    request.Enabled = true;
    request.Level = GetParam().level;
    request.KeyBytes = GetParam().keyBytes;
    request.UserPassword = "usr";
    request.OwnerPassword = "own";
    request.UserPermissions.Include(AllowPrint);
    request.UserPermissions.Include(AllowCopy);
    // All three encryptors get this same text. It goes into the file identifier and from there
    // into the file key, so a different text in one of them would encrypt that object with a key
    // qpdf cannot derive.
    const std::string text = "D:20240102030405";
    TvqEncrypt dictionary(nullptr, 0, 0, request, text);

    const std::string content = FixtureContent();
    auto contentTarget = MemoryStreamOf("");
    // The numbers 4 here and 5 for the title are the places of these objects in the list given to
    // BuildPdf. Moving an entry there without changing the number here would leave its data
    // unreadable.
    TvqCryptStream contentCrypt(MemoryStreamOf(content), 0, 4, request, text);
    const int written = contentCrypt.EncodeTo(*contentTarget, 0);
    const std::string encryptedContent =
        static_cast<PlatformMemoryStream*>(contentTarget->Platform())->Bytes();
    ASSERT_EQ(size_t(written), encryptedContent.size());

    auto titleTarget = MemoryStreamOf("");
    TvqCryptStream titleCrypt(titleTarget, 0, 5, request, text);
    // Unlike the content, which is read from a source stream, the title is handed over as a string
    // and its encrypted bytes land in titleTarget.
    ASSERT_GT(titleCrypt.WriteString(kFixtureTitle), 0);
    auto* titlePlatform = static_cast<PlatformMemoryStream*>(titleTarget->Platform());

    // The content's /Length counts the encrypted bytes, with vector and padding. /O and /U go in
    // as computed, because strings inside the encryption dictionary are not encrypted themselves.
    // The trailer names object 6 as that dictionary and carries the identifier from which qpdf
    // derives the key.
    const std::string pdf = BuildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
         "<< /Length " + std::to_string(encryptedContent.size()) + " >>\nstream\n" +
             encryptedContent + "\nendstream",
         "<< /Title " + HexString(titlePlatform->Bytes()) + " >>",
         "<< " + GetParam().encryptDictionary + " /O " + HexString(dictionary.OwnerValue()) +
             " /U " + HexString(dictionary.UserValue()) + " /P " +
             std::to_string(dictionary.PermissionValue()) + " >>"},
        "/Info 5 0 R /Encrypt 6 0 R /ID [" + HexString(dictionary.FileIdentifier()) +
            HexString(dictionary.FileIdentifier()) + "]",
        kBinaryHeader);
    TempDir dir;
    WriteFileBytes(dir / "ours.pdf", pdf);
    const std::filesystem::path path = dir / "ours.pdf";

    const QpdfCheck check = CheckWithQpdf(path, "usr");
    // qpdf exits with 0 only if it found neither errors nor warnings, so a file that it merely
    // manages to repair fails here.
    EXPECT_EQ(check.exitCode, 0) << check.output;
    const std::string shown = QpdfEncryptionText(path, "usr", true);
    EXPECT_NE(shown.find("Supplied password is user password"), std::string::npos) << shown;
    // Comparing the key itself separates a wrong file key from a mistake in encrypting a single
    // object, which only the checks further down would show.
    EXPECT_NE(shown.find("Encryption key = " + ToHex(dictionary.FileKey())), std::string::npos)
        << shown;
    // qpdf hashes the owner key over the first n bytes of each digest, where
    // the standard hashes all 16; the two agree only for 40- and 128-bit keys.
    if (GetParam().keyBytes == 0) {
        EXPECT_NE(QpdfEncryptionText(path, "own").find("Supplied password is owner password"),
                  std::string::npos);
    }
    // The title and the content are checked apart because they were encrypted through different
    // calls, one as a string and one as a stream.
    EXPECT_NE(QpdfShowObject(path, "5", QpdfShow::Object, "usr").find(kFixtureTitle),
              std::string::npos);
    EXPECT_TRUE(QpdfStreamData(path, 4, "usr") == content);

    // And our own decryptor opens it with both passwords.
    const QpdfEncryption info = InspectWithQpdf(dir / "ours.pdf", "usr");
    const Opened asUser = Open(info.settings, "usr");
    ASSERT_TRUE(asUser.accepted);
    EXPECT_EQ(asUser.fileKey, dictionary.FileKey());
    // This runs for the 56- and 96-bit keys too, where the check with qpdf is left out: here the
    // same rule for the owner key is used for writing and for reading.
    const Opened asOwner = Open(info.settings, "own");
    ASSERT_TRUE(asOwner.accepted);
    EXPECT_EQ(asOwner.settings.UserPassword, "usr");
}

INSTANTIATE_TEST_SUITE_P(Levels, OurEncryptedFile, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });
