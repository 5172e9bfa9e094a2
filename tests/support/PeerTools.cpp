#include "PeerTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "TestSupport.h"

namespace {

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
    if (exitCode != 0 && exitCode != 3) return -1;
    return std::atoi(out.c_str());
}

int QpdfFontFileCount(const std::filesystem::path& file, const std::string& password) {
    int exitCode = 0;
    const std::string json = QpdfObjectsJson(file, password, &exitCode);
    if (exitCode != 0 && exitCode != 3) return -1;
    // Entries read like "/FontFile2": "12 0 R".
    static const std::regex entry(R"re("/FontFile[23]?": "(\d+) \d+ R")re");
    std::set<std::string> programs;
    for (std::sregex_iterator it(json.begin(), json.end(), entry), end; it != end; ++it)
        programs.insert((*it)[1].str());
    return static_cast<int>(programs.size());
}

std::string QpdfEncryptionText(const std::filesystem::path& file, const std::string& password,
                               bool withKey) {
    return RunCommand("qpdf --show-encryption " +
                      std::string(withKey ? "--show-encryption-key " : "") +
                      PasswordOption(password) + ShellQuote(file.string()) + " 2>&1");
}

std::string QpdfShowObject(const std::filesystem::path& file, const std::string& object,
                           QpdfShow what, const std::string& password, int* exitCode) {
    // Messages would spoil a stream's bytes, so they go only with an object.
    static const char* const kModes[] = {" 2>&1", " --raw-stream-data 2>/dev/null",
                                         " --filtered-stream-data 2>/dev/null"};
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

std::string RenderPage(const std::filesystem::path& file, int page, const std::string& password) {
    const std::string number = std::to_string(page);
    std::string command = "pdftoppm -q -gray -r 30 -f " + number + " -l " + number + " ";
    if (!password.empty()) command += "-upw " + ShellQuote(password) + " ";
    return RunCommand(command + ShellQuote(file.string()) + " 2>/dev/null");
}

std::string MutoolRenderPage(const std::filesystem::path& file, int page) {
    return RunCommand("mutool draw -q -r 30 -c gray -F pgm -o - " + ShellQuote(file.string()) +
                      " " + std::to_string(page) + " 2>/dev/null");
}

double PixelDifference(const std::string& pgmA, const std::string& pgmB) {
    // The header: P5, width, height, maximum, one whitespace byte.
    auto parse = [](const std::string& pgm, int& width, int& height, size_t& data) {
        std::istringstream in(pgm);
        std::string magic;
        int maximum = 0;
        if (!(in >> magic >> width >> height >> maximum) || magic != "P5") return false;
        data = static_cast<size_t>(in.tellg()) + 1;
        return pgm.size() >= data + static_cast<size_t>(width) * static_cast<size_t>(height);
    };
    int wa = 0, ha = 0, wb = 0, hb = 0;
    size_t da = 0, db = 0;
    if (!parse(pgmA, wa, ha, da) || !parse(pgmB, wb, hb, db) || wa != wb || ha != hb) return 1;
    const size_t pixels = static_cast<size_t>(wa) * static_cast<size_t>(ha);
    if (pixels == 0) return 0;
    size_t differing = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const int a = static_cast<unsigned char>(pgmA[da + i]);
        const int b = static_cast<unsigned char>(pgmB[db + i]);
        if (std::abs(a - b) > 16) ++differing;
    }
    return static_cast<double>(differing) / static_cast<double>(pixels);
}

std::vector<PeerPage> PdfinfoPages(const std::filesystem::path& file, const std::string& password) {
    std::string command = "pdfinfo -f 1 -l 1000000 ";
    if (!password.empty()) command += "-upw " + ShellQuote(password) + " ";
    int exitCode = 0;
    std::istringstream lines(
        RunCommand(command + ShellQuote(file.string()) + " 2>/dev/null", &exitCode));
    std::map<int, PeerPage> pages;
    for (std::string line; exitCode == 0 && std::getline(lines, line);) {
        std::istringstream words(line);
        std::string page, what, x;
        int number = 0;
        if (!(words >> page >> number >> what) || page != "Page") continue;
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

std::vector<std::string> MutoolOutline(const std::filesystem::path& file) {
    // mutool prints "<state><tab per level, one more>"<title>"<tab>#page=N...".
    std::vector<std::string> entries;
    std::istringstream lines(MutoolShow(file, "outline"));
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        if (line.empty() || open == std::string::npos || close <= open) continue;
        const size_t depth = open > 2 ? open - 2 : 0;
        const size_t page = line.find("#page=", close);
        std::string number = "?";
        if (page != std::string::npos) {
            number = line.substr(page + 6);
            number = number.substr(0, number.find_first_not_of("0123456789"));
        }
        entries.push_back(std::string(2 * depth, ' ') + line[0] + " " +
                          line.substr(open + 1, close - open - 1) + " p" + number);
    }
    return entries;
}
