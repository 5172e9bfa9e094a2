/*
 * Turns the rows of the qpdf-suite manifest into records a test can loop over. A missing file or
 * an empty list is reported through gtest's non-fatal ADD_FAILURE, so the caller still gets the
 * list, including the record of a missing file. Only the two count and exit-code kinds of column
 * pass through Number; the size is read by atoll.
 */
#include "CorpusExt.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace fs = std::filesystem;

fs::path CorpusExtDir() {
    return fs::path(VELLUMO_CORPUS_EXT_DIR);
}

namespace {

// A count or an exit code; -1 for "-" or anything that is not a number.
int Number(const std::string& text) {
    // Nine digits at most keep std::stoi within a 32-bit int: 999999999 fits, while 9999999999
    // would make it throw.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(text);
}

} // namespace

std::vector<CorpusExtFile> QpdfSuiteFiles() {
    const fs::path folder = CorpusExtDir() / "qpdf-suite";
    const Manifest manifest(folder / "MANIFEST.tsv");
    std::vector<CorpusExtFile> files;
    for (size_t row = 0; row < manifest.Rows(); ++row) {
        auto field = [&](const char* column) { return manifest.Field(row, column); };
        CorpusExtFile file;
        file.file = field("file");
        file.path = folder / file.file;
        file.bytes = std::atoll(field("bytes").c_str());
        file.qpdfPages = Number(field("qpdf_pages"));
        file.qpdfExit = Number(field("qpdf_exit"));
        file.mutoolPages = Number(field("mutool_pages"));
        file.qpdfCheckExit = Number(field("qpdf_check_exit"));
        file.sha256 = field("sha256");
        if (!fs::exists(file.path)) ADD_FAILURE() << "qpdf-suite file missing: " << file.path;
        files.push_back(std::move(file));
    }
    if (files.empty())
        ADD_FAILURE() << "qpdf-suite manifest lists no file (set VELLUMO_CORPUS_EXT_DIR)";
    return files;
}
