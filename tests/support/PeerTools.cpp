/*
 * Runs qpdf, pdftoppm, pdfinfo and mutool as shell commands and turns what they print into values
 * a test can compare. File names and passwords go through ShellQuote, RunCommand returns the
 * output, and the caller's function parses it or hands it on. Stderr is merged in where messages
 * belong to the result, and mostly dropped where they would disturb parsing or picture bytes.
 * RenderAllPages and RenderFirstPages share one path: RenderCommand writes the options and
 * SplitPgms cuts the output into pictures, two of which PixelDifference can compare.
 */
#include "PeerTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "TestSupport.h"

namespace {

// The option is written for an empty password too, and its trailing space lets the next argument
// follow directly.
std::string PasswordOption(const std::string& password) {
    return "--password=" + ShellQuote(password) + " ";
}

} // namespace

QpdfCheck CheckWithQpdf(const std::filesystem::path& file, const std::string& password) {
    QpdfCheck check{};
    check.output =
        RunCommand("qpdf --check " + PasswordOption(password) + ShellQuote(file.string()) + " 2>&1",
                   &check.exitCode);
    return check;
}

bool QpdfAvailable() {
    int exitCode = -1;
    RunCommand("qpdf --version", &exitCode);
    return exitCode == 0;
}

void ExpectClean(const std::filesystem::path& file, const std::string& password) {
    const QpdfCheck check = CheckWithQpdf(file, password);
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

// Looser than ExpectClean: qpdf's exit code 3, warnings only, passes here. The page count comes
// from a second run, which also catches a qpdf that could not start, since its exit code is not 2
// but the count is then -1.
void ExpectSound(const std::filesystem::path& file, int pages, const std::string& password) {
    const QpdfCheck check = CheckWithQpdf(file, password);
    EXPECT_NE(check.exitCode, 2) << check.output;
    EXPECT_EQ(QpdfPageCount(file, password), pages);
}

int QpdfPageCount(const std::filesystem::path& file, const std::string& password) {
    int exitCode = 0;
    const std::string out = RunCommand("qpdf --show-npages " + PasswordOption(password) +
                                           ShellQuote(file.string()) + " 2>/dev/null",
                                       &exitCode);
    // With exit code 3 qpdf has only warned and still prints the count. Other failures give -1,
    // which cannot be mistaken for a document of no pages.
    if (exitCode != 0 && exitCode != 3) return -1;
    return std::atoi(out.c_str());
}

int QpdfFontFileCount(const std::filesystem::path& file, const std::string& password) {
    int exitCode = 0;
    const std::string json = QpdfObjectsJson(file, password, &exitCode);
    if (exitCode != 0 && exitCode != 3) return -1;
    // Entries read like "/FontFile2": "12 0 R".
    static const std::regex entry(R"re("/FontFile[23]?": "(\d+) \d+ R")re");
    // Several font descriptors may point to one font program, so distinct object numbers are
    // counted: two entries that both read "12 0 R" add one.
    std::set<std::string> programs;
    for (std::sregex_iterator it(json.begin(), json.end(), entry), end; it != end; ++it)
        programs.insert((*it)[1].str());
    return static_cast<int>(programs.size());
}

std::string QpdfEncryptionText(const std::filesystem::path& file, const std::string& password,
                               bool withKey) {
    // Stderr is part of the returned text, so a test that gets no encryption details can see what
    // qpdf complained about.
    return RunCommand("qpdf --show-encryption " +
                      std::string(withKey ? "--show-encryption-key " : "") +
                      PasswordOption(password) + ShellQuote(file.string()) + " 2>&1");
}

std::string QpdfShowObject(const std::filesystem::path& file, const std::string& object,
                           QpdfShow what, const std::string& password, int* exitCode) {
    // Messages would spoil a stream's bytes, so they go only with an object.
    static const char* const kModes[] = {" 2>&1", " --raw-stream-data 2>/dev/null",
                                         " --filtered-stream-data 2>/dev/null"};
    // The value of what is the index into kModes, so QpdfShow has to list its members in the same
    // order: the object, its raw data, its filtered data.
    return RunCommand("qpdf " + PasswordOption(password) + "--show-object=" + ShellQuote(object) +
                          " " + ShellQuote(file.string()) + kModes[static_cast<int>(what)],
                      exitCode);
}

std::string QpdfStreamData(const std::filesystem::path& file, int objectNumber,
                           const std::string& password) {
    return QpdfShowObject(file, std::to_string(objectNumber), QpdfShow::DecodedStreamData,
                          password);
}

std::string QpdfXrefText(const std::filesystem::path& file, const std::string& password,
                         int* exitCode) {
    return RunCommand("qpdf --show-xref " + PasswordOption(password) + ShellQuote(file.string()) +
                          " 2>/dev/null",
                      exitCode);
}

std::string QpdfObjectsJson(const std::filesystem::path& file, const std::string& password,
                            int* exitCode) {
    return RunCommand("qpdf --json=2 --json-key=qpdf --decode-level=none " +
                          PasswordOption(password) + ShellQuote(file.string()) + " 2>/dev/null",
                      exitCode);
}

std::string QpdfOutlineJson(const std::filesystem::path& file) {
    return RunCommand("qpdf --json --json-key=outlines " + ShellQuote(file.string()) +
                      " 2>/dev/null");
}

std::string QpdfUncompressed(const std::filesystem::path& file) {
    // The lone "-" in place of an output name makes qpdf write the rewritten file to stdout, from
    // where RunCommand returns it.
    return RunCommand("qpdf --stream-data=uncompress " + ShellQuote(file.string()) + " - 2>&1");
}

int QpdfDecrypt(const std::filesystem::path& file, const std::string& password,
                const std::filesystem::path& output) {
    int exitCode = -1;
    RunCommand("qpdf " + PasswordOption(password) + "--decrypt " + ShellQuote(file.string()) + " " +
                   ShellQuote(output.string()),
               &exitCode);
    return exitCode;
}

int QpdfEncrypt(const std::filesystem::path& file, const std::string& user,
                const std::string& owner, const std::string& options,
                const std::filesystem::path& output, std::string* messages) {
    int exitCode = -1;
    const std::string out =
        RunCommand("qpdf --allow-weak-crypto --compress-streams=n --encrypt " + ShellQuote(user) +
                       " " + ShellQuote(owner) + " " + options + " -- " +
                       ShellQuote(file.string()) + " " + ShellQuote(output.string()) + " 2>&1",
                   &exitCode);
    if (messages) *messages = out;
    return exitCode;
}

QpdfVerdict CheckAndCountWithQpdf(const std::filesystem::path& file, const std::string& password,
                                  int seconds) {
    QpdfVerdict verdict;
    verdict.output =
        RunCommand(WithTimeout(seconds, "qpdf --check --show-npages " + PasswordOption(password) +
                                            ShellQuote(file.string()) + " 2>&1"),
                   &verdict.exitCode);
    // The count is a line of digits alone, after the check's report; qpdf's
    // warnings on stderr may come after it.
    std::istringstream lines(verdict.output);
    // A later line of digits replaces an earlier one, and pages keeps its initial value when there
    // is none. The limit of nine digits keeps std::stoi from overflowing.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.size() <= 9 &&
            line.find_first_not_of("0123456789") == std::string::npos)
            verdict.pages = std::stoi(line);
    return verdict;
}

