/*
 * Converts PDF strings between their stored form, raw bytes or hex digits with a flag telling
 * which, and the UTF-8 text or plain bytes that callers use. The factories build the stored form,
 * Text and Bytes decode it, and AppendText writes it in file syntax. Hex decoding goes through
 * HexGroup, whose -1 for a bad group becomes zero in the decoders, so damaged input still gives a
 * value instead of an error. Surrogate pairs are split when a Unicode string is created and joined
 * again when its text is read.
 */
#include "PDString.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The value of count (at most 4) hexadecimal digits starting at from, digits
// past the end taken as 0; -1 when one of them is not a hexadecimal digit.
int HexGroup(std::string_view digits, size_t from, size_t count) {
    // The zeros already in place complete a short group: a last "C" read as a pair gives C0. The
    // start must not lie past the end of digits, or substr throws.
    char group[4] = {'0', '0', '0', '0'};
    digits.substr(from, count).copy(group, count);
    unsigned value = 0;
    auto [end, error] = std::from_chars(group, group + count, value, 16);
    // from_chars stops at the first character it cannot use, so the end is checked too; without
    // that "4G" would pass as 4.
    return error == std::errc() && end == group + count ? static_cast<int>(value) : -1;
}

// Two hexadecimal digits per byte.
std::string HexDigits(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    digits.reserve(2 * bytes.size());
    for (const char c : bytes) {
        // A plain char may be signed, and a byte such as 0xE9 would then give a negative index
        // into kHex.
        const auto byte = static_cast<unsigned char>(c);
        digits += kHex[byte >> 4];
        digits += kHex[byte & 15];
    }
    return digits;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Converts UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Decodes one UTF-8 sequence at i (advanced past it); a malformed sequence,
// overlong form or surrogate gives U+FFFD and skips one byte.
char32_t NextUtf8(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    // The leading one bits of the first byte give the length; a stray continuation byte (0x80 to
    // 0xBF) or a byte from 0xF8 up gives 0.
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 1) {
        ++i;
        return lead;
    }
    if (length == 0 || i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    // Keeps the payload bits of the lead byte: 5 for a length of 2, 4 for 3 and 3 for 4.
    char32_t c = lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Only the lead byte is skipped, so the bytes after it are tried again as starts of their own:
    // the overlong C0 80 gives two U+FFFD.
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return c;
}

bool IsFEFF(std::string_view digits, size_t from) {
    return HexGroup(digits, from, 4) == 0xFEFF;
}

} // namespace

std::unique_ptr<TvqPDString> TvqPDString::CreateText(std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Empty text counts as ASCII and becomes an empty literal string, not a lone "FEFF".
    if (ascii) return std::make_unique<TvqPDString>(std::string(text), false);
    return CreateUnicode(text);
}

std::unique_ptr<TvqPDString> TvqPDString::CreateUnicode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits = "FEFF";
    auto appendUnit = [&](char32_t unit) {
        for (int shift = 12; shift >= 0; shift -= 4)
            digits += kHex[(unit >> shift) & 0xF];
    };
    for (size_t i = 0; i < text.size();) {
        char32_t c = NextUtf8(text, i);
        if (c >= 0x10000) {
            // NextUtf8 returns at most 0x10FFFF, so both halves stay in the surrogate ranges:
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            appendUnit(0xD800 + ((c - 0x10000) >> 10));
            appendUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            appendUnit(c);
        }
    }
    return std::make_unique<TvqPDString>(std::move(digits), true);
}

std::unique_ptr<TvqPDString> TvqPDString::CreateHex(std::string_view bytes) {
    return std::make_unique<TvqPDString>(HexDigits(bytes), true);
}

std::string TvqPDString::Text() const {
    // This is wider than a hexadecimal test: letters such as "G" and bytes above 0x40 pass, and
    // the groups holding them decode to zero below.
    bool onlyDigitsAndLetters = std::none_of(rawText_.begin(), rawText_.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x30 || (byte >= 0x3A && byte <= 0x40);
    });
    if (!isHex_ || !onlyDigitsAndLetters) return rawText_;

    if (rawText_.size() >= 4 && IsFEFF(rawText_, 0)) {
        // UTF-16 big-endian, four digits per code unit; a short last group is
        // completed with 0 digits, an invalid group gives code unit 0, and a
        // further byte order mark is skipped.
        std::u16string units;
        for (size_t i = 4; i < rawText_.size(); i += 4) {
            if (IsFEFF(rawText_, i)) continue;
            // "FEFF0041004" gives the units 0041 and 0040, the last completed with a zero, and so
            // the text "A@".
            units += static_cast<char16_t>(std::max(HexGroup(rawText_, i, 4), 0));
        }
        return Utf16ToUtf8(units);
    }

    return Bytes();
}

std::string TvqPDString::Bytes() const {
    if (!isHex_) return rawText_;
    // One byte per pair of digits; an odd count is completed with 0, and a
    // pair that is not hexadecimal gives a zero byte.
    std::string bytes;
    bytes.reserve((rawText_.size() + 1) / 2);
    // "414" is read as 41 and 40.
    for (size_t i = 0; i < rawText_.size(); i += 2)
        bytes += static_cast<char>(std::max(HexGroup(rawText_, i, 2), 0));
    return bytes;
}

void TvqPDString::AppendText(std::string& text) const {
    if (isHex_) {
        // A damaged string keeps the bytes it stands for, written as valid
        // digits.
        const bool valid = std::all_of(rawText_.begin(), rawText_.end(), [](char c) {
            return std::isxdigit(static_cast<uint8_t>(c));
        });
        text += '<';
        // The damaged digits "4G1" decode to the bytes 00 and 10 and are written as 0010. Valid
        // digits go out as they stand, even an odd count.
        text += valid ? rawText_ : HexDigits(Bytes());
        text += '>';
        return;
    }
    text.reserve(text.size() + rawText_.size() + 2);
    text += '(';
    for (char c : rawText_) {
        char escape = 0;
        switch (c) {
        case '\x08':
            escape = 'b';
            break;
        case '\t':
            escape = 't';
            break;
        case '\n':
            escape = 'n';
            break;
        case '\f':
            escape = 'f';
            break;
        // A bare carriage return inside a literal string is read back as a line feed, so it has to
        // be escaped to survive.
        case '\r':
            escape = 'r';
            break;
        case '(':
        case ')':
        case '\\':
            escape = c;
            break;
        default:
            break;
        }
        if (escape) {
            text += '\\';
            text += escape;
        } else {
            text += c;
        }
    }
    text += ')';
}

TvqPDObjectPtr TvqPDString::Clone() const {
    auto copy = std::make_unique<TvqPDString>(rawText_, isHex_, ObjectNumber(), Generation());
    // The constructor takes the number and generation but not these two flags, so they are carried
    // over separately.
    copy->SetModified(Modified());
    copy->SetWritten(Written());
    return copy;
}

void TvqPDString::CopyFrom(const TvqPDBaseObject& source) {
    const auto& string = SameKind<TvqPDString>(source);
    // The text and the flag must change together, since rawText_ means digits or bytes depending
    // on isHex_.
    rawText_ = string.rawText_;
    isHex_ = string.isHex_;
    TvqPDBaseObject::CopyFrom(source);
}
