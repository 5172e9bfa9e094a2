#include "SheetReport.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "FileNames.h"
#include "PDFExceptions.h"
#include "TemporaryName.h"

namespace fs = std::filesystem;

namespace {
std::string Fixed(double value, int decimals) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}
} // namespace

double SheetRow::A4Equivalents() const {
    return widthMm * heightMm / (210.0 * 297.0);
}

std::string SheetReportText(const std::vector<SheetRow>& rows) {
    std::string text =
        "source,source_page,format,width_mm,height_mm,a4_equivalents,output,output_page\r\n";
    for (const SheetRow& row : rows) {
        text += Field(row.source) + "," + std::to_string(row.sourcePage) + "," + Field(row.format) +
                "," + Fixed(row.widthMm, 1) + "," + Fixed(row.heightMm, 1) + "," +
                Fixed(row.A4Equivalents(), 2) + "," + Field(row.output) + "," +
                std::to_string(row.outputPage) + "\r\n";
    }
    return text;
}

std::vector<FormatTotal> FormatTotals(const std::vector<SheetRow>& rows) {
    std::vector<FormatTotal> totals;
    for (const SheetRow& row : rows) {
        auto total = std::find_if(totals.begin(), totals.end(),
                                  [&](const FormatTotal& t) { return t.format == row.format; });
        if (total == totals.end())
            total = totals.insert(totals.end(), FormatTotal{row.format, 0, 0});
        ++total->sheets;
        total->a4Equivalents += row.A4Equivalents();
    }
    return totals;
}

void WriteWholeFile(const std::string& name, const std::string& bytes) {
    const fs::path target = ToPath(name);
    const fs::path temporary = TemporaryBeside(target);
#ifdef _WIN32
    std::FILE* file = _wfopen(temporary.c_str(), L"wb"); // the name may be outside the code page
#else
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
#endif
    if (!file) throw EFileOpenError(name, std::error_code(errno, std::generic_category()));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    if (!written || !closed) {
        const int cause = !written ? writeError : errno;
        fs::remove(temporary, error);
        throw EFileWriteError(
            name, std::error_code(cause != 0 ? cause : ENOSPC, std::generic_category()));
    }
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw EFileWriteError(name, error);
    }
}
