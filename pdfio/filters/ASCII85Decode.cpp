/*
 * Converts between bytes and base-85 text. The decoder holds one decoded group: PeekByte calls
 * ReadGroup once the group is used up, and ReadByte adds only the step forward. The encoder works
 * on a whole block in memory, and the stream class gives both the same source.
 */
#include "ASCII85Decode.h"

#include <algorithm>

int TvqASCII85Decode::PeekByte() {
    if (index_ < count_ || ReadGroup()) return group_[index_];
    return -1;
}

int TvqASCII85Decode::ReadByte() {
    const int b = PeekByte();
    if (b >= 0) ++index_;
    return b;
}

void TvqASCII85Decode::Reset() {
    source_.Rewind();
    index_ = count_ = 0;
    end_ = false;
}

bool TvqASCII85Decode::ReadGroup() {
    index_ = count_ = 0;
    if (end_) return false;
    const int first = NextNonWhitespace();
    if (first == 'z') {
        group_[0] = group_[1] = group_[2] = group_[3] = 0;
        count_ = 4;
        return true;
    }
    if (first == '~' || first < 0) {
        end_ = true;
        return false;
    }
    int chars[5] = {first, 'u', 'u', 'u', 'u'};
    int k = 1;
    while (k < 5) {
        const int c = NextNonWhitespace();
        if (c == '~' || c < 0) {
            end_ = true;
            break;
        }
        chars[k++] = c;
    }
    // The first character is the highest digit. Filling up with "u", the digit 84, keeps the
    // leading bytes right: "5l" gives 1090685999, whose top byte is 65, the "A" it was encoded
    // from.
    uint32_t value = 0;
    for (const int c : chars)
        value = value * 85 + static_cast<uint32_t>(c - 33);
    for (int i = 0; i < 4; ++i)
        group_[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    // A lone character yields no byte, so the group counts as the end of the data.
    count_ = k - 1;
    return count_ > 0;
}

std::string TvqASCII85Encode::Encode(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size() / 4 * 5 + 7);
    for (size_t at = 0; at < bytes.size(); at += 4) {
        const size_t n = std::min<size_t>(4, bytes.size() - at);
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = value << 8 | (i < n ? static_cast<uint8_t>(bytes[at + i]) : 0u);
        // A partial group of zeros must keep its length, so two zero bytes become "!!!" and not
        // "z".
        if (n == 4 && value == 0) {
            out.push_back('z');
            continue;
        }
        char digits[5];
        for (int i = 4; i >= 0; --i) {
            digits[i] = static_cast<char>('!' + value % 85);
            value /= 85;
        }
        out.append(digits, n + 1);
    }
    out += "~>";
    return out;
}

TvqASCII85Stream::TvqASCII85Stream(TvqStreamRef source) : TvqFilterStream(std::move(source)) {
    // The parameter was moved into the base class, so the coders take the source from there.
    SetCoders(std::make_unique<TvqASCII85Decode>(*Source()),
              std::make_unique<TvqASCII85Encode>(*Source()));
}