// Finds the pages with form fields whose look a viewer has to make up itself. When the form sets
// NeedAppearances, that is the page of each field matched in the JSON; otherwise only pages with a
// widget that has no /AP entry of its own, which takes one more qpdf run per widget.
std::set<int> PagesWithFieldsDrawnAnew(const std::filesystem::path& file,
                                       const std::string& password) {
    const std::string json =
        RunCommand(WithTimeout(60, "qpdf --json=2 --json-key=acroform " + PasswordOption(password) +
                                       ShellQuote(file.string()) + " 2>/dev/null"));
    const bool anew = json.find("\"needappearances\": true") != std::string::npos;
    // Each field names its widget ("annotation": {... "object": "4 0 R"}),
    // then its page ("pageposfrom1": 1).
    static const std::regex field(
        R"re("annotation": \{[^}]*"object": "(\d+) (\d+) R"[^}]*\}[^{}]*?"pageposfrom1": (\d+))re");
    std::set<int> pages;
    std::set<std::string> shown;
    for (std::sregex_iterator it(json.begin(), json.end(), field), end; it != end; ++it) {
        const int page = std::stoi((*it)[3].str());
        if (anew) {
            pages.insert(page);
            continue;
        }
        // qpdf's --show-object wants number and generation with a comma, so "4 0 R" becomes "4,0".
        // The same text is the key in shown, which spares a second process for a widget listed
        // twice.
        const std::string widget = (*it)[1].str() + "," + (*it)[2].str();
        if (!shown.insert(widget).second) continue;
        const std::string object = QpdfShowObject(file, widget, QpdfShow::Object, password);
        // The character required after /AP keeps a longer name that begins with the same letters
        // from counting as an appearance.
        if (object.find("/AP ") == std::string::npos && object.find("/AP<<") == std::string::npos)
            pages.insert(page);
    }
    return pages;
}

