#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "FakeDocument.h"
#include "Leafwright.h"
#include "TestSupport.h"

namespace {

// Damaged files, and files that qpdf only reads by reconstructing their
// cross-reference data (which this reader does not do).
bool Damaged(const CorpusFile& file) {
    return file.Has("damaged") || file.notes.find("file is damaged") != std::string::npos;
}

bool Encrypted(const CorpusFile& file) {
    for (const auto& feature : file.features)
        if (feature.rfind("enc-", 0) == 0) return true;
    return false;
}

// Object numbers that qpdf lists as in use (uncompressed or compressed),
// leaving out entries whose offset does not hold the object (qpdf finds those
// by scanning the file, which this reader deliberately does not do).
std::vector<int> InUseByQpdf(const CorpusFile& file) {
    const std::string bytes = ReadFileBytes(file.path);
    int exitCode = 0;
    const std::string out = RunCommand("qpdf --show-xref " + ShellQuote(file.path.string()) + " 2>/dev/null", &exitCode);
    std::vector<int> numbers;
    static const std::regex line(R"(^(\d+)/(\d+): (uncompressed; offset = (\d+)|compressed))");
    std::istringstream in(out);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        if (m[4].matched) {
            // qpdf counts offsets from the header when bytes precede it.
            const size_t offset = std::stoul(m[4]) + bytes.find("%PDF-");
            const std::regex header("^\\s*" + m[1].str() + "\\s+" + m[2].str() + "\\s+obj");
            if (offset >= bytes.size() || !std::regex_search(bytes.substr(offset, 40), header)) continue;
        }
        numbers.push_back(std::stoi(m[1]));
    }
    return numbers;
}

} // namespace

TEST(CorpusXRef, EveryObjectQpdfListsCanBeFetched) {
    int checked = 0;
    for (const auto& file : CorpusFiles()) {
        if (Damaged(file) || Encrypted(file)) continue;
        SCOPED_TRACE(file.file);
        const auto numbers = InUseByQpdf(file);
        ASSERT_FALSE(numbers.empty()) << "qpdf listed nothing";
        FakeDocument document(PlatformFileStream::OpenRead(file.path));
        EXPECT_TRUE(document.Loaded());
        std::vector<int> missing;
        for (int n : numbers)
            if (!document.Reader().GetObject(n)) missing.push_back(n);
        EXPECT_TRUE(missing.empty()) << missing.size() << " of " << numbers.size()
                                     << " objects not fetched, first " << missing.front();
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

TEST(CorpusXRef, DamagedFilesLoadWhatTheyCanOrFailByName) {
    for (const auto& file : CorpusFiles()) {
        if (!Damaged(file)) continue;
        SCOPED_TRACE(file.file);
        try {
            FakeDocument document(PlatformFileStream::OpenRead(file.path));
            for (int n = 0; n < document.XRef().EntryCount(); ++n) document.Reader().GetObject(n);
        } catch (const ExStartXrefNotFound&) {
        } catch (const ExImproperCrossRefTableOrStream&) {
        } catch (const ExInvalidPDFFile&) {
        }
    }
}
