#include "SecurityTestSupport.h"

#include <gtest/gtest.h>

#include <regex>

#include "TestSupport.h"

std::string ToHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

std::string FromHex(const std::string& digits) {
    std::string bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(char(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string BuildPdf(const std::vector<std::string>& objects, const std::string& trailerEntries) {
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " +
           trailerEntries + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::string FixtureContent() {
    std::string content;
    for (int i = 0; content.size() < 200000; ++i)
        content += "% line " + std::to_string(i) + " of a long content stream\n";
    return content + "0 0 m 100 100 l S\n";
}

std::string PlainFixture() {
    const std::string content = FixtureContent();
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                     "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                         "\nendstream",
                     "<< /Title (" + kFixtureTitle + ") /Producer (security test) >>"},
                    "/Info 5 0 R");
}

std::string Describe(const TvqEncryptionSettings& s) {
    return "/O " + s.OwnerPassword + " /U " + s.UserPassword + " /P " +
           std::to_string(s.PermissionBits) + " /R " + std::to_string(s.Revision) + " level " +
           std::to_string(int(s.Level)) + " metadata " + std::to_string(s.EncryptMetadata) +
           " /ID " + s.FileIDText;
}

void RequireQpdf() {
    int code = -1;
    RunCommand("qpdf --version", &code);
    ASSERT_EQ(code, 0) << "qpdf is needed as the oracle of these tests";
}

namespace {

std::string Match(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

} // namespace

QpdfEncryption InspectWithQpdf(const std::filesystem::path& file, const std::string& password) {
    const std::string base = "qpdf --password=" + ShellQuote(password) + " ";
    const std::string path = ShellQuote(file.string());
    const std::string trailer = RunCommand(base + "--show-object=trailer " + path + " 2>&1");
    const std::string encryptNumber = Match(trailer, R"(/Encrypt (\d+) 0 R)");
    EXPECT_FALSE(encryptNumber.empty()) << trailer;
    std::string encrypt = RunCommand(base + "--show-object=" + encryptNumber + " " + path + " 2>&1");
    // The crypt filter has a /Length of its own; the key length is outside it.
    const std::string cfm = Match(encrypt, R"(/CFM /(\w+))");
    encrypt = std::regex_replace(encrypt, std::regex(R"(/CF << /StdCF << [^>]* >> >>)"), "");

    QpdfEncryption info;
    TvqEncryptionSettings& s = info.settings;
    s.FileIDText = "<" + Match(trailer, R"(/ID \[ <([0-9a-f]*)>)") + ">";
    s.OwnerPassword = "<" + Match(encrypt, R"(/O <([0-9a-f]*)>)") + ">";
    s.UserPassword = "<" + Match(encrypt, R"(/U <([0-9a-f]*)>)") + ">";
    s.EncryptMetadata = encrypt.find("/EncryptMetadata false") == std::string::npos;
    const std::string v = Match(encrypt, R"(/V (\d+))"), r = Match(encrypt, R"(/R (\d+))");
    s.Algorithm = v == "4" && r == "4" && cfm == "AESV2" ? cryptAES : cryptRC4;
    s.PermissionBits = std::stoi(Match(encrypt, R"(/P (-?\d+))"));
    s.Revision = std::stoi(r);
    const std::string length = Match(encrypt, R"(/Length (\d+))");
    if (length.empty() || length == "40")
        s.Level = elRC4_40Bit;
    else if (length == "128")
        s.Level = s.Algorithm == cryptAES ? elAES_128Bit : elRC4_128Bit;

    const std::string shown =
        RunCommand(base + "--show-encryption --show-encryption-key " + path + " 2>&1");
    info.fileKey = FromHex(Match(shown, R"(Encryption key = ([0-9a-f]+))"));
    const std::string infoNumber = Match(trailer, R"(/Info (\d+) 0 R)");
    info.infoObject = infoNumber.empty() ? 0 : std::stoi(infoNumber);
    const std::string xref = RunCommand(base + "--show-xref " + path + " 2>&1");
    const std::regex line(R"((\d+)/0: uncompressed; offset = (\d+))");
    for (auto it = std::sregex_iterator(xref.begin(), xref.end(), line); it != std::sregex_iterator();
         ++it)
        info.offsets[std::stoi((*it)[1])] = std::stoll((*it)[2]);
    return info;
}

std::string RawStreamData(const std::string& file, int64_t offset) {
    const std::string head = file.substr(size_t(offset), 4096);
    const size_t keyword = head.find("stream");
    if (keyword == std::string::npos || head.find("endobj") < keyword) return {};
    const std::string length = Match(head.substr(0, keyword), R"(/Length (\d+))");
    if (length.empty()) return {};
    size_t start = size_t(offset) + keyword + 6;
    if (file[start] == '\r') ++start;
    if (file[start] == '\n') ++start;
    return file.substr(start, std::stoul(length));
}

std::string RawHexString(const std::string& file, int64_t offset, const std::string& key) {
    const std::string head = file.substr(size_t(offset), 4096);
    return FromHex(Match(head.substr(0, head.find("endobj")), key + R"( <([0-9a-f]*)>)"));
}
