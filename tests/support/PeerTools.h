// What the peer tools make of a PDF file: qpdf checks its structure, counts
// its pages and shows its objects, pdftoppm renders a page, and two renderings
// are compared. qpdf also writes the encrypted and decrypted files tests read.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

// qpdf --check: its exit code (0 clean, 3 warnings, 2 errors) and output.
struct QpdfCheck {
    int exitCode;
    std::string output;
};
QpdfCheck CheckWithQpdf(const std::filesystem::path& file, const std::string& password = {});
// Whether qpdf runs at all.
bool QpdfAvailable();
// The test fails unless qpdf --check finds nothing wrong with the file.
void ExpectClean(const std::filesystem::path& file, const std::string& password = {});
// The test fails when qpdf --check finds errors (warnings pass) or qpdf
// counts other than pages pages.
void ExpectSound(const std::filesystem::path& file, int pages, const std::string& password = {});
// qpdf's page count, -1 when qpdf cannot open the file.
int QpdfPageCount(const std::filesystem::path& file, const std::string& password = {});
// qpdf --show-encryption: what qpdf says of the file's encryption (its
// messages included), with the file key when withKey.
std::string QpdfEncryptionText(const std::filesystem::path& file, const std::string& password = {},
                               bool withKey = false);

// qpdf --show-object: an object (its number, "number,generation" or
// "trailer") as qpdf prints it, its messages included, or a stream object's
// data as stored in the file or decoded (and decrypted).
enum class QpdfShow { Object, RawStreamData, DecodedStreamData };
std::string QpdfShowObject(const std::filesystem::path& file, const std::string& object,
                           QpdfShow what = QpdfShow::Object, const std::string& password = {},
                           int* exitCode = nullptr);
// The decoded (and decrypted) data of a stream object as qpdf gives it.
std::string QpdfStreamData(const std::filesystem::path& file, int objectNumber,
                           const std::string& password = {});
// qpdf --show-xref: one line per object qpdf finds in the cross-reference data.
std::string QpdfXrefText(const std::filesystem::path& file, const std::string& password = {},
                         int* exitCode = nullptr);
// qpdf's JSON (version 2) listing of the file's objects, streams undecoded.
std::string QpdfObjectsJson(const std::filesystem::path& file, const std::string& password = {},
                            int* exitCode = nullptr);
// qpdf's JSON report of the file's outline.
std::string QpdfOutlineJson(const std::filesystem::path& file);
// The file with its streams uncompressed by qpdf (or qpdf's messages).
std::string QpdfUncompressed(const std::filesystem::path& file);

// qpdf writes the file decrypted to output; its exit code.
int QpdfDecrypt(const std::filesystem::path& file, const std::string& password,
                const std::filesystem::path& output);
// qpdf writes the file encrypted with the passwords to output, its streams
// left uncompressed; options give the key length and the permissions as
// qpdf's --encrypt takes them. Its exit code; messages receives its output.
int QpdfEncrypt(const std::filesystem::path& file, const std::string& user,
                const std::string& owner, const std::string& options,
                const std::filesystem::path& output, std::string* messages = nullptr);

// How many embedded font programs (distinct /FontFile, /FontFile2 and
// /FontFile3 streams) qpdf finds among the file's objects; -1 when qpdf
// cannot read it.
int QpdfFontFileCount(const std::filesystem::path& file, const std::string& password = {});

// qpdf --check and --show-npages in one run, stopped after the seconds (exit
// code 124): the check's exit code and messages, and the page count qpdf
// printed last, -1 when it printed none.
struct QpdfVerdict {
    int exitCode = -1;
    std::string output;
    int pages = -1;
};
QpdfVerdict CheckAndCountWithQpdf(const std::filesystem::path& file,
                                  const std::string& password = {}, int seconds = 60);

// The pages (from 1) whose form fields the renderers draw anew from the
// fields' values instead of from appearance streams of the file: every page
// with a field when the form asks for /NeedAppearances, else the pages of
// fields whose widget has no /AP; as qpdf lists the form's fields.
std::set<int> PagesWithFieldsDrawnAnew(const std::filesystem::path& file,
                                       const std::string& password = {});

// The two renderers the written pages are compared in.
enum class Renderer { Poppler, Mupdf };
const char* RendererName(Renderer renderer);
// How a file is rendered: grey-scale at the resolution, annotations drawn or
// hidden (pdftoppm only: mutool always draws them), stopped after the seconds.
struct RenderOptions {
    int dpi = 20;
    bool hideAnnotations = false;
    int seconds = 60;
    std::string password;
    int page = 0; // only this page (from 1) of a file; 0: all
};
// Every page of the file as PGM bytes, page 1 first, in one run of the
// renderer; exitCode receives the renderer's (124 when it was stopped).
std::vector<std::string> RenderAllPages(Renderer renderer, const std::filesystem::path& file,
                                        const RenderOptions& options, int* exitCode = nullptr);
// Page 1 of each file; an empty picture for a file the renderer failed on.
std::vector<std::string> RenderFirstPages(Renderer renderer,
                                          const std::vector<std::filesystem::path>& files,
                                          const RenderOptions& options);

// A page rendered by pdftoppm at 30 dpi as grey-scale PGM bytes; empty when
// it failed.
std::string RenderPage(const std::filesystem::path& file, int page,
                       const std::string& password = {});
// The same page rendered by mutool (30 dpi, grey-scale PGM); empty when it
// failed. Where the two renderers read a file differently, the tests say
// which one they follow and why.
std::string RenderPageWithMutool(const std::filesystem::path& file, int page);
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
// mutool show: what mutool prints of the file for the selector (an object
// path such as "trailer/Root", or "outline"); empty when it fails.
std::string MutoolShow(const std::filesystem::path& file, const std::string& selector,
                       const std::string& password = {});
// The file's outline as mutool reads it, one line per entry: two spaces per
// level, the state ("-" open, "+" closed, "|" no children), the title
// and "p<page>" of its destination, "p?" when it leads to no page.
std::vector<std::string> MutoolOutline(const std::filesystem::path& file);
