// The document model against the corpus: page counts from qpdf, page sizes
// and rotations from pdfinfo, passwords from the manifest, decrypted content
// from qpdf.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "CorpusFilters.h"
#include "Leafwright.h"
#include "ModelTestSupport.h"
#include "PDArray.h"
#include "PDStream.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace {

// The pages the tree holds, as the notes of files whose /Count is wrong give
// it; -1 when they do not.
int Reachable(const CorpusFile& file) {
    const std::string label = "pages reachable through /Kids: ";
    const size_t at = file.notes.find(label);
    return at == std::string::npos ? -1 : std::stoi(file.notes.substr(at + label.size()));
}

// The manifest writes passwords as UTF-8; the notes say when the file wants
// them as Latin-1 bytes.
std::string Password(const CorpusFile& file, const std::string& text) {
    if (file.notes.find("Latin-1") == std::string::npos) return text;
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xC0 && i + 1 < text.size())
            bytes.push_back(
                char(((c & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F)));
        else
            bytes.push_back(char(c));
    }
    return bytes;
}

std::unique_ptr<TvqPDDocument> Open(const CorpusFile& file, const std::string& password) {
    auto document = std::make_unique<TvqPDDocument>();
    document->OpenFrom(PlatformFileStream::OpenRead(file.path), password);
    return document;
}

struct Box {
    double left = 0, bottom = 0, right = 0, top = 0;
};

Box Normalised(const TvqPDRect& rect) {
    return {std::min(rect.Left(), rect.Right()), std::min(rect.Bottom(), rect.Top()),
            std::max(rect.Left(), rect.Right()), std::max(rect.Bottom(), rect.Top())};
}

// The size poppler shows: the crop box clipped to the media box.
PeerPage ClippedSize(TvqPDPage& page) {
    const TvqPDPageSize size = page.PageSize();
    if (!page.CropBox() || !page.MediaBox()) return {size.Width, size.Height, 0};
    const Box crop = Normalised(*page.CropBox()), media = Normalised(*page.MediaBox());
    return {std::min(crop.right, media.right) - std::max(crop.left, media.left),
            std::min(crop.top, media.top) - std::max(crop.bottom, media.bottom), 0};
}

// The decoded bytes of a page's (first) content stream.
std::string FirstContent(TvqPDPage& page, int* number) {
    TvqPDBaseObject* contents = page.Dict()->Lookup("Contents");
    TvqPDBaseObject* stored = page.Dict()->LookupRaw("Contents");
    if (auto* array = contents ? contents->As<TvqPDArray>() : nullptr) {
        stored = array->RawItem(0);
        contents = array->Item(0);
    }
    auto* stream = contents ? contents->As<TvqPDStream>() : nullptr;
    if (!stream || !stored->IsReference()) return {};
    *number = stored->ObjectNumber();
    stream->Rewind();
    return ReadAll(*stream->Data());
}

} // namespace

TEST(CorpusModel, PageCountsSizesAndRotationsMatchThePeers) {
    int compared = 0;
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             return !file.Has("enc-aes-256") && !file.Has("page-count-wrong");
         })) {
        SCOPED_TRACE(file.file);
        const std::string password = Password(file, file.userPassword);
        std::unique_ptr<TvqPDDocument> document;
        try {
            document = Open(file, password);
        } catch (const ELeafwright& e) {
            EXPECT_TRUE(Damaged(file)) << e.what();
            continue;
        }
        const int32_t count = document->PageCount();
        const int qpdf = QpdfPageCount(file.path, password);
        if (qpdf >= 0) {
            EXPECT_EQ(count, qpdf);
        }
        // Trees with loops name fewer pages than /Count says; the notes tell.
        const int32_t listed = Reachable(file) >= 0 ? Reachable(file) : count;
        EXPECT_EQ(document->Catalog()->PageTree()->ListedPageCount(), listed);
        const std::vector<PeerPage> peer = PdfinfoPages(file.path, password);
        if (peer.empty()) continue;
        for (int n = 1; n <= listed; ++n) {
            SCOPED_TRACE("page " + std::to_string(n));
            TvqPDPage* page = document->PageAt(n);
            ASSERT_NE(page, nullptr);
            ASSERT_LE(size_t(n), peer.size());
            const PeerPage& expected = peer[size_t(n - 1)];
            // poppler clips the crop box to the media box; PageSize does not,
            // and equals the clipped size wherever the crop box lies inside.
            const PeerPage clipped = ClippedSize(*page);
            EXPECT_NEAR(clipped.width, expected.width, 0.01);
            EXPECT_NEAR(clipped.height, expected.height, 0.01);
            EXPECT_EQ((page->Rotation() % 360 + 360) % 360, expected.rotation);
        }
        ++compared;
    }
    EXPECT_GT(compared, 40);
}

