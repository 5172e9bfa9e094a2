#include "PDName.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Bytes a name cannot hold as they are: blanks, controls, bytes above the
// printable range, delimiters, and "#", which begins an escape.
bool NeedsEscape(unsigned char byte) {
    if (byte <= 0x20 || byte >= 0x7F) return true;
    return std::string_view("#%()/<>[]{}").find(static_cast<char>(byte)) != std::string_view::npos;
}

} // namespace

std::string DecodeName(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '#' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0) {
            result += text[i];
            continue;
        }
        result += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return result;
}

std::string EncodeName(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (NeedsEscape(byte)) {
            result += '#';
            result += kHex[byte >> 4];
            result += kHex[byte & 0x0F];
        } else {
            result += c;
        }
    }
    return result;
}

bool TvqPDName::IsNameEqual(std::string_view text) const {
    return text_ == text;
}

void TvqPDName::AppendText(std::string& text) const {
    text += '/';
    text += EncodeName(text_);
}

TvqPDObjectPtr TvqPDName::Clone() const {
    auto copy = std::make_unique<TvqPDName>(text_, ObjectNumber(), Generation());
    copy->SetModified(Modified());
    return copy;
}

void TvqPDName::CopyFrom(const TvqPDBaseObject& source) {
    text_ = SameKind<TvqPDName>(source).text_;
    TvqPDBaseObject::CopyFrom(source);
}
