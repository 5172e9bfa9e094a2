// Helpers of the security tests: hex text, tiny PDF files, and what qpdf
// reports about an encrypted file.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "EncryptionSettings.h"
#include "FixturePdf.h"
#include "SecureRandom.h"

std::string ToHex(const std::string& bytes);
std::string FromHex(const std::string& digits);

// The header of the security fixtures, with the comment of binary bytes that
// marks a file with binary data.
inline const std::string kBinaryHeader = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

// The content of the plain fixture's page: long enough to span several of the
// decryptor's blocks.
std::string FixtureContent();
// A one-page PDF with an information dictionary whose /Title is kFixtureTitle
// and a page whose uncompressed content is FixtureContent().
std::string PlainFixture();
inline const std::string kFixtureTitle = "Hello, secret world";

// Whether a password is one that the user-password open generates: our
// word, 14 digits of date and time, then the random number (when given, that one).
bool IsGeneratedOwnerPassword(const std::string& password, const std::string& number = {});

// The fields of a record that a password check reads, for failure messages.
std::string Describe(const TvqEncryptionSettings& settings);

// Fails the test when qpdf is missing.
void RequireQpdf();

// What qpdf shows of an encrypted file opened with a password.
struct QpdfEncryption {
    // The record as the document open fills it from /Encrypt and /ID.
    TvqEncryptionSettings settings;
    std::string fileKey; // bytes
    int infoObject = 0;
    std::map<int, int64_t> offsets; // uncompressed objects
};
QpdfEncryption InspectWithQpdf(const std::filesystem::path& file, const std::string& password);

// The bytes of a stream object's data as stored at offset in the file.
std::string RawStreamData(const std::string& file, int64_t offset);
// The bytes of the hex string after key in the object stored at offset.
std::string RawHexString(const std::string& file, int64_t offset, const std::string& key);

// Replaces the security handler's random source while it lives.
class RandomSourceGuard {
public:
    explicit RandomSourceGuard(TvqSecureRandom::Source source)
        : previous_(TvqSecureRandom::SetSource(source)) {}
    ~RandomSourceGuard() { TvqSecureRandom::SetSource(previous_); }
    RandomSourceGuard(const RandomSourceGuard&) = delete;
    RandomSourceGuard& operator=(const RandomSourceGuard&) = delete;

private:
    TvqSecureRandom::Source previous_;
};
