// The component's page operations over the corpus: pages extracted one by
// one, all files joined into one, the first two pages removed. qpdf judges
// the structure of each written file and pdftoppm renders its pages like the
// pages they came from.
#include <gtest/gtest.h>

#include <set>

#include "CorpusFilters.h"
#include "PDFDocument.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace {

// Rendered pages may differ in this share of pixels (anti-aliasing of text
// and lines at 30 dpi).
constexpr double kTolerance = 0.01;

struct Source {
    CorpusFile file;
    int pages; // the component's count
    // The catalog sets layers (optional content) on or off. Copied pages keep
    // their layers but not the document's settings for them, as with other
    // tools that copy pages, so hidden layers show: such pages are not
    // compared by their pictures.
    bool layerSettings;
};

bool HasLayerSettings(const CorpusFile& file) {
    const std::string shown = MutoolShow(file.path, "trailer/Root/OCProperties", file.userPassword);
    return shown.rfind("<<", 0) == 0;
}

// Every corpus file the component opens with its published password.
std::vector<Source> OpenableFiles() {
    std::vector<Source> sources;
    for (const CorpusFile& file :
         // Files qpdf finds errors in carry them into what is written.
         CorpusFilesWhere([](const CorpusFile& file) {
             return file.userPassword != "?" && file.peerCheck != "error";
         })) {
        try {
            TvqPDFDocument document;
            if (document.OpenFile(file.path.string(), file.userPassword))
                sources.push_back({file, document.PageCount(), HasLayerSettings(file)});
        } catch (const EFailure&) {
            // Not openable: not a source.
        }
    }
    return sources;
}

// Page sourcePage of the source renders like page writtenPage of the
// written file; pages the peer cannot render in the source are not compared.
void ExpectSamePage(const Source& source, int sourcePage, const std::filesystem::path& written,
                    int writtenPage, const std::string& password = {}) {
    SCOPED_TRACE("page " + std::to_string(sourcePage) + " as page " + std::to_string(writtenPage));
    const std::string expected = RenderPage(source.file.path, sourcePage, source.file.userPassword);
    const std::string actual = RenderPage(written, writtenPage, password);
    ASSERT_FALSE(actual.empty()) << "the written page does not render";
    if (expected.empty() || source.layerSettings) return;
    EXPECT_LE(PixelDifference(expected, actual), kTolerance);
}

// A write then keeps the protection an encrypted source has (and the
// source's password opens the result) instead of writing with the
// component's encryption settings.
void KeepOwnProtection(TvqCustomPDFDocument& document) {
    document.Encryption.Enabled = false;
}

// Every page of a short file; the first, a middle and the last of a long one.
std::vector<int> SamplePages(int pages) {
    if (pages > 10) return {1, (pages + 1) / 2, pages};
    std::vector<int> all;
    for (int page = 1; page <= pages; ++page)
        all.push_back(page);
    return all;
}

} // namespace

TEST(CorpusPages, EachExtractedPageIsAOnePageFileLikeThePage) {
    TempDir dir;
    int extracted = 0;
    for (const Source& source : OpenableFiles()) {
        SCOPED_TRACE(source.file.file);
        TvqPDFDocument document;
        ASSERT_TRUE(document.OpenFile(source.file.path.string(), source.file.userPassword));
        for (const int page : SamplePages(source.pages)) {
            const auto written = dir / (std::to_string(page) + "-" + source.file.file);
            document.WritePagesToFile(written.string(), std::to_string(page));
            ExpectSound(written, 1);
            ExpectSamePage(source, page, written, 1);
            ++extracted;
        }
        // The source stays loaded with all its pages.
        EXPECT_TRUE(document.IsLoaded());
        EXPECT_EQ(document.PageCount(), source.pages);
    }
    EXPECT_GT(extracted, 100);
}

TEST(CorpusPages, JoiningAllFilesKeepsEveryPageInOrder) {
    std::vector<Source> sources;
    std::vector<std::string> files, passwords;
    int total = 0;
    for (const Source& source : OpenableFiles()) {
        sources.push_back(source);
        files.push_back(source.file.path.string());
        if (!source.file.userPassword.empty()) passwords.push_back(source.file.userPassword);
        total += source.pages;
    }
    ASSERT_GT(sources.size(), 30u);

    TempDir dir;
    const auto written = dir / "joined.pdf";
    {
        TvqPDFDocument document;
        // An encrypted input is opened with the published passwords in turn
        // (tries counts the requests before this one).
        document.OnPassword = [&](TvqCustomPDFDocument&, std::string& password, bool& go,
                                  int32_t tries) {
            go = tries < static_cast<int32_t>(passwords.size());
            if (go) password = passwords[static_cast<size_t>(tries)];
        };
        document.JoinFiles(files);
        EXPECT_EQ(document.PageCount(), total);
        KeepOwnProtection(document);
        document.WriteToFile(written.string(), false, false);
    }
    // The last file is the base, whose protection the result keeps.
    const std::string password = sources.back().file.userPassword;
    ExpectSound(written, total, password);
    // The first and last page of each input, where it landed.
    int offset = 0;
    for (const Source& source : sources) {
        SCOPED_TRACE(source.file.file);
        if (source.pages > 0) {
            for (const int page : std::set<int>{1, source.pages})
                ExpectSamePage(source, page, written, offset + page, password);
        }
        offset += source.pages;
    }
}

TEST(CorpusPages, RemovingTheFirstTwoPagesLeavesTheRest) {
    TempDir dir;
    int checked = 0;
    for (const Source& source : OpenableFiles()) {
        if (source.pages < 3) continue;
        SCOPED_TRACE(source.file.file);
        const auto written = dir / source.file.file;
        {
            TvqPDFDocument document;
            ASSERT_TRUE(document.OpenFile(source.file.path.string(), source.file.userPassword));
            document.RemovePages("1-2");
            EXPECT_EQ(document.PageCount(), source.pages - 2);
            KeepOwnProtection(document);
            document.WriteToFile(written.string(), false, false);
        }
        const int left = source.pages - 2;
        ExpectSound(written, left, source.file.userPassword);
        for (const int page : std::set<int>{1, (left + 1) / 2, left})
            ExpectSamePage(source, page + 2, written, page, source.file.userPassword);
        ++checked;
    }
    EXPECT_GE(checked, 20);
}
