#include "AppTestSupport.h"

#include <algorithm>
#include <charconv>

#include "FixturePdf.h"

namespace fs = std::filesystem;

namespace {
std::string Number(double value) {
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
    return std::string(buffer, end);
}
} // namespace

void FolderTest::Pdf(const std::string& name,
                     const std::vector<std::pair<double, double>>& pages) const {
    FixturePdf pdf;
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                      " >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto [width, height] = pages[i];
        pdf.Object(int(3 + 2 * i), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(width) +
                                       " " + Number(height) + "] /Resources << >> /Contents " +
                                       std::to_string(4 + 2 * i) + " 0 R >>");
        pdf.Stream(int(4 + 2 * i), "",
                   "10 10 " + Number(width - 20) + " " + Number(height - 20) + " re S");
    }
    fs::create_directories(ToPath(At(name)).parent_path());
    WriteFileBytes(ToPath(At(name)), pdf.Finish("/Root 1 0 R"));
}

std::vector<std::string> FolderTest::Files() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
        if (entry.is_regular_file())
            files.push_back(TextOf(entry.path().lexically_relative(dir.Path())));
    std::sort(files.begin(), files.end());
    return files;
}