const char* RendererName(Renderer renderer) {
    return renderer == Renderer::Poppler ? "pdftoppm" : "mutool";
}

namespace {

// The pictures of a stream of binary PGM files, one after the other, as both
// renderers write them for several pages; stops at the first that is cut short.
std::vector<std::string> SplitPgms(const std::string& bytes) {
    std::vector<std::string> pictures;
    size_t at = 0;
    while (at < bytes.size()) {
        // Copying 64 bytes is enough to parse the header and avoids copying the rest of a long
        // output once per picture.
        std::istringstream in(bytes.substr(at, 64));
        std::string magic;
        size_t width = 0, height = 0, maximum = 0;
        // A maximum of at most 255 means one byte per pixel, which the size below relies on.
        if (!(in >> magic >> width >> height >> maximum) || magic != "P5" || maximum > 255) break;
        // The position is relative to the copy, and the 1 is the whitespace byte after the
        // maximum. For "P5\n2 2\n255\n" it is 10 + 1 + 4 = 15 bytes, so the next picture starts 15
        // bytes on.
        const size_t size = static_cast<size_t>(in.tellg()) + 1 + width * height;
        if (at + size > bytes.size()) break;
        pictures.push_back(bytes.substr(at, size));
        at += size;
    }
    return pictures;
}

// Builds the command up to the file name, ending in a space so that callers can append to it.
// hideAnnotations affects pdftoppm only; the mutool command does not use it.
std::string RenderCommand(Renderer renderer, const RenderOptions& options) {
    const std::string dpi = std::to_string(options.dpi);
    if (renderer == Renderer::Poppler) {
        std::string command = "pdftoppm -q -gray -r " + dpi + " ";
        if (options.hideAnnotations) command += "-hide-annotations ";
        if (!options.password.empty()) command += "-upw " + ShellQuote(options.password) + " ";
        return command;
    }
    std::string command = "mutool draw -q -c gray -F pgm -o - -r " + dpi + " ";
    if (!options.password.empty()) command += "-p " + ShellQuote(options.password) + " ";
    return command;
}

} // namespace

std::vector<std::string> RenderAllPages(Renderer renderer, const std::filesystem::path& file,
                                        const RenderOptions& options, int* exitCode) {
    const std::string page = std::to_string(options.page);
    // pdftoppm takes the page range as options before the file, mutool as an argument after it:
    // page 3 gives "-f 3 -l 3 " in front or " 3" behind. With page 0 both strings stay empty and
    // the whole document is drawn.
    const std::string first =
        renderer == Renderer::Poppler && options.page > 0 ? "-f " + page + " -l " + page + " " : "";
    const std::string last = renderer == Renderer::Mupdf && options.page > 0 ? " " + page : "";
    return SplitPgms(RunCommand(WithTimeout(options.seconds, RenderCommand(renderer, options) +
                                                                 first + ShellQuote(file.string()) +
                                                                 last + " 2>/dev/null"),
                                exitCode));
}

