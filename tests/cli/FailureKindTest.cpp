// Each kind of failure, as vellumo-cli words it: the file it is about, then
// why, in plain words.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "FixturePdf.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {
const fs::path kCli = VELLUMO_CLI;

// A one-page file with the trailer entries given (and its objects from 4 on).
std::string OnePagePdf(const std::string& trailer = {}, const std::vector<std::string>& more = {}) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"};
    objects.insert(objects.end(), more.begin(), more.end());
    return BuildPdf(objects, trailer);
}

const std::string kId =
    "/ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]";
} // namespace

TEST(CliFailure, EveryKindNamesTheFileAndWhy) {
    TempDir work;
    TempDir logs;
    struct Case {
        const char* name;
        std::string bytes; // the file's; none for a file that is not there
        std::string why;   // what follows "<file>: " on the error stream
    };
    const std::string sheet = (work / "io_p1.pdf").string();
    const Case cases[] = {
        {"password",
         OnePagePdf("/Encrypt 4 0 R " + kId,
                    {"<< /Filter /Standard /V 2 /R 3 /Length 128 /P -4 /O <" +
                     std::string(64, 'A') + "> /U <" + std::string(64, 'B') + "> >>"}),
         "wrong or missing password"},
        {"encryption",
         OnePagePdf("/Encrypt 4 0 R " + kId, {"<< /Filter /Standard /V 7 /R 9 /Length 128 >>"}),
         "unsupported encryption"},
        {"not a PDF", "notes, not a PDF\n", "not a PDF file"},
        {"damaged", "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n",
         "damaged beyond repair (startxref not found)"},
        {"I/O", PdfOfPages({{"/MediaBox [0 0 595 842]", ""}, {"/MediaBox [0 0 595 842]", ""}}),
         "cannot write " + sheet + ": is a directory"},
        {"missing", "", "file not found"},
    };
    // The first sheet of io.pdf cannot take the place of a folder.
    fs::create_directories(sheet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name == std::string("I/O") ? "io" : c.name;
        const fs::path file = work / (name + ".pdf");
        if (!c.bytes.empty()) WriteFileBytes(file, c.bytes);
        const CliResult result = RunCli("", kCli, {"-s", file.string()}, logs / "stderr.txt");
        EXPECT_NE(result.code, 0);
        EXPECT_NE(result.err.find("vellumo-cli: " + file.string() + ": " + c.why + "\n"),
                  std::string::npos)
            << result.err;
    }
}
