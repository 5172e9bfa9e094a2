// Decryption and encryption of objects through crypt streams, without a peer
// tool: round trips at every level, the AES edge cases, the random source and
// passwords that only our own encryptor makes.
#include <gtest/gtest.h>

#include <cstring>

#include "Aes.h"
#include "CryptStream.h"
#include "Leafwright.h"
#include "Md5.h"
#include "ModelDocuments.h"
#include "SecurityTestSupport.h"
#include "TestSupport.h"

namespace {

// The levels that the tests below write with our own encryptor and read back. RecordFor maps any
// level but AES-128 to RC4, so a new entry here needs a look there first.
const TvqPDFEncryptionLevel kLevels[] = {elRC4_40Bit, elRC4_128Bit, elAES_128Bit};

// The record a document would read from a file that the encryptor wrote.
TvqEncryptionSettings RecordFor(const TvqEncryptionSettings& request) {
    // No stream is encrypted here; the encryptor only computes the dictionary values and the key.
    // Its date text is hashed into the file identifier, which takes part in the key, so Encrypt
    // below has to pass the same text or its output will not match this record.
    TvqEncrypt encrypt(nullptr, 0, 0, request, "D:20240101");
    TvqEncryptionSettings read;
    read.Level = request.Level;
    read.Algorithm = request.Level == elAES_128Bit ? cryptAES : cryptRC4;
    // On the reading side the two password fields hold the /O and /U values as hex strings in
    // angle brackets, not passwords. Configure puts the real passwords into a second record.
    read.OwnerPassword = "<" + ToHex(encrypt.OwnerValue()) + ">";
    read.UserPassword = "<" + ToHex(encrypt.UserValue()) + ">";
    read.PermissionBits = encrypt.PermissionValue();
    read.FileIDText = "<" + ToHex(encrypt.FileIdentifier()) + ">";
    // A new record has this flag off. It takes part in the key from revision 3 on, so a password
    // check against this record would fail if it stayed off.
    read.EncryptMetadata = true;
    // With the key in place a crypt stream decrypts at once. Tests that want the password to
    // matter clear this field first.
    read.FileKey = encrypt.FileKey();
    return read;
}

// Returns the encrypted bytes of one object. The number goes into the object's key, so the reader
// has to use the same one.
std::string Encrypt(const TvqEncryptionSettings& request, const std::string& plain, int number) {
    auto target = MemoryStreamOf("");
    TvqCryptStream crypt(MemoryStreamOf(plain), 0, number, request, "D:20240101");
    const int written = crypt.EncodeTo(*target, 0);
    const std::string& bytes = static_cast<PlatformMemoryStream*>(target->Platform())->Bytes();
    // The count from EncodeTo covers everything stored, including the vector and the padding at
    // AES, and not just the length of the plain text.
    EXPECT_EQ(size_t(written), bytes.size());
    return bytes;
}

// Reads a crypt stream with every kind of read in turn.
std::string ReadMixed(TvqStream& stream) {
    std::string out;
    // The size is odd and above 65536, so a block read ends inside a cipher block and past the 64
    // KB mark. For 200003 bytes the reads take 70001, 1, 1, 70001, 1 and 1 bytes, and the last
    // block read returns the remaining 59997 and ends the loop.
    std::vector<uint8_t> block(70001);
    for (int round = 0;; ++round) {
        if (round % 3 == 0) {
            const int n = stream.ReadBytes(block.data(), int(block.size()));
            out.append(reinterpret_cast<char*>(block.data()), size_t(n));
            if (n < int(block.size())) return out;
        } else {
            // A peek must not advance the stream: the read after it has to return the same value,
            // also at the end, where both are negative.
            const int peeked = stream.PeekByte();
            const int b = stream.ReadByte();
            EXPECT_EQ(peeked, b);
            if (b < 0) return out;
            out.push_back(char(b));
        }
    }
}

// Makes text in which a misplaced block shows. The product alone would repeat every 256 bytes; the
// quotient shifts it, so byte 0 is 0 but byte 256 is 1.
std::string Pattern(size_t length) {
    std::string s(length, '\0');
    for (size_t i = 0; i < length; ++i)
        s[i] = char((i * 131 + i / 251) & 0xFF);
    return s;
}

// Stands in for the system's random source, so that vectors and generated numbers can be
// predicted: every byte is 0x2A.
void FixedRandom(uint8_t* buffer, size_t count) {
    std::memset(buffer, 0x2A, count);
}

} // namespace