// Returns one entry per file, in the order of files. For mutool a single process draws them
// together, which saves starting one per file; the loop below serves pdftoppm and is the fallback
// when that joint run fails.
std::vector<std::string> RenderFirstPages(Renderer renderer,
                                          const std::vector<std::filesystem::path>& files,
                                          const RenderOptions& options) {
    std::vector<std::string> pictures;
    if (renderer == Renderer::Mupdf && !files.empty()) {
        // mutool draws the files of one command line one after the other.
        std::string command = RenderCommand(renderer, options);
        for (const auto& file : files)
            command += ShellQuote(file.string()) + " 1 ";
        // The time limit grows with the batch: 10 seconds per file and 5 files allow 50. Both the
        // exit code and the number of pictures must fit, because the pictures carry no file name
        // and are matched by position alone.
        int exitCode = -1;
        pictures = SplitPgms(RunCommand(
            WithTimeout(options.seconds * static_cast<int>(files.size()), command + "2>/dev/null"),
            &exitCode));
        // A file it failed on would shift the others: draw them one by one.
        if (exitCode == 0 && pictures.size() == files.size()) return pictures;
        pictures.clear();
    }
    for (const auto& file : files) {
        const std::string first = renderer == Renderer::Poppler ? "-f 1 -l 1 " : "";
        const std::string last = renderer == Renderer::Mupdf ? " 1" : "";
        auto one = SplitPgms(RunCommand(
            WithTimeout(options.seconds, RenderCommand(renderer, options) + first +
                                             ShellQuote(file.string()) + last + " 2>/dev/null")));
        // A file that gave no picture gets an empty string, so entry i still belongs to files[i].
        // PixelDifference then reports 1 for it.
        pictures.push_back(one.empty() ? std::string() : one.front());
    }
    return pictures;
}

// Returns the raw PGM bytes, at the same 30 dpi in grey as RenderPageWithMutool, so the two
// outputs can be given to PixelDifference if their sizes agree.
std::string RenderPage(const std::filesystem::path& file, int page, const std::string& password) {
    const std::string number = std::to_string(page);
    std::string command = "pdftoppm -q -gray -r 30 -f " + number + " -l " + number + " ";
    if (!password.empty()) command += "-upw " + ShellQuote(password) + " ";
    return RunCommand(command + ShellQuote(file.string()) + " 2>/dev/null");
}

std::string RenderPageWithMutool(const std::filesystem::path& file, int page) {
    return RunCommand("mutool draw -q -r 30 -c gray -F pgm -o - " + ShellQuote(file.string()) +
                      " " + std::to_string(page) + " 2>/dev/null");
}

// Gives the share of pixels that differ, from 0 to 1. Pictures that cannot be read, are cut short
// or differ in size count as wholly different (1); two of equal size without pixels count as the
// same (0).
double PixelDifference(const std::string& pgmA, const std::string& pgmB) {
    // The header: P5, width, height, maximum, one whitespace byte.
    auto parse = [](const std::string& pgm, int& width, int& height, size_t& data) {
        std::istringstream in(pgm);
        std::string magic;
        int maximum = 0;
        if (!(in >> magic >> width >> height >> maximum) || magic != "P5") return false;
        data = static_cast<size_t>(in.tellg()) + 1;
        // Refusing data shorter than the header promises is what lets the loop below index both
        // strings without a check.
        return pgm.size() >= data + static_cast<size_t>(width) * static_cast<size_t>(height);
    };
    int wa = 0, ha = 0, wb = 0, hb = 0;
    size_t da = 0, db = 0;
    if (!parse(pgmA, wa, ha, da) || !parse(pgmB, wb, hb, db) || wa != wb || ha != hb) return 1;
    const size_t pixels = static_cast<size_t>(wa) * static_cast<size_t>(ha);
    if (pixels == 0) return 0;
    size_t differing = 0;
    for (size_t i = 0; i < pixels; ++i) {
        // Where char is signed, a byte of 128 would read as -128 and seem 255 levels from 127
        // instead of 1; the cast prevents that.
        const int a = static_cast<unsigned char>(pgmA[da + i]);
        const int b = static_cast<unsigned char>(pgmB[db + i]);
        // Differences of up to 16 levels are tolerated, as smoothing of edges varies between
        // renderers: 100 against 116 is equal, 100 against 117 is not.
        if (std::abs(a - b) > 16) ++differing;
    }
    return static_cast<double>(differing) / static_cast<double>(pixels);
}

