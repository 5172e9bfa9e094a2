// The encrypted files of the corpus: passwords and file keys against qpdf.
#include <gtest/gtest.h>

#include "CorpusFilters.h"
#include "CryptStream.h"
#include "Leafwright.h"
#include "SecurityTestSupport.h"
#include "TestSupport.h"

namespace {

// What one password attempt gives back. When the password is refused, accepted is false and the
// tests read nothing else.
struct Opened {
    bool accepted;
    bool owner;
    TvqEncryptionSettings settings;
    std::string key;
};

// Runs a password check without decrypting anything: the crypt stream gets no data and object
// number 0. The owner flag and the key are read after Configure, because that call decides both.
Opened Open(const TvqEncryptionSettings& read, const std::string& password) {
    TvqCryptStream crypt(std::string_view{}, 0, 0, read);
    Opened opened{false, false, {}, {}};
    opened.accepted = crypt.Configure(opened.settings, password);
    opened.owner = crypt.IsOwner();
    opened.key = crypt.FileKey();
    return opened;
}

} // namespace

TEST(CorpusEncryption, PasswordsOpenWithQpdfsKey) {
    RequireQpdf();
    int files = 0;
    for (const CorpusFile& file : CorpusFilesWhere(
             [](const CorpusFile& file) { return Supported(file) && file.userPassword != "?"; })) {
        ++files;
        SCOPED_TRACE(file.file);
        const std::string user = PasswordBytes(file, file.userPassword);
        const QpdfEncryption info = InspectWithQpdf(file.path, file.userPassword);
        // Stops here because a missing reference key would leave the key comparisons below with
        // nothing to compare against.
        ASSERT_FALSE(info.fileKey.empty());

        const Opened asUser = Open(info.settings, user);
        ASSERT_TRUE(asUser.accepted) << Describe(info.settings);
        EXPECT_EQ(ToHex(asUser.key), ToHex(info.fileKey));
        // An empty owner password opens as the owner, like the user's.
        EXPECT_EQ(asUser.owner, file.ownerPassword.empty());

        if (file.ownerPassword != "?" && !file.ownerPassword.empty()) {
            const Opened asOwner = Open(info.settings, PasswordBytes(file, file.ownerPassword));
            ASSERT_TRUE(asOwner.accepted);
            EXPECT_TRUE(asOwner.owner);
            // AES-256 keeps no way back from the owner password to the user's.
            if (info.settings.Level != elAES_256Bit) {
                EXPECT_EQ(asOwner.settings.UserPassword, user);
            }
            EXPECT_EQ(ToHex(asOwner.key), ToHex(info.fileKey));
        }
        // This needs a password shorter than 32 bytes at the RC4 and AES-128 levels, where later
        // bytes do not count and the added x would be ignored.
        EXPECT_FALSE(Open(info.settings, user + "x").accepted);
    }
    // A filter that matches no file would otherwise let the loop pass without checking a single
    // one.
    EXPECT_GE(files, 5) << "the manifest lists too few encrypted files";
}

TEST(CorpusEncryption, LatinOnePasswordOpensAsBytesAndAsUtf8) {
    RequireQpdf();
    int files = 0;
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             return Supported(file) && file.notes.find("Latin-1") != std::string::npos;
         })) {
        ++files;
        SCOPED_TRACE(file.file);
        const QpdfEncryption info = InspectWithQpdf(file.path, file.userPassword);
        // Both spellings must differ, as an accented letter is one byte in Latin-1 and two in
        // UTF-8. With equal spellings the second attempt would never be exercised.
        ASSERT_NE(PasswordBytes(file, file.userPassword), file.userPassword);
        // Typed as UTF-8, the password is tried again in the file's single-byte encoding.
        const Opened typed = Open(info.settings, file.userPassword);
        ASSERT_TRUE(typed.accepted);
        EXPECT_EQ(ToHex(typed.key), ToHex(info.fileKey));
        EXPECT_EQ(typed.settings.UserPassword, PasswordBytes(file, file.userPassword));
        EXPECT_TRUE(Open(info.settings, PasswordBytes(file, file.userPassword)).accepted);
        // The owner password is passed as typed too, so the retry has to cover both roles.
        const Opened owner = Open(info.settings, file.ownerPassword);
        EXPECT_TRUE(owner.accepted && owner.owner);
    }
    EXPECT_GE(files, 1);
}