TEST(CryptStream, RoundTripsAtEveryLevelAndLength) {
    for (TvqPDFEncryptionLevel level : kLevels) {
        const TvqEncryptionSettings request = EncryptionSettingsFor(level);
        const TvqEncryptionSettings read = RecordFor(request);
        // The lengths sit on and beside the 16-byte cipher block and the 64 KB mark; 65551 is
        // 65536 plus 15, one byte short of a further block.
        for (size_t length : {0u, 1u, 5u, 15u, 16u, 17u, 32u, 65535u, 65536u, 65551u, 200003u}) {
            const std::string plain = Pattern(length);
            const std::string cipher = Encrypt(request, plain, 12);
            // AES stores a 16-byte vector and then pads with at least one byte, so a text of whole
            // blocks grows by a full block: 16 bytes become 16 + 2 * 16 = 48, and an empty text
            // becomes 32. RC4 keeps the length.
            const size_t expected = level == elAES_128Bit ? 16 + (length / 16 + 1) * 16 : length;
            EXPECT_EQ(cipher.size(), expected) << level << " " << length;
            auto crypt = MakeStream<TvqCryptStream>(MemoryStreamOf(cipher), 0, 12, read);
            EXPECT_EQ(crypt->StreamKind(), skCrypt);
            EXPECT_TRUE(ReadMixed(*crypt) == plain) << level << " " << length;
            // Another object's key gives other bytes, without complaint.
            TvqCryptStream other(cipher, 0, 13, read);
            // At RC4 an empty text stays empty under any key, and a very short one could match by
            // chance, so only longer texts have to differ.
            if (length > 16) {
                EXPECT_FALSE(ReadAll(other) == plain) << level << " " << length;
            }
        }
    }
}

TEST(CryptStream, RewindStartsOver) {
    for (TvqPDFEncryptionLevel level : kLevels) {
        const TvqEncryptionSettings read = RecordFor(EncryptionSettingsFor(level));
        const std::string plain = Pattern(100000);
        auto crypt = MakeStream<TvqCryptStream>(
            MemoryStreamOf(Encrypt(EncryptionSettingsFor(level), plain, 3)), 0, 3, read);
        // Reading 40000 of the 100000 bytes moves the RC4 state or the AES chaining vector on.
        // Rewind has to reset that along with the position, or the second reading would start with
        // wrong bytes.
        std::string head(40000, '\0');
        crypt->ReadBytes(reinterpret_cast<uint8_t*>(head.data()), int(head.size()));
        crypt->Rewind();
        EXPECT_TRUE(ReadAll(*crypt) == plain) << level;
    }
}

TEST(CryptStream, AesStringOfFiveBytesIsStoredAsThirtyTwo) {
    const TvqEncryptionSettings request = EncryptionSettingsFor(elAES_128Bit);
    TvqEncrypt encrypt(nullptr, 0, 7, request, "D:20240101");
    const std::string cipher = encrypt.EncryptBytes("Hello");
    // The 32 bytes are the vector, the five letters and 11 bytes of padding.
    ASSERT_EQ(cipher.size(), 32u);
    TvqCryptStream crypt(cipher, 0, 7, RecordFor(request));
    EXPECT_EQ(ReadAll(crypt), "Hello");
}

TEST(CryptStream, AesVectorComesFromTheRandomSource) {
    const TvqEncryptionSettings request = EncryptionSettingsFor(elAES_128Bit);
    TvqEncrypt encrypt(nullptr, 0, 7, request, "");
    // The system source gives a new vector each time.
    EXPECT_NE(encrypt.EncryptBytes("same").substr(0, 16),
              encrypt.EncryptBytes("same").substr(0, 16));
    // The guard comes after the comparison above, which needs the system source. From here on each
    // vector is sixteen times 0x2A.
    RandomSourceGuard fixed(&FixedRandom);
    const std::string cipher = encrypt.EncryptBytes("same");
    EXPECT_EQ(cipher.substr(0, 16), std::string(16, '\x2A'));
    // With the vector held still, the same text under the same object key gives the same bytes, so
    // nothing else in the output is random.
    EXPECT_EQ(encrypt.EncryptBytes("same"), cipher);
}

