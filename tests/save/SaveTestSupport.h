// Helpers of the save tests: documents opened from bytes or files, saved to
// bytes or files, and what the peer tools make of a written file.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "PDDocument.h"

// A full rewrite: option byte 1.
inline constexpr TvqPDSaveFlags kFullRewrite{0, 1, 0, 0, 0, 0, 0, 0};
inline constexpr TvqPDSaveFlags kIncremental{1, 0, 0, 0, 0, 0, 0, 0};

std::unique_ptr<TvqPDDocument> OpenBytes(const std::string& bytes,
                                         const std::string& password = {});
std::unique_ptr<TvqPDDocument> OpenFile(const std::filesystem::path& path,
                                        const std::string& password = {});
// Writes the document into memory with the flags.
std::string SaveToBytes(TvqPDDocument& document, const TvqPDSaveFlags& flags = kFullRewrite);
void SaveToFile(TvqPDDocument& document, const std::filesystem::path& path);

// qpdf --check: its exit code (0 clean, 3 warnings, 2 errors) and output.
struct QpdfCheck {
    int exitCode;
    std::string output;
};
QpdfCheck CheckWithQpdf(const std::filesystem::path& file, const std::string& password = {});
// qpdf's page count, -1 when qpdf cannot open the file.
int QpdfPageCount(const std::filesystem::path& file, const std::string& password = {});

// A page rendered by pdftoppm at 30 dpi as grey-scale PGM bytes; empty when
// it failed.
std::string RenderPage(const std::filesystem::path& file, int page,
                       const std::string& password = {});
// The share of pixels (0 to 1) whose grey values differ by more than a small
// tolerance; 1 when the pictures differ in size or cannot be read.
double PixelDifference(const std::string& pgmA, const std::string& pgmB);
