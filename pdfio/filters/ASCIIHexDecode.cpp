/*
 * Converts between bytes and pairs of hex digits. PeekByte decodes a pair into cached_ and
 * ReadByte hands that byte out and empties the cache, so repeated peeks consume no further input.
 * The encoder turns a whole block into text at once.
 */
#include "ASCIIHexDecode.h"

namespace {

// The value of a hex digit; anything else (the end of the source too) is 0.
int NibbleOf(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

} // namespace

int TvqASCIIHexDecode::PeekByte() {
    // The cache is tested before end_, because decoding the last byte may already have set end_
    // while that byte is still to be delivered.
    if (cached_ >= 0) return cached_;
    if (end_) return -1;
    const int c1 = NextNonWhitespace();
    if (c1 == '>') {
        end_ = true;
        return -1;
    }
    int c2 = NextNonWhitespace();
    if (c2 == '>') {
        end_ = true;
        // The missing low digit counts as 0, so "4>" gives 0x40.
        c2 = '0';
    }
    if (c1 < 0 || c2 < 0) end_ = true;
    // A source that ends inside the pair makes the whole byte 0.
    cached_ = c2 < 0 ? 0 : NibbleOf(c1) * 16 + NibbleOf(c2);
    return cached_;
}

int TvqASCIIHexDecode::ReadByte() {
    const int b = PeekByte();
    cached_ = -1;
    return b;
}

void TvqASCIIHexDecode::Reset() {
    source_.Rewind();
    // A cached byte belongs to the old position and must not survive the rewind.
    cached_ = -1;
    end_ = false;
}

std::string TvqASCIIHexEncode::Encode(std::string_view bytes) const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2 + bytes.size() / 64 + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
        if ((i + 1) % 64 == 0) out.push_back('\r');
    }
    out.push_back('>');
    return out;
}

TvqASCIIHexStream::TvqASCIIHexStream(TvqStreamRef source) : TvqFilterStream(std::move(source)) {
    SetCoders(std::make_unique<TvqASCIIHexDecode>(*Source()),
              std::make_unique<TvqASCIIHexEncode>(*Source()));
}
