// AES-256 documents end to end: the corpus files open with both passwords,
// a save keeps AES-256, and what we encrypt anew opens in qpdf.
#include <gtest/gtest.h>

#include "CorpusFilters.h"
#include "Leafwright.h"
#include "PDDocument.h"
#include "PasswordText.h"
#include "PeerTools.h"
#include "PlatformStream.h"
#include "SecurityTestSupport.h"
#include "TestSupport.h"

namespace {

// Takes AES-256 documents through opening, saving and reopening, with qpdf and a rendered first
// page as outside checks on the result. The corpus tests loop over the files Aes256Files selects;
// the later tests encrypt a plain document, alter one byte of an encrypted one, or look at
// password preparation alone. OpenDocument and Save stand at the two ends of each round trip, and
// each saved document is opened for that one save. Passwords travel beside their file, since every
// tool that reads it needs one.
std::unique_ptr<TvqPDDocument> OpenDocument(const std::filesystem::path& file,
                                            const std::string& password) {
    auto document = std::make_unique<TvqPDDocument>();
    document->OpenFrom(PlatformFileStream::OpenRead(file), password);
    return document;
}

// A document can be written only once; a second write throws. Every output therefore starts from a
// document of its own.
void Save(TvqPDDocument& document, const std::filesystem::path& file) {
    TvqPDSaveFlags flags{};
    flags[1] = 1; // full rewrite
    document.WriteTo(PlatformFileStream::Create(file), flags);
}

// Two failed renderings must not pass as equal pictures, so an empty first one stops the
// comparison. The assertion leaves only this helper; the calling test goes on.
void ExpectSameFirstPage(const std::filesystem::path& a, const std::string& passwordA,
                         const std::filesystem::path& b, const std::string& passwordB) {
    const std::string pictureA = RenderPage(a, 1, passwordA);
    ASSERT_FALSE(pictureA.empty());
    EXPECT_LT(PixelDifference(pictureA, RenderPage(b, 1, passwordB)), 0.01);
}

// Files with "?" in place of a password are left out, because the tests pass both passwords on.
std::vector<CorpusFile> Aes256Files() {
    return CorpusFilesWhere([](const CorpusFile& file) {
        return file.Has("enc-aes-256") && file.userPassword != "?" && file.ownerPassword != "?";
    });
}

} // namespace

TEST(Aes256Document, CorpusFilesOpenWithEitherPasswordAndRefuseOthers) {
    RequireQpdf();
    const auto files = Aes256Files();
    // Without this floor an empty selection would let the loop below pass with nothing tested.
    ASSERT_GE(files.size(), 3u);
    for (const CorpusFile& file : files) {
        SCOPED_TRACE(file.file);
        const int pages = QpdfPageCount(file.path, file.userPassword);
        ASSERT_GT(pages, 0);
        const auto asUser = OpenDocument(file.path, file.userPassword);
        EXPECT_EQ(asUser->PageCount(), pages);
        // The two passwords of a file must differ: one that served as both would fail either this
        // check or the owner check below.
        EXPECT_FALSE(asUser->BaseDoc()->IsOwner());
        EXPECT_TRUE(asUser->BaseDoc()->Warnings().empty());
        const auto asOwner = OpenDocument(file.path, file.ownerPassword);
        EXPECT_EQ(asOwner->PageCount(), pages);
        EXPECT_TRUE(asOwner->BaseDoc()->IsOwner());
        try {
            // The added letter must not turn the user password into the owner password. An
            // exception of another type is not caught here and fails the test.
            OpenDocument(file.path, file.userPassword + "x");
            ADD_FAILURE() << "a wrong password opened the file";
        } catch (const ExPasswordRequired& error) {
            EXPECT_STREQ(error.what(), "Encrypted PDF: Password required for loading");
        }
    }
}

TEST(Aes256Document, SaveKeepsAes256AndBothPasswords) {
    RequireQpdf();
    TempDir dir;
    for (const CorpusFile& file : Aes256Files()) {
        SCOPED_TRACE(file.file);
        // The text begins with the revision, and "R = 6" is five characters. The source's own
        // revision is what the written file must show, so 5 is not raised to 6.
        const auto revision = QpdfEncryptionText(file.path, file.userPassword).substr(0, 5);
        ASSERT_TRUE(revision == "R = 5" || revision == "R = 6") << revision;
        // Opened either way, the written file takes the same passwords as the source.
        for (const std::string& opener : {file.userPassword, file.ownerPassword}) {
            // The opener is part of the name so that the second pass does not overwrite the first
            // one's output.
            const auto out = dir / ("kept-" + opener + "-" + file.file);
            // The temporary document lives until the end of the full expression, so the save is
            // complete before it is destroyed.
            Save(*OpenDocument(file.path, opener), out);
            const std::string asUser = QpdfEncryptionText(out, file.userPassword);
            EXPECT_EQ(asUser.substr(0, 5), revision) << asUser;
            EXPECT_NE(asUser.find("Supplied password is user password"), std::string::npos);
            EXPECT_NE(QpdfEncryptionText(out, file.ownerPassword)
                          .find("Supplied password is owner password"),
                      std::string::npos);
            EXPECT_EQ(CheckWithQpdf(out, file.userPassword).exitCode, 0)
                << CheckWithQpdf(out, file.userPassword).output;
            EXPECT_EQ(QpdfPageCount(out, file.ownerPassword),
                      QpdfPageCount(file.path, file.userPassword));
            ExpectSameFirstPage(file.path, file.userPassword, out, file.userPassword);
        }
    }
}

