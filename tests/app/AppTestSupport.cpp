/*
 * Builds PDF files in the test's folder and lists what the folder holds, so a test can compare the
 * files left after a run with an expected list.
 */
#include "AppTestSupport.h"

#include <algorithm>
#include <charconv>

#include "FixturePdf.h"
#include "PlatformStream.h"

namespace fs = std::filesystem;

namespace {
std::string Number(double value) {
    char buffer[32];
    // to_chars ignores the locale, so the decimal sign is the point PDF requires: 595 becomes
    // "595.00".
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
    return std::string(buffer, end);
}
} // namespace

void FolderTest::Pdf(const std::string& name,
                     const std::vector<std::pair<double, double>>& pages) const {
    std::vector<std::pair<std::string, std::string>> described;
    // Each page strokes a rectangle 10 points inside its edges: a 595 by 842 page gets one 575
    // wide and 822 high.
    for (const auto& [width, height] : pages)
        described.push_back(
            {"/MediaBox [0 0 " + Number(width) + " " + Number(height) + "] /Resources << >>",
             "10 10 " + Number(width - 20) + " " + Number(height - 20) + " re S"});
    fs::create_directories(PathOfText(At(name)).parent_path());
    WriteFileBytes(PathOfText(At(name)), PdfOfPages(described));
}

std::vector<std::string> FolderTest::Files() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
        if (entry.is_regular_file())
            files.push_back(TextOfPath(entry.path().lexically_relative(dir.Path())));
    // Directory iteration has no fixed order, so sorting makes the result comparable.
    std::sort(files.begin(), files.end());
    return files;
}