namespace {

// Decrypts AES data of a record whose file key is known.
std::string DecryptAes(const TvqEncryptionSettings& read, const std::string& data) {
    // Object 9 is also the number built into the key by ObjectAes; change one and the other has to
    // follow.
    TvqCryptStream crypt(data, 0, 9, read);
    return ReadAll(crypt);
}

// Derives the AES key of object 9 by hand, so that the test can build data the encryptor does not
// write. The key is the MD5 digest of the file key, the object number in three bytes and the
// generation in two, both low byte first, and the four letters that mark AES.
TvqAes ObjectAes(const TvqEncryptionSettings& read) {
    TvqMd5 md5;
    md5.Update(read.FileKey);
    // The length is given because the text holds zero bytes, which would otherwise end the string
    // after the first byte.
    md5.Update(std::string("\x09\x00\x00\x00\x00sAlT", 9));
    const auto key = md5.Final();
    return TvqAes(std::span<const uint8_t, 16>(key.data(), 16));
}

} // namespace

// Data whose length after the vector is no whole number of blocks: the last
// full block and the bytes after it are decrypted by ciphertext stealing.
TEST(CryptStream, AesShortLastBlockIsDecryptedByCiphertextStealing) {
    const TvqEncryptionSettings read = RecordFor(EncryptionSettingsFor(elAES_128Bit));
    const TvqAes aes = ObjectAes(read);
    for (size_t blocks : {1u, 3u}) {
        for (size_t k : {1u, 7u, 15u}) {
            const std::string plain = Pattern(blocks * 16 + k);
            // The encryption that the decryption inverts: plain chaining up to
            // the last full block, whose ciphertext is then split and swapped.
            TvqAes::Block chain;
            std::memset(chain.data(), 0x5C, 16);
            // The vector is saved before EncryptCbc runs, because that call moves chain on to the
            // last ciphertext block, which the next step needs.
            std::string out(reinterpret_cast<char*>(chain.data()), 16);
            // With one block this is empty, so the only full block is chained straight to the
            // vector. With three blocks the first two are encrypted in the usual way.
            std::string body = plain.substr(0, (blocks - 1) * 16);
            aes.EncryptCbc(reinterpret_cast<uint8_t*>(body.data()), body.size(), chain);
            out += body;
            TvqAes::Block y, x;
            for (size_t i = 0; i < 16; ++i)
                y[i] = uint8_t(plain[(blocks - 1) * 16 + i]) ^ chain[i];
            aes.EncryptBlock(y.data(), y.data());
            const std::string tail = plain.substr(blocks * 16);
            // The end of y is carried inside x, since only the first k bytes of y are stored.
            // Decrypting x gives that end back, and the stored bytes of y then uncover the tail
            // and complete y for its own decryption.
            std::memcpy(x.data() + k, y.data() + k, 16 - k);
            for (size_t i = 0; i < k; ++i)
                x[i] = uint8_t(tail[i]) ^ y[i];
            aes.EncryptBlock(x.data(), x.data());
            // The full block x goes first and the k bytes of y last. For three blocks and k = 7
            // the data is 16 + 32 + 16 + 7 = 71 bytes for 55 bytes of text.
            out.append(reinterpret_cast<char*>(x.data()), 16);
            out.append(reinterpret_cast<char*>(y.data()), k);
            EXPECT_EQ(ToHex(DecryptAes(read, out)), ToHex(plain)) << blocks << " " << k;
        }
    }
}

// Ciphertext stealing needs a full block after the vector to borrow from. These lengths have none,
// so each takes a path of its own and has to end without an exception.
TEST(CryptStream, AesDataWithoutAWholeBlock) {
    const TvqEncryptionSettings read = RecordFor(EncryptionSettingsFor(elAES_128Bit));
    // Less than a vector: nothing.
    EXPECT_EQ(DecryptAes(read, std::string(15, 'v')), "");
    // The vector alone: nothing.
    EXPECT_EQ(DecryptAes(read, std::string(16, 'v')), "");
    // The vector and less than a block: that many zero bytes.
    EXPECT_EQ(DecryptAes(read, std::string(21, 'v')), std::string(5, '\0'));
}

TEST(CryptStream, RecordWithoutKeyNeedsThePassword) {
    const TvqEncryptionSettings request = EncryptionSettingsFor(elRC4_128Bit);
    TvqEncryptionSettings read = RecordFor(request);
    const std::string cipher = Encrypt(request, "some text", 4);
    read.FileKey.clear();
    TvqCryptStream unopened(cipher, 0, 4, read);
    EXPECT_NE(ReadAll(unopened), "some text");
    TvqCryptStream opened(cipher, 0, 4, read);
    // With no second record to fill, Configure still checks the password and leaves the key in the
    // stream, so this same stream can be read next.
    ASSERT_TRUE(opened.Configure(nullptr, "user"));
    EXPECT_EQ(ReadAll(opened), "some text");
}

