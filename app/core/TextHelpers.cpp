#include "TextHelpers.h"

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
