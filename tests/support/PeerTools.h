// What the peer tools make of a PDF file: qpdf checks its structure and counts
// its pages, pdftoppm renders a page, and two renderings are compared.
#pragma once

#include <filesystem>
#include <string>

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
