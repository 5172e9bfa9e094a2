/*
 * Builds small PDF files for the encryption tests and reads encrypted files back in two ways:
 * through the text qpdf prints, and straight from the bytes at an offset. InspectWithQpdf walks
 * from the trailer to the encryption dictionary, the file key and the cross-reference lines, and
 * its offsets map gives the positions that RawStreamData and RawHexString take. All three pick out
 * values with After, a plain text search, so they depend on each key being followed by one space
 * and are no general PDF parser.
 */
#include "SecurityTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "PeerTools.h"
#include "TestSupport.h"

std::string ToHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // The unsigned type keeps the shift in the range 0 to 15 for high bytes: 0xFE gives indexes 15
    // and 14, so "fe".
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

std::string FromHex(const std::string& digits) {
    std::string bytes;
    // Testing i + 1 drops an odd last digit, so "ABC" gives the single byte 0xAB, and empty text
    // gives no bytes. A pair that does not start with a hex digit makes std::stoi throw.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(char(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string FixtureContent() {
    std::string content;
    // Whole lines are added until the size reaches 200000, so the text is the same on each call.
    // The lines are PDF comments; only the line added at the end draws.
    for (int i = 0; content.size() < 200000; ++i)
        content += "% line " + std::to_string(i) + " of a long content stream\n";
    return content + "0 0 m 100 100 l S\n";
}

std::string PlainFixture() {
    const std::string content = FixtureContent();
    // The references rely on the list order giving the objects numbers 1 to 5. /Length counts the
    // content alone, without the newline before endstream.
    return BuildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Title (" + kFixtureTitle + ") /Producer (security test) >>"},
        "/Info 5 0 R", kBinaryHeader);
}

bool IsGeneratedOwnerPassword(const std::string& password, const std::string& number) {
    const std::string word = "Quillkey";
    // The min keeps substr from throwing on a password shorter than the word. With the size limits
    // below, 1 to 10 digits may follow the 14 of the date, and the check for more than 14 comes
    // before substr(14) for the same reason.
    const std::string digits = password.substr(std::min(password.size(), word.size()));
    return password.starts_with(word) && digits.size() > 14 && digits.size() <= 24 &&
           digits.find_first_not_of("0123456789") == std::string::npos &&
           (number.empty() || digits.substr(14) == number);
}

std::string Describe(const TvqEncryptionSettings& s) {
    return "/O " + s.OwnerPassword + " /U " + s.UserPassword + " /P " +
           std::to_string(s.PermissionBits) + " /R " + std::to_string(s.Revision) + " level " +
           std::to_string(int(s.Level)) + " metadata " + std::to_string(s.EncryptMetadata) +
           " /ID " + s.FileIDText;
}

void RequireQpdf() {
    // ASSERT_TRUE leaves only this function, so a calling test runs on unless it checks for a
    // fatal failure itself.
    ASSERT_TRUE(QpdfAvailable()) << "qpdf is needed as the oracle of these tests";
}

namespace {

// The token after the first "key " in the text: the digits of <...>, a
// name without its slash, or a word.
std::string After(const std::string& text, const std::string& key) {
    // The added space keeps a short key from matching a longer one: "/O" passes over "/OE <...>".
    size_t at = text.find(key + " ");
    if (at == std::string::npos) return {};
    at += key.size() + 1;
    if (text[at] == '<') return text.substr(at + 1, text.find('>', at) - at - 1);
    if (text[at] == '/') ++at;
    // A name's own slash is already skipped, so "/CFM /AESV3" gives "AESV3" and "/Encrypt 7 0 R"
    // gives "7". Without a delimiter the rest of the text is taken.
    const size_t end = text.find_first_of(" \n]>/", at);
    return text.substr(at, end - at);
}

// The first /ID string in hex. qpdf shows a string whose bytes happen to
// look like text as a literal; the files it writes hold /ID in hex, so then
// it is taken from the file itself.
std::string FileIdHex(const std::filesystem::path& file, const std::string& trailer) {
    if (trailer.find("/ID [ <") != std::string::npos || trailer.find("/ID [<") != std::string::npos)
        return After(trailer, "/ID [");
    const std::string bytes = ReadFileBytes(file);
    // The search runs from the end because the trailer stands there, while earlier binary data
    // could hold the same three characters by chance.
    const size_t id = bytes.rfind("/ID");
    const size_t open = id == std::string::npos ? id : bytes.find('<', id);
    if (open == std::string::npos) return {};
    return bytes.substr(open + 1, bytes.find('>', open) - open - 1);
}

} // namespace