TEST(Aes256Document, NewEncryptionIsRevision6ThatQpdfOpens) {
    RequireQpdf();
    TempDir dir;
    const auto source = (CorpusDir() / "eng-mixed-sheets.pdf");
    const auto out = dir / "new.pdf";
    // A user password that needs preparing: a decomposed accent and a no-break space.
    const std::string user = "cafe\xCC\x81\xC2\xA0"
                             "1";
    {
        // The inner block ends the document's life before the written file is read back.
        auto document = OpenDocument(source, "");
        TvqPDPermissions request;
        request.Enabled = true;
        request.Level = elAES_256Bit;
        request.UserPassword = user;
        request.OwnerPassword = "chef";
        request.AllowPrint = true;
        document->ApplySecuritySettings(request, "");
        Save(*document, out);
    }
    const std::string bytes = ReadFileBytes(out);
    // Revision 6 reached PDF 1.7 as extension level 8, so the file has to announce both.
    EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.7");
    EXPECT_NE(bytes.find("/ExtensionLevel 8"), std::string::npos);
    // The 9 typed bytes become 7: "e" and the combining accent join into the two bytes of one
    // letter, and the no-break space becomes a plain space. qpdf gets this form, so the check does
    // not depend on qpdf preparing passwords itself.
    const std::string prepared = TvqPasswordText::Prepare(user);
    EXPECT_EQ(prepared, "caf\xC3\xA9 1");
    const std::string shown = QpdfEncryptionText(out, prepared);
    EXPECT_EQ(shown.substr(0, 5), "R = 6") << shown;
    EXPECT_NE(shown.find("Supplied password is user password"), std::string::npos);
    EXPECT_NE(QpdfEncryptionText(out, "chef").find("Supplied password is owner password"),
              std::string::npos);
    const QpdfCheck check = CheckWithQpdf(out, "chef");
    EXPECT_EQ(check.exitCode, 0) << check.output;
    ExpectSameFirstPage(source, "", out, prepared);
    // And we read it back with the password as typed.
    EXPECT_EQ(OpenDocument(out, user)->PageCount(), QpdfPageCount(source));
    EXPECT_TRUE(OpenDocument(out, "chef")->BaseDoc()->IsOwner());
}

TEST(Aes256Document, PermsThatContradictPOnlyWarn) {
    const auto source = (CorpusDir() / "eng-mixed-sheets.aes256.pdf");
    std::string bytes = ReadFileBytes(source);
    // /P of a file qpdf made with full permissions; one bit less no longer
    // matches what /Perms holds. The same number of characters keeps offsets.
    const size_t at = bytes.find("/P -4");
    ASSERT_NE(at, std::string::npos);
    // Index 4 is the digit, so -4 becomes -8, which clears the bit of value 4. With AES-256 the
    // file key does not depend on /P, so the pages still decrypt.
    bytes[at + 4] = '8';
    TempDir dir;
    WriteFileBytes(dir / "perms.pdf", bytes);
    const auto document = OpenDocument(dir / "perms.pdf", "user");
    EXPECT_EQ(document->PageCount(), 9);
    ASSERT_EQ(document->BaseDoc()->Warnings().size(), 1u);
}

TEST(PasswordText, PreparationAndSingleByteForm) {
    using namespace TvqPasswordText;
    // Literals are split before "b" and "c" because these are hexadecimal digits and would be read
    // as part of the escape.
    const std::pair<std::string, std::string> prepared[] = {
        {"plain", "plain"},
        {"e\xCC\x81t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}, // composed either way
        {"\xD0\xB8\xCC\x86", "\xD0\xB9"},            // Cyrillic short i
        {"a\xC2\xA0"
         "b\xE2\x80\x83"
         "c",
         "a b c"},                            // other spaces
        {"pa\xC2\xADss\xE2\x80\x8B", "pass"}, // soft hyphen, zero width
        {"\xFF\xFE", "\xFF\xFE"},             // not UTF-8: bytes
        {std::string(200, 'x'), std::string(127, 'x')},
    };
    // Compared as hexadecimal, since a wrong space or accent would be invisible in a failure
    // message.
    for (const auto& [typed, expected] : prepared)
        EXPECT_EQ(ToHex(Prepare(typed)), ToHex(expected)) << typed;

    EXPECT_EQ(SingleByte("h\xC3\xB4tel"), "h\xF4tel");
    EXPECT_EQ(SingleByte("ho\xCC\x82tel"), "h\xF4tel");
    // These are the places of PDFDocEncoding; in Windows-1252 the euro would be 80 and the bullet
    // 95.
    EXPECT_EQ(SingleByte("\xE2\x82\xAC\xE2\x80\xA2"), "\xA0\x80"); // euro, bullet
    // No value comes back in two cases: pure ASCII, whose single-byte form would equal what was
    // typed, and text with a character the encoding lacks, as in the next line.
    EXPECT_EQ(SingleByte("ascii"), std::nullopt);
    EXPECT_EQ(SingleByte("\xE4\xB8\xAD"), std::nullopt);
}
