#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "CorpusFilters.h"
#include "FakeDocument.h"
#include "Leafwright.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace {

// Object numbers that qpdf lists as in use (uncompressed or compressed),
// leaving out entries whose offset does not hold the object (qpdf finds those
// by scanning the file, which this reader deliberately does not do).
std::vector<int> InUseByQpdf(const CorpusFile& file) {
    const std::string bytes = ReadFileBytes(file.path);
    int exitCode = 0;
    const std::string out = QpdfXrefText(file.path, {}, &exitCode);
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
            if (offset >= bytes.size() || !std::regex_search(bytes.substr(offset, 40), header))
                continue;
        }
        numbers.push_back(std::stoi(m[1]));
    }
    return numbers;
}

} // namespace

TEST(CorpusXRef, EveryObjectQpdfListsCanBeFetched) {
    int checked = 0;
    for (const CorpusFile& file : CorpusFilesWhere(
             [](const CorpusFile& file) { return !Damaged(file) && !Encrypted(file); })) {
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
    // A file either loads, and every entry fetches to an object or nil, or
    // fails with an error of the cross-reference reading, named by its text.
    const std::set<std::string> names = {ExStartXrefNotFound().what(),
                                         ExImproperCrossRefTableOrStream().what(),
                                         ExInvalidPDFFile().what()};
    int files = 0;
    for (const CorpusFile& file : CorpusFilesWhere(Damaged)) {
        SCOPED_TRACE(file.file);
        ++files;
        try {
            FakeDocument document(PlatformFileStream::OpenRead(file.path));
            for (int n = 0; n < document.XRef().Table().Count(); ++n)
                document.Reader().GetObject(n);
        } catch (const ELeafwright& error) {
            EXPECT_EQ(names.count(error.what()), 1u) << error.what();
        }
    }
    EXPECT_GT(files, 0) << "the manifest lists no damaged file";
}
