/*
 * Converts names between their written form and the decoded form that TvqPDName stores. DecodeName
 * runs once, when a name is built from text; from then on text_ holds plain bytes, and EncodeName
 * adds the escapes back when AppendText writes the name. Cloning and copying move text_ directly,
 * because decoding is not repeatable without loss.
 */
#include "PDName.h"

#include <algorithm>
#include <charconv>

namespace {

// Whitespace, delimiters and "#" itself (the bell 0x07 too).
constexpr std::string_view kEscaped("\x07\x09\x0A\x0C\x0D #%()/<>[]{}");

} // namespace

std::string DecodeName(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '#') {
            result += text[i];
            continue;
        }
        // The tail is copied without another look: "A#4" gives "A4", and "##" gives "#".
        if (i + 2 >= text.size()) {
            // A "#" too close to the end to carry an escape is dropped.
            result.append(text.substr(i + 1));
            break;
        }
        unsigned value = 0;
        const char* digits = text.data() + i + 1;
        auto [end, error] = std::from_chars(digits, digits + 2, value, 16);
        i += 2;
        // Two bytes that are not a hex pair go together with their "#".
        if (error != std::errc() || end != digits + 2) continue;
        result += static_cast<char>(value);
    }
    return result;
}

std::string EncodeName(std::string_view text) {
    bool blank = std::all_of(text.begin(), text.end(),
                             [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
    // Nothing here can hold a "#", so the unchanged text still decodes to itself. Empty text
    // counts as blank too and is written as a lone slash.
    if (blank) return std::string(text);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (kEscaped.find(c) != std::string_view::npos) {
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
    // The stored text is already decoded, so a literal "#" in the text to compare must be given as
    // "#23".
    if (text.find('#') == std::string_view::npos) return text_ == text;
    return text_ == DecodeName(text);
}

void TvqPDName::AppendText(std::string& text) const {
    text += '/';
    text += EncodeName(text_);
}

TvqPDObjectPtr TvqPDName::Clone() const {
    // Built empty and filled afterwards, since the constructor would decode a second time: the
    // stored text "#41" would turn into "A".
    auto copy = std::make_unique<TvqPDName>("", ObjectNumber(), Generation());
    copy->text_ = text_;
    copy->SetModified(Modified());
    return copy;
}

void TvqPDName::CopyFrom(const TvqPDBaseObject& source) {
    text_ = SameKind<TvqPDName>(source).text_;
    TvqPDBaseObject::CopyFrom(source);
}