TEST(CryptStream, OwnerPasswordRecoversAnyUserPassword) {
    // A user password that holds the start of the padding string, and one
    // longer than the 32 bytes that count.
    const std::string tricky = std::string("ab(\xBF", 4) + "cd";
    const std::string longer(40, 'L');
    for (TvqPDFEncryptionLevel level : kLevels) {
        for (const std::string& user : {tricky, longer, std::string()}) {
            TvqEncryptionSettings read = RecordFor(EncryptionSettingsFor(level, user, "boss"));
            read.FileKey.clear();
            TvqCryptStream crypt(std::string_view{}, 0, 0, read);
            TvqEncryptionSettings write;
            ASSERT_TRUE(crypt.Configure(write, "boss")) << level;
            EXPECT_TRUE(crypt.IsOwner());
            // The password is recovered from /O, where it is stored padded to 32 bytes. The
            // padding must be recognised as a whole: cutting at its first two bytes would turn the
            // tricky password into "ab". Forty letters come back as 32, with no padding to remove.
            EXPECT_EQ(write.UserPassword, user.substr(0, 32)) << level;
            // The same stream is opened again with the other role, so the owner flag has to follow
            // the latest call and not stay set.
            TvqEncryptionSettings asUser;
            EXPECT_TRUE(crypt.Configure(asUser, user)) << level;
            EXPECT_FALSE(crypt.IsOwner());
        }
    }
}

TEST(CryptStream, PermissionsDerivedFromPByLevel) {
    // Each permission alone, written by our encryptor and read back with the
    // user password.
    for (TvqPDFEncryptionLevel level : kLevels) {
        for (int member = 0; member < 8; ++member) {
            TvqEncryptionSettings request = EncryptionSettingsFor(level);
            request.UserPermissions.Include(TvqUserPermissionsType(member));
            TvqEncryptionSettings read = RecordFor(request);
            read.FileKey.clear();
            TvqCryptStream crypt(std::string_view{}, 0, 0, read);
            TvqEncryptionSettings write;
            ASSERT_TRUE(crypt.Configure(write, "user"));
            EXPECT_FALSE(write.OwnerAccess);
            TvqUserPermissions expected;
            // Only 128-bit RC4 reads the upper four permissions from /P; elsewhere they are
            // granted regardless. Member 2 alone therefore reads back as 0x04 at that level and as
            // 0xF4 at the other two.
            if (level != elRC4_128Bit) expected = TvqUserPermissions::FromBits(0xF0);
            // High-resolution printing is only written together with printing.
            if (member < 4 || (level == elRC4_128Bit && member != AllowHighResPrint))
                expected.Include(TvqUserPermissionsType(member));
            EXPECT_EQ(write.UserPermissions.Bits(), expected.Bits())
                << "level " << level << " member " << member;
        }
    }
}

TEST(CryptStream, GeneratedOwnerPasswordTakesItsNumberFromTheRandomSource) {
    TvqEncryptionSettings read = RecordFor(EncryptionSettingsFor(elRC4_128Bit));
    TvqCryptStream crypt(std::string_view{}, 0, 0, read);
    TvqEncryptionSettings write;
    // Set before Configure, because opening with the user password is what generates the owner
    // password. All four bytes are equal, so their order in the number makes no difference.
    RandomSourceGuard fixed(&FixedRandom);
    ASSERT_TRUE(crypt.Configure(write, "user"));
    // 0x2A2A2A2A is 707406378.
    EXPECT_TRUE(IsGeneratedOwnerPassword(write.OwnerPassword, "707406378")) << write.OwnerPassword;
}

TEST(CryptStream, UnknownRevisionIsRefusedCleanly) {
    for (int revision : {1, 5, 6}) {
        TvqEncryptionSettings read = RecordFor(EncryptionSettingsFor(elRC4_128Bit));
        read.Revision = revision;
        TvqCryptStream crypt(std::string_view{}, 0, 0, read);
        TvqEncryptionSettings write;
        // An exception, and not a plain false, lets a caller tell an unsupported file from a wrong
        // password.
        EXPECT_THROW(crypt.Configure(write, "user"), ExUnsupportedEncryption) << revision;
    }
}

