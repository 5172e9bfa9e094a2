// A fixed, seeded set of damaged variants of corpus files (bytes changed,
// the file cut short, ranges deleted or repeated): none crashes, every file
// we write from one is sound wherever qpdf's own rewrite of it is, and no
// variant opens with fewer pages than the best peer finds unless a warning
// says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "CorpusFilters.h"
#include "PDFDocument.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kVariantsPerFile = 6;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kVariantsPerFile = 6;
#else
constexpr int kVariantsPerFile = 20;
#endif
#else
constexpr int kVariantsPerFile = 20;
#endif
constexpr size_t kFiles = 5;

// The variant of the bytes that the generator's next draws make.
std::string Damaged(const std::string& bytes, std::mt19937& random, std::string& how) {
    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::string result = bytes;
    const size_t at = below(bytes.size());
    const size_t length = std::min<size_t>(1 + below(256), bytes.size() - at);
    switch (below(4)) {
    case 0: {
        const auto value = static_cast<char>(below(256));
        how = "byte " + std::to_string(at) + " set to " + std::to_string(uint8_t(value));
        result[at] = value;
        break;
    }
    case 1:
        how = "cut at " + std::to_string(at);
        result.resize(at);
        break;
    case 2:
        how = std::to_string(length) + " bytes deleted at " + std::to_string(at);
        result.erase(at, length);
        break;
    default:
        how = std::to_string(length) + " bytes repeated at " + std::to_string(at);
        result.insert(at, bytes, at, length);
        break;
    }
    return result;
}

// The most pages qpdf, mutool or pdfinfo find in the file.
int BestPeerPages(const std::filesystem::path& file) {
    return std::max(
        {QpdfPageCount(file), MutoolPageCount(file), static_cast<int>(PdfinfoPages(file).size())});
}

// Whether a file we wrote passes qpdf's check, or qpdf's own rewrite of the
// input fails that check too.
void ExpectSoundUnlessPeerFails(const std::filesystem::path& written,
                                const std::filesystem::path& input,
                                const std::filesystem::path& qpdfRewrite) {
    const QpdfCheck ours = CheckWithQpdf(written);
    if (ours.exitCode == 0) return;
    const bool peerFails =
        QpdfDecrypt(input, "", qpdfRewrite) != 0 || CheckWithQpdf(qpdfRewrite).exitCode != 0;
    EXPECT_TRUE(peerFails) << written.filename() << ": " << ours.output;
}

} // namespace

TEST(DamagedSweep, VariantsOfCorpusFilesEndSoundOrSaidSo) {
    ASSERT_TRUE(QpdfAvailable());
    const std::vector<CorpusFile> files = CorpusFilesWhere([](const CorpusFile& file) {
        return file.peerCheck == "ok" && !Encrypted(file) && !Damaged(file) &&
               std::filesystem::file_size(file.path) < 64 * 1024;
    });
    ASSERT_GE(files.size(), kFiles);
    TempDir dir;
    std::mt19937 random(20261214);
    int opened = 0;
    for (size_t f = 0; f < kFiles; ++f) {
        const std::string bytes = ReadFileBytes(files[f].path);
        for (int v = 0; v < kVariantsPerFile; ++v) {
            std::string how;
            const auto input = dir / ("in" + std::to_string(f) + "-" + std::to_string(v) + ".pdf");
            WriteFileBytes(input, Damaged(bytes, random, how));
            SCOPED_TRACE(files[f].file + ", " + how);
            TvqPDFDocument document;
            try {
                document.OpenFile(input.string(), "");
            } catch (const std::runtime_error&) {
                continue; // said: the file does not open
            }
            ++opened;
            const int pages = document.PageCount();
            if (pages < BestPeerPages(input)) {
                EXPECT_FALSE(document.Warnings().empty());
            }
            const auto qpdfRewrite = dir / "qpdf.pdf";
            if (pages > 0) {
                const auto page = dir / "page.pdf";
                try {
                    document.WritePagesToFile(page.string(), std::to_string(pages));
                    ExpectSoundUnlessPeerFails(page, input, qpdfRewrite);
                } catch (const std::runtime_error&) {
                }
            }
            const auto rewrite = dir / "rewrite.pdf";
            try {
                document.WriteToFile(rewrite.string(), false, false);
                ExpectSoundUnlessPeerFails(rewrite, input, qpdfRewrite);
            } catch (const std::runtime_error&) {
            }
        }
    }
    // Most damage leaves a file that opens.
    EXPECT_GT(opened, static_cast<int>(kFiles) * kVariantsPerFile / 2);
}
