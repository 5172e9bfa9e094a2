#include "TextHelpers.h"

#include <cctype>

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
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// -1, 0 or 1 as a orders before, with or after b in the natural order.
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
} // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
    const int folded = NaturalCompare(FoldCase(a), FoldCase(b));
    return folded != 0 ? folded < 0 : a < b;
}

std::string PlainCause(std::error_code cause) {
    std::string text = cause.message();
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
    return text;
}