QpdfEncryption InspectWithQpdf(const std::filesystem::path& file, const std::string& password) {
    const std::string trailer = QpdfShowObject(file, "trailer", QpdfShow::Object, password);
    const std::string encryptNumber = After(trailer, "/Encrypt");
    EXPECT_FALSE(encryptNumber.empty()) << trailer;
    std::string encrypt = QpdfShowObject(file, encryptNumber, QpdfShow::Object, password);
    // The crypt filter has a /Length of its own; the key length is outside it.
    const std::string cfm = After(encrypt, "/CFM");
    if (const size_t cf = encrypt.find("/CF <<"); cf != std::string::npos)
        encrypt.erase(cf, encrypt.find(">> >>", cf) + 5 - cf);

    QpdfEncryption info;
    TvqEncryptionSettings& s = info.settings;
    s.FileIDText = "<" + FileIdHex(file, trailer) + ">";
    s.OwnerPassword = "<" + After(encrypt, "/O") + ">";
    s.UserPassword = "<" + After(encrypt, "/U") + ">";
    // A missing entry gives empty text and so counts as true, the default in PDF.
    s.EncryptMetadata = After(encrypt, "/EncryptMetadata") != "false";
    const std::string v = After(encrypt, "/V"), r = After(encrypt, "/R");
    // Anything that matches neither AES combination falls to RC4, including version 4 with another
    // crypt filter method.
    s.Algorithm = v == "5" && cfm == "AESV3"               ? cryptAES256
                  : v == "4" && r == "4" && cfm == "AESV2" ? cryptAES
                                                           : cryptRC4;
    s.PermissionBits = std::stoi(After(encrypt, "/P"));
    s.Revision = std::stoi(r);
    const std::string length = After(encrypt, "/Length");
    if (s.Algorithm == cryptAES256) {
        s.Level = elAES_256Bit;
        // These five are raw bytes, while OwnerPassword and UserPassword above keep hex text in
        // angle brackets.
        s.Aes256 = {FromHex(After(encrypt, "/O")), FromHex(After(encrypt, "/U")),
                    FromHex(After(encrypt, "/OE")), FromHex(After(encrypt, "/UE")),
                    FromHex(After(encrypt, "/Perms"))};
    } else if (length.empty() || length == "40") {
        s.Level = elRC4_40Bit;
    } else {
        s.Level = s.Algorithm == cryptAES ? elAES_128Bit : elRC4_128Bit;
        // /Length is in bits: 64 sets KeyBytes to 8. For 128 the field keeps its default.
        if (length != "128") s.KeyBytes = std::stoi(length) / 8;
    }

    const std::string shown = QpdfEncryptionText(file, password, true);
    info.fileKey = FromHex(After(shown, "Encryption key ="));
    const std::string infoNumber = After(trailer, "/Info");
    // 0 stands for no information dictionary, as no object in use has that number.
    info.infoObject = infoNumber.empty() ? 0 : std::stoi(infoNumber);
    // Lines "n/0: uncompressed; offset = m".
    std::istringstream xref(QpdfXrefText(file, password));
    for (std::string line; std::getline(xref, line);) {
        // Objects inside object streams have no offset of their own and are passed over. "12/0:
        // uncompressed; offset = 345" stores 345 under 12.
        const size_t slash = line.find("/0: uncompressed; offset = ");
        if (slash != std::string::npos)
            info.offsets[std::stoi(line.substr(0, slash))] = std::stoll(After(line, "offset ="));
    }
    return info;
}

std::string RawStreamData(const std::string& file, int64_t offset) {
    const std::string head = file.substr(size_t(offset), 4096);
    const size_t keyword = head.find("stream");
    // An endobj ahead of the keyword means that the object ended without a stream and the match
    // belongs to a later one. The dictionary has to fit in the 4096 bytes taken.
    if (keyword == std::string::npos || head.find("endobj") < keyword) return {};
    const std::string length = After(head.substr(0, keyword), "/Length");
    if (length.empty()) return {};
    // The 6 is the length of "stream"; the line end after it, CR LF or LF, is not data. The count
    // comes from /Length, which must be a direct number.
    size_t start = size_t(offset) + keyword + 6;
    if (file[start] == '\r') ++start;
    if (file[start] == '\n') ++start;
    return file.substr(start, std::stoul(length));
}

std::string RawHexString(const std::string& file, int64_t offset, const std::string& key) {
    const std::string head = file.substr(size_t(offset), 4096);
    // Cutting at endobj keeps a key of the next object from being found; a missing key gives an
    // empty string.
    return FromHex(After(head.substr(0, head.find("endobj")), key));
}