TEST(CorpusModel, PageCountWrongFilesKeepTheStoredCount) {
    int checked = 0;
    for (const CorpusFile& file :
         CorpusFilesWhere([](const CorpusFile& file) { return file.Has("page-count-wrong"); })) {
        SCOPED_TRACE(file.file);
        const int found = Reachable(file);
        ASSERT_GE(found, 0) << "the notes do not say how many pages the tree holds";
        std::unique_ptr<TvqPDDocument> document;
        try {
            document = Open(file, file.userPassword);
        } catch (const ELeafwright& e) {
            EXPECT_TRUE(Damaged(file)) << e.what();
            continue;
        }
        // /Count as the file wrote it (qpdf gives its low 32 bits), held
        // within 32 bits for the page operations.
        const int64_t claimed = document->Catalog()->PageTree()->ClaimedPageCount();
        EXPECT_EQ(static_cast<int32_t>(claimed), QpdfPageCount(file.path, file.userPassword));
        EXPECT_EQ(document->PageCount(), std::min<int64_t>(claimed, INT32_MAX));
        EXPECT_EQ(document->Catalog()->PageTree()->ListedPageCount(), found);
        if (found > 0 && document->PageCount() > found) {
            EXPECT_EQ(document->PageAt(found + 1), document->PageAt(1));
            EXPECT_EQ(document->PageAt(document->PageCount()),
                      document->PageAt(document->PageCount() % found ? document->PageCount() % found
                                                                     : found));
        }
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

TEST(CorpusModel, EncryptedFilesOpenWithTheirPasswordsOnly) {
    int checked = 0;
    for (const CorpusFile& file : CorpusFilesWhere(
             [](const CorpusFile& file) { return Encrypted(file) && !file.Has("enc-aes-256"); })) {
        SCOPED_TRACE(file.file);
        const std::string user = Password(file, file.userPassword);
        const std::string owner = Password(file, file.ownerPassword);
        std::vector<std::pair<std::string, bool>> passwords{{user, user == owner}};
        if (file.ownerPassword != "?") passwords.push_back({owner, true});
        for (const auto& [password, isOwner] : passwords) {
            SCOPED_TRACE("password " + password);
            auto document = Open(file, password);
            EXPECT_TRUE(document->IsEncrypted());
            EXPECT_EQ(document->IsOwner(), isOwner);
            // The first page's content decrypts and decodes as qpdf shows it.
            int number = 0;
            const std::string content = FirstContent(*document->PageAt(1), &number);
            ASSERT_GT(number, 0);
            EXPECT_FALSE(content.empty());
            EXPECT_EQ(content, QpdfStreamData(file.path, number, password));
        }
        // A refused password leaves the document ready for another try.
        TvqPDDocument document;
        try {
            document.OpenFrom(PlatformFileStream::OpenRead(file.path), "not the password");
            ADD_FAILURE() << "opened with a wrong password";
        } catch (const ExPasswordRequired& e) {
            EXPECT_STREQ(e.what(), "Encrypted PDF: Password required for loading");
        }
        EXPECT_EQ(document.Catalog(), nullptr);
        document.OpenFrom(PlatformFileStream::OpenRead(file.path), user);
        EXPECT_NE(document.PageAt(1), nullptr);
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

TEST(CorpusModel, Aes256FilesOpenWithEitherPassword) {
    int checked = 0;
    for (const CorpusFile& file :
         CorpusFilesWhere([](const CorpusFile& file) { return file.Has("enc-aes-256"); })) {
        SCOPED_TRACE(file.file);
        for (const std::string& password : {file.userPassword, file.ownerPassword})
            EXPECT_EQ(std::to_string(Open(file, password)->PageCount()), file.pages);
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

TEST(CorpusModel, EncryptedFilesGrantWhatTheirPermissionBitsAllow) {
    // /P -3104 at 128-bit RC4: annotate, fill forms and extract for
    // accessibility; print, modify, copy, assemble and high-resolution print not.
    int checked = 0;
    for (const CorpusFile& file :
         CorpusFilesWhere([](const CorpusFile& file) { return file.Has("enc-rc4-128"); })) {
        const std::string shown = QpdfEncryptionText(file.path, file.userPassword);
        if (shown.find("P = -3104\n") == std::string::npos) continue;
        SCOPED_TRACE(file.file);
        for (const std::string& password : {file.userPassword, file.ownerPassword}) {
            const TvqPDPermissions p = Open(file, password)->Permissions();
            EXPECT_FALSE(p.AllowPrint || p.AllowModify || p.AllowCopy || p.AllowDocAssembly ||
                         p.AllowHighResPrint);
            EXPECT_TRUE(p.AllowAnnotation && p.AllowFormFill && p.AllowAccessibility);
            EXPECT_EQ(p.Level, 0);
            EXPECT_FALSE(p.Enabled);
        }
        ++checked;
    }
    EXPECT_GE(checked, 1) << "no 128-bit RC4 file with /P -3104 in the corpus";
}
