// Every corpus file that opens is written anew, plain and encrypted, and the
// peers judge the result: qpdf checks its structure and counts its pages,
// pdftoppm renders its first, a middle and its last page like the source's.
#include <gtest/gtest.h>

#include <optional>

#include "CorpusFilters.h"
#include "Leafwright.h"
#include "PDPageTree.h"
#include "PeerTools.h"
#include "SaveTestSupport.h"
#include "TestSupport.h"

namespace {

// Rendered pages may differ in this share of pixels (anti-aliasing of text
// and lines at 30 dpi).
constexpr double kTolerance = 0.01;

struct Source {
    CorpusFile file;
    std::string password; // bytes, as the document takes it
    int pages;            // the pages the document finds in its tree
};

int ListedPages(TvqPDDocument& document) {
    return document.Catalog()->PageTree()->ListedPageCount();
}

// The corpus files the document opens with a published password, with
// their page count; files it refuses (by name) are left out, and so are
// files qpdf finds errors in (a save carries them over).
std::vector<Source> OpenableFiles() {
    std::vector<Source> sources;
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             return file.userPassword != "?" && file.peerCheck != "error";
         })) {
        const std::string password = PasswordBytes(file, file.userPassword);
        try {
            auto document = OpenFile(file.path, password);
            sources.push_back({file, password, ListedPages(*document)});
        } catch (const ELeafwright&) {
        }
    }
    return sources;
}

// The first, a middle and the last page of the written file render like the
// source's pages.
void ExpectSamePages(const Source& source, const std::filesystem::path& written,
                     const std::string& password) {
    const int pages = source.pages;
    for (const int page : {1, (pages + 1) / 2, pages}) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string expected = RenderPage(source.file.path, page, source.password);
        const std::string actual = RenderPage(written, page, password);
        ASSERT_FALSE(actual.empty()) << "the written page does not render";
        // Pages the peer cannot render in the source are not compared.
        if (expected.empty()) continue;
        EXPECT_LE(PixelDifference(expected, actual), kTolerance);
    }
}

// Writes every openable file with the request (nullptr: none) and checks it.
void SaveCorpus(const TvqPDPermissions* request) {
    TempDir dir;
    int checked = 0;
    for (const Source& source : OpenableFiles()) {
        if (source.pages == 0) continue;
        SCOPED_TRACE(source.file.file);
        const auto written = dir / source.file.file;
        {
            auto document = OpenFile(source.file.path, source.password);
            if (request) document->ApplySecuritySettings(*request, source.password);
            SaveToFile(*document, written);
        }
        const std::string user = request ? request->UserPassword : source.password;
        ExpectSound(written, source.pages, user);
        if (request) {
            // The owner password opens it too; a wrong one does not.
            EXPECT_NE(CheckWithQpdf(written, request->OwnerPassword).exitCode, 2);
            EXPECT_EQ(CheckWithQpdf(written, "wrong").exitCode, 2);
        }
        ExpectSamePages(source, written, user);
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

TvqPDPermissions Request(uint8_t level) {
    TvqPDPermissions request = EncryptionRequest(level);
    request.AllowPrint = true;
    request.AllowCopy = true;
    request.AllowAccessibility = true;
    return request;
}

} // namespace

// A full rewrite of the corpus, unencrypted and at each level we write.
struct SaveLevel {
    const char* name;
    std::optional<uint8_t> level; // none: written without encryption
};

class CorpusSaveAt : public testing::TestWithParam<SaveLevel> {};

TEST_P(CorpusSaveAt, KeepsStructureAndPages) {
    if (!GetParam().level) return SaveCorpus(nullptr);
    const TvqPDPermissions request = Request(*GetParam().level);
    SaveCorpus(&request);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, CorpusSaveAt,
    testing::Values(SaveLevel{"Plain", std::nullopt}, SaveLevel{"Rc4Of40Bits", elRC4_40Bit},
                    SaveLevel{"Rc4Of128Bits", elRC4_128Bit}, SaveLevel{"Aes128", elAES_128Bit}),
    [](const testing::TestParamInfo<SaveLevel>& info) { return std::string(info.param.name); });

TEST(CorpusSave, EncryptedSourceStaysEncryptedWithItsPassword) {
    TempDir dir;
    int checked = 0;
    for (const Source& source : OpenableFiles()) {
        if (!Encrypted(source.file) || source.pages == 0) continue;
        SCOPED_TRACE(source.file.file);
        const auto written = dir / source.file.file;
        {
            auto document = OpenFile(source.file.path, source.password);
            SaveToFile(*document, written);
        }
        if (!source.password.empty()) {
            EXPECT_EQ(CheckWithQpdf(written, "wrong password").exitCode, 2);
        }
        const std::string show = QpdfEncryptionText(written, source.password);
        EXPECT_EQ(show.find("File is not encrypted"), std::string::npos) << show;
        ExpectSound(written, source.pages, source.password);
        ExpectSamePages(source, written, source.password);
        ++checked;
    }
    EXPECT_GE(checked, 8);
}