std::vector<PeerPage> PdfinfoPages(const std::filesystem::path& file, const std::string& password) {
    // pdfinfo prints size and rotation per page only when given a range, and it cuts a last page
    // beyond the end down to the real one.
    std::string command = "pdfinfo -f 1 -l 1000000 ";
    if (!password.empty()) command += "-upw " + ShellQuote(password) + " ";
    int exitCode = 0;
    std::istringstream lines(
        RunCommand(command + ShellQuote(file.string()) + " 2>/dev/null", &exitCode));
    // Size and rotation come on separate lines, so both are gathered under the page number; the
    // map also puts the pages in order.
    std::map<int, PeerPage> pages;
    // After a failed run the loop does not start, and the result is empty.
    for (std::string line; exitCode == 0 && std::getline(lines, line);) {
        std::istringstream words(line);
        std::string page, what, x;
        int number = 0;
        if (!(words >> page >> number >> what) || page != "Page") continue;
        // A line such as "Page 1 size: 595 x 842 pts" has an "x" between the numbers, which the
        // variable x takes up.
        if (what == "size:") words >> pages[number].width >> x >> pages[number].height;
        if (what == "rot:") words >> pages[number].rotation;
    }
    std::vector<PeerPage> result;
    for (const auto& [number, page] : pages)
        result.push_back(page);
    return result;
}

std::vector<std::pair<double, double>> PdfPageSizes(const std::filesystem::path& file) {
    std::vector<std::pair<double, double>> sizes;
    for (const PeerPage& page : PdfinfoPages(file))
        sizes.emplace_back(page.width, page.height);
    return sizes;
}

int MutoolPageCount(const std::filesystem::path& file) {
    int exitCode = 0;
    const std::string out =
        RunCommand("mutool info " + ShellQuote(file.string()) + " 2>/dev/null", &exitCode);
    // The newline in front ties the match to the start of a line; the 8 added below is the length
    // of this search text.
    const size_t at = out.find("\nPages: ");
    if (exitCode != 0 || at == std::string::npos) return -1;
    return std::atoi(out.c_str() + at + 8);
}

std::string MutoolShow(const std::filesystem::path& file, const std::string& selector,
                       const std::string& password) {
    std::string command = "mutool show ";
    if (!password.empty()) command += "-p " + ShellQuote(password) + " ";
    return RunCommand(command + ShellQuote(file.string()) + " " + ShellQuote(selector) +
                      " 2>/dev/null");
}

// Flattens the outline to one line per entry for easy comparison: two spaces per level, the state
// character, the title and the page. An entry one level down, in state "|", titled Intro and
// leading to page 5 becomes "  | Intro p5".
std::vector<std::string> MutoolOutline(const std::filesystem::path& file) {
    // mutool prints "<state><tab per level, one more>"<title>"<tab>#page=N...".
    std::vector<std::string> entries;
    std::istringstream lines(MutoolShow(file, "outline"));
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find('"');
        // Searching from the end keeps quotation marks inside the title as part of it.
        const size_t close = line.rfind('"');
        if (line.empty() || open == std::string::npos || close <= open) continue;
        // At the top level the quote stands at index 2, after the state and one tab, which gives
        // depth 0; index 3 gives depth 1.
        const size_t depth = open > 2 ? open - 2 : 0;
        // Starting at the closing quote keeps a "#page=" in the title from being taken for the
        // target. Without a page target the number stays "?".
        const size_t page = line.find("#page=", close);
        std::string number = "?";
        if (page != std::string::npos) {
            number = line.substr(page + 6);
            // Cuts off what follows the digits, so "12&zoom=100" leaves "12"; when nothing
            // follows, npos keeps the whole text.
            number = number.substr(0, number.find_first_not_of("0123456789"));
        }
        entries.push_back(std::string(2 * depth, ' ') + line[0] + " " +
                          line.substr(open + 1, close - open - 1) + " p" + number);
    }
    return entries;
}
