// What the peer tools make of a PDF file: qpdf checks its structure and counts
// its pages, pdftoppm renders a page, and two renderings are compared.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// qpdf --check: its exit code (0 clean, 3 warnings, 2 errors) and output.
struct QpdfCheck {
    int exitCode;
    std::string output;
};
QpdfCheck CheckWithQpdf(const std::filesystem::path& file, const std::string& password = {});
// qpdf's page count, -1 when qpdf cannot open the file.
int QpdfPageCount(const std::filesystem::path& file, const std::string& password = {});
// qpdf --show-encryption: what qpdf says of the file's encryption (its
// messages included).
std::string QpdfEncryptionText(const std::filesystem::path& file, const std::string& password = {});
// The decoded (and decrypted) data of a stream object as qpdf gives it.
std::string QpdfStreamData(const std::filesystem::path& file, int objectNumber,
                           const std::string& password = {});

// How many embedded font programs (distinct /FontFile, /FontFile2 and
// /FontFile3 streams) qpdf finds among the file's objects; -1 when qpdf
// cannot read it.
int QpdfFontFileCount(const std::filesystem::path& file, const std::string& password = {});

// A page rendered by pdftoppm at 30 dpi as grey-scale PGM bytes; empty when
// it failed.
std::string RenderPage(const std::filesystem::path& file, int page,
                       const std::string& password = {});
// The share of pixels (0 to 1) whose grey values differ by more than a small
// tolerance; 1 when the pictures differ in size or cannot be read.
double PixelDifference(const std::string& pgmA, const std::string& pgmB);

// A page as pdfinfo reads it: the size of its crop box in points (not turned)
// and its rotation (0, 90, 180 or 270).
struct PeerPage {
    double width = 0;
    double height = 0;
    int rotation = 0;
};
// Every page of the file, page 1 first; empty when pdfinfo cannot read it.
std::vector<PeerPage> PdfinfoPages(const std::filesystem::path& file,
                                   const std::string& password = {});
// The same pages as (width, height) pairs.
std::vector<std::pair<double, double>> PdfPageSizes(const std::filesystem::path& file);

// mutool's page count, -1 when mutool cannot open the file.
int MutoolPageCount(const std::filesystem::path& file);
