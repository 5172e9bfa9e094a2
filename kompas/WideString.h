// Conversion between our UTF-8 strings and the UTF-16 strings automation
// servers exchange. Bytes that are not well-formed UTF-8 and unpaired
// surrogates become U+FFFD, so a damaged name still reaches the other side as
// one visible replacement character instead of being cut or misread.
#pragma once

#include <string>
#include <string_view>

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
