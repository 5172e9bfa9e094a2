#include "TextHelpers.h"

#include <cctype>
#include <charconv>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shlwapi.h>

#include "PathText.h"
#else
#include <unicode/ucol.h>
#endif

namespace {
// The small letter of a capital of Latin-1 or Cyrillic; any other code point
// stays as it is.
char32_t SmallLetter(char32_t c) {
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20; // À … Þ without ×
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;            // Ѐ … Џ, Ё among them
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;            // А … Я
    return c;
}
} // namespace

std::string FoldCase(const std::string& text) {
    std::string folded;
    folded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead >= 'A' && lead <= 'Z') {
            folded += char(lead + ('a' - 'A'));
            continue;
        }
        // Every capital folded here and its small letter take two bytes in
        // UTF-8; other bytes, valid or not, are copied.
        const bool twoBytes = (lead & 0xE0) == 0xC0 && i + 1 < text.size() &&
                              (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
        if (!twoBytes) {
            folded += text[i];
            continue;
        }
        const char32_t c = SmallLetter(char32_t(lead & 0x1F) << 6 |
                                       char32_t(static_cast<unsigned char>(text[i + 1]) & 0x3F));
        folded += char(0xC0 | (c >> 6));
        folded += char(0x80 | (c & 0x3F));
        ++i;
    }
    return folded;
}

std::string ZeroPadded(long long value, int digits) {
    std::string text = std::to_string(value);
    if (text.size() < size_t(digits)) text.insert(0, size_t(digits) - text.size(), '0');
    return text;
}

std::string FixedDecimals(double value, int decimals) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

std::string CountOf(long long count, const char* one, const char* few, const char* many) {
    const long long tens = (count < 0 ? -count : count) % 100;
    const long long units = tens % 10;
    const char* noun = many;
    if (tens < 11 || tens > 14) {
        if (units == 1) noun = one;
        if (units >= 2 && units <= 4) noun = few;
    }
    return std::to_string(count) + " " + noun;
}

namespace {
#ifdef _WIN32
// The order Explorer shows names in: the shell's own comparison.
int SystemCompare(const std::string& a, const std::string& b) {
    // Paths are the one way UTF-8 text becomes the system's wide text.
    const int c = StrCmpLogicalW(PathOfText(a).c_str(), PathOfText(b).c_str());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
#else
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// -1, 0 or 1 as a orders before, with or after b by letters and numbers
// alone, where the collation data cannot be had.
int NaturalCompare(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Leading zeros do not count; then the longer run is the larger
            // number, and runs of one length compare digit by digit.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            size_t endA = i, endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
            if (const int c = a.compare(i, endA - i, b, j, endB - j); c != 0) return c < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// Unicode's collation of the root locale, as the desktop's file managers
// order names: letters of every alphabet in their own order ("Ё" beside
// "Е", not after "Я"), case ignored, accents counted, and runs of digits
// compared as numbers. One collator a thread, made when first needed; none
// when the collation data cannot be loaded.
UCollator* Collator() {
    struct Held {
        UCollator* collator = nullptr;
        bool tried = false;
        ~Held() {
            if (collator) ucol_close(collator);
        }
    };
    thread_local Held held;
    if (!held.tried) {
        held.tried = true;
        UErrorCode status = U_ZERO_ERROR;
        UCollator* collator = ucol_open("", &status);
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        if (U_FAILURE(status)) {
            if (collator) ucol_close(collator);
        } else {
            held.collator = collator;
        }
    }
    return held.collator;
}

int SystemCompare(const std::string& a, const std::string& b) {
    UCollator* collator = Collator();
    if (!collator) return NaturalCompare(FoldCase(a), FoldCase(b));
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult c = ucol_strcollUTF8(collator, a.data(), int32_t(a.size()), b.data(),
                                                int32_t(b.size()), &status);
    if (U_FAILURE(status)) return NaturalCompare(FoldCase(a), FoldCase(b));
    return c == UCOL_LESS ? -1 : (c == UCOL_GREATER ? 1 : 0);
}
#endif
} // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
    const int order = SystemCompare(a, b);
    return order != 0 ? order < 0 : a < b;
}

std::string PlainCause(std::error_code cause) {
    std::string text = cause.message();
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
    return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}
