/*
 * Converts names by copying bytes into or out of char8_t strings, which paths treat as UTF-8.
 */
#include "PathText.h"

std::filesystem::path PathOfText(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