TEST(EncryptionSettings, NewRecordDefaults) {
    const TvqEncryptionSettings s;
    EXPECT_TRUE(s.OwnerAccess);
    EXPECT_FALSE(s.Enabled);
    EXPECT_EQ(s.Level, elRC4_128Bit);
    EXPECT_TRUE(s.OwnerPassword.empty() && s.UserPassword.empty() && s.FileIDText.empty());
    EXPECT_EQ(s.UserPermissions.Bits(), 0);
    EXPECT_EQ(s.PermissionBits, 0);
    EXPECT_EQ(s.Algorithm, cryptRC4);
    EXPECT_FALSE(s.EncryptMetadata);
}

// The value starts from fixed bits and adds one for each permission. Print alone at 40 bits is
// 0xFFFFFFC0 plus 4, or 0xFFFFFFC4, which is -60 as a signed number. At this level the bits of the
// upper four are always set, while the 128-bit levels leave them clear until granted, hence
// 0xFFFFF0C0.
TEST(Encrypt, PermissionValues) {
    struct Case {
        TvqPDFEncryptionLevel level;
        uint8_t permissions;
        int32_t expected;
    };
    const Case cases[] = {
        {elRC4_40Bit, 0, int32_t(0xFFFFFFC0)},
        {elRC4_40Bit, 1 << AllowPrint, -60},
        {elRC4_40Bit, 0xFF, int32_t(0xFFFFFFFC)},
        {elRC4_128Bit, 0, int32_t(0xFFFFF0C0)},
        {elRC4_128Bit, 0xFF, -4},
        // High-resolution printing needs printing.
        {elAES_128Bit, 1 << AllowHighResPrint, int32_t(0xFFFFF0C0)},
        {elAES_128Bit, 1 << AllowHighResPrint | 1 << AllowPrint, int32_t(0xFFFFF8C4)},
    };
    for (const Case& c : cases) {
        TvqEncryptionSettings request = EncryptionSettingsFor(c.level);
        request.UserPermissions = TvqUserPermissions::FromBits(c.permissions);
        EXPECT_EQ(TvqEncrypt(nullptr, 0, 0, request, "").PermissionValue(), c.expected)
            << c.level << " " << int(c.permissions);
    }
}

TEST(Encrypt, FileIdentifierIsDigestOfOutputNameAndText) {
    TvqEncrypt encrypt(nullptr, 0, 0, EncryptionSettingsFor(elRC4_128Bit), "D:20240101");
    // Name and text are joined with nothing between them, and the identifier is the raw 16-byte
    // digest, not its hex form.
    const auto digest = TvqMd5::Of("Output1.pdfD:20240101");
    EXPECT_EQ(encrypt.FileIdentifier(), std::string(digest.begin(), digest.end()));
    // The last 16 bytes of /U are zero from revision 3 on.
    EXPECT_EQ(encrypt.UserValue().substr(16), std::string(16, '\0'));
}

TEST(Encrypt, EncodeStringRewindsTheDestination) {
    const TvqEncryptionSettings request = EncryptionSettingsFor(elRC4_128Bit);
    auto target = MemoryStreamOf("");
    TvqCryptStream crypt(target, 0, 5, request, "D:20240101");
    EXPECT_EQ(crypt.WriteString("first"), 5);
    EXPECT_EQ(crypt.WriteString("again"), 5);
    // Had the second string been appended, ten bytes would stand here and the check below would
    // read more than "again".
    const std::string& bytes = static_cast<PlatformMemoryStream*>(target->Platform())->Bytes();
    TvqCryptStream check(bytes, 0, 5, RecordFor(request));
    EXPECT_EQ(ReadAll(check), "again");
}

namespace {

// A target that fails every write with the given exception.
template <class E> class FailingTarget final : public PlatformStream {
public:
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t) override { throw E(); }
    int64_t Seek(int64_t, SeekOrigin) override { return 0; }
    int64_t Position() const override { return 0; }
    int64_t Size() const override { return 0; }
};

template <class E> int EncryptInto() {
    auto target = MakeStream<TvqMemoryStream>(std::make_shared<FailingTarget<E>>(), 0, 0, false);
    TvqCryptStream crypt(MemoryStreamOf("plain text"), 0, 3, EncryptionSettingsFor(elAES_128Bit),
                         "D:20240101");
    return crypt.EncodeTo(*target, 0);
}

} // namespace

TEST(CryptStream, AFailedWriteIsNoEncodingButRunningOutOfMemoryTravelsOn) {
    // Zero cannot be mistaken for success: ten bytes of text at AES would have given 32. Lack of
    // memory is no fault of the target, so it must not be turned into a count.
    EXPECT_EQ(EncryptInto<ExNotSupported>(), 0);
    EXPECT_THROW(EncryptInto<std::bad_alloc>(), std::bad_alloc);
}
