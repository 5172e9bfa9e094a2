/*
 * Reads the file block by block, looking for the keywords "obj" and "trailer". At an "obj" it
 * walks backwards over the generation and object number, records where the number starts, then
 * sorts the object into at most one kind by the names in the text that follows. Blocks overlap on
 * both sides, so headers and keywords lying across a block edge are still seen whole. Nothing is
 * parsed, so the kinds are guesses, and a number stays in its list even when a later header
 * redefines it.
 */
#include "PDXRefScan.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "Limits.h"

namespace {

// Bytes read per block, and how far a header may reach back before a block
// and a dictionary's kind ahead of it.
constexpr int64_t kBlock = 1 << 20;
// With single blanks, a header needs 15 bytes before its keyword: a blank, 5 generation digits, a
// blank, 7 number digits and the character ahead of them. The other 17 leave room for extra
// blanks.
constexpr int64_t kBack = 32;
constexpr int64_t kAhead = 512;

bool IsBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool IsDelimiter(char c) {
    // strchr also matches the terminating zero of its string, so a zero byte has to be excluded
    // separately.
    return std::strchr("()<>[]{}/%", c) != nullptr && c != '\0';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the keyword stands at i as a whole word.
bool WordAt(const std::string& bytes, size_t i, const char* keyword, bool atFileStart) {
    const size_t length = std::strlen(keyword);
    if (bytes.compare(i, length, keyword) != 0) return false;
    // The character before rejects the "obj" inside "endobj"; a delimiter after it is enough, as
    // in "obj<<".
    const bool before = i == 0 ? atFileStart : IsBlank(bytes[i - 1]) || IsDelimiter(bytes[i - 1]);
    const size_t after = i + length;
    return before && (after >= bytes.size() || IsBlank(bytes[after]) || IsDelimiter(bytes[after]));
}

} // namespace

TvqPDXRefScan::TvqPDXRefScan(PlatformStream& platform) {
    const int64_t size = platform.Size();
    std::string bytes;
    for (int64_t at = 0; at < size; at += kBlock) {
        const int64_t from = std::max<int64_t>(0, at - kBack);
        bytes.resize(static_cast<size_t>(std::min(size, at + kBlock + kAhead) - from));
        platform.Seek(from, SeekOrigin::soBeginning);
        bytes.resize(
            static_cast<size_t>(platform.Read(bytes.data(), static_cast<int64_t>(bytes.size()))));
        // Keywords that start in the bytes read ahead are left to the next block, which begins its
        // search there, so none is recorded twice.
        const size_t end = std::min(bytes.size(), static_cast<size_t>(at + kBlock - from));
        for (size_t i = static_cast<size_t>(at - from); i < end; ++i) {
            if (bytes[i] == 'o' && WordAt(bytes, i, "obj", false)) {
                HeaderAt(bytes, i, from, from == 0);
            } else if (bytes[i] == 't' && WordAt(bytes, i, "trailer", from + i == 0)) {
                trailers_.push_back(from + static_cast<int64_t>(i) + 7);
            }
        }
    }
}

// "number generation obj" ending at the keyword; the number must begin a word.
void TvqPDXRefScan::HeaderAt(const std::string& bytes, size_t keyword, int64_t base,
                             bool atFileStart) {
    size_t i = keyword;
    auto blanks = [&] {
        const size_t start = i;
        while (i > 0 && IsBlank(bytes[i - 1]))
            --i;
        return i < start;
    };
    auto digits = [&](size_t most) {
        const size_t start = i;
        while (i > 0 && IsDigit(bytes[i - 1]) && start - i < most)
            --i;
        return i < start;
    };
    if (!blanks() || !digits(5)) return;
    const size_t generationAt = i;
    if (!blanks() || !digits(7)) return;
    // A number longer than 7 digits is refused here: for "123456789 0 obj" the walk stops before
    // the 3, and the 2 ahead of it is neither blank nor delimiter. The digit limits also keep the
    // conversions below from overflowing.
    if (i > 0 ? !(IsBlank(bytes[i - 1]) || IsDelimiter(bytes[i - 1])) : !atFileStart) return;
    const int64_t number = std::stoll(bytes.substr(i, generationAt - i));
    if (number > vqLimits::kMaxObjectNumber) return;
    const auto n = static_cast<int32_t>(number);
    // Blocks are read in file order, so overwriting leaves the last header of a number in place.
    objects_[n] = Header{std::stoi(bytes.substr(generationAt)), base + static_cast<int64_t>(i)};
    highest_ = std::max(highest_, n);
    Classify(bytes, keyword + 3, n);
}

void TvqPDXRefScan::Classify(const std::string& bytes, size_t from, int32_t number) {
    // The dictionary's head up to its data or its end.
    std::string head = bytes.substr(from, static_cast<size_t>(kAhead));
    // Cutting here keeps stream data and the next object's dictionary from deciding this object's
    // kind.
    for (const char* end : {"stream", "endobj"})
        if (const size_t at = head.find(end); at != std::string::npos) head.resize(at);
    // The name must end where the match ends, so "/XRefStm" does not count as "/XRef".
    auto names = [&](const char* name) {
        const size_t at = head.find(name);
        return at != std::string::npos &&
               (at + std::strlen(name) >= head.size() ||
                !std::isalnum(static_cast<uint8_t>(head[at + std::strlen(name)])));
    };
    if (names("/Catalog") && names("/Pages"))
        catalogs_.push_back(number);
    else if (names("/ObjStm"))
        objectStreams_.push_back(number);
    else if (names("/XRef"))
        xrefStreams_.push_back(number);
    else if (!names("/Type") && (names("/Producer") || names("/Creator") || names("/CreationDate")))
        infos_.push_back(number);
}
