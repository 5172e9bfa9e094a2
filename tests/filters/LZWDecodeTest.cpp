#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "FilterTestSupport.h"
#include "LZWDecode.h"

using namespace std::string_literals;

namespace {

// Packs codes of the given widths, most significant bit first.
std::string PackCodes(const std::vector<std::pair<int, int>>& codes) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (const auto& [code, width] : codes) {
        bits = bits << width | static_cast<uint32_t>(code);
        for (count += width; count >= 8; count -= 8)
            out.push_back(static_cast<char>(bits >> (count - 8)));
    }
    if (count > 0) out.push_back(static_cast<char>(bits << (8 - count)));
    return out;
}

std::string Packed9(const std::vector<int>& codes) {
    std::vector<std::pair<int, int>> sized;
    for (int c : codes)
        sized.push_back({c, 9});
    return PackCodes(sized);
}

// A plain LZW encoder, written apart from the decoder: it starts with a clear
// code, widens its codes when its next free code plus the early-change value
// passes a power of two, and at a full table either clears it or keeps using
// it unchanged.
std::string LzwEncode(const std::string& data, int earlyChange, bool clearWhenFull = true) {
    std::vector<std::pair<int, int>> codes;
    std::map<std::string, int> table;
    int next = 0;
    int width = 9;
    const auto clear = [&] {
        table.clear();
        for (int i = 0; i < 256; ++i)
            table[std::string(1, static_cast<char>(i))] = i;
        next = 258;
        width = 9;
    };
    // The decoder defines each entry one code later than the encoder, so the
    // width follows the encoder's count with that lag.
    const auto grow = [&] {
        ++next;
        if (width < 12 && next + earlyChange > (1 << width)) ++width;
    };
    codes.push_back({256, 9});
    clear();
    std::string w;
    for (char c : data) {
        if (table.count(w + c)) {
            w += c;
            continue;
        }
        codes.push_back({table[w], width});
        if (next < 4096) {
            table[w + c] = next;
            grow();
        }
        if (next == 4096 && clearWhenFull) {
            codes.push_back({256, width});
            clear();
        }
        w = c;
    }
    if (!w.empty()) {
        codes.push_back({table[w], width});
        if (next < 4096) grow();
    }
    codes.push_back({257, width});
    return PackCodes(codes);
}

// The decoded bytes of LZW data without a predictor.
std::string DecodeLzw(const std::string& input, int earlyChange = 1) {
    return Decode<TvqLZWStream>(input, 8, 1, 1, 1, earlyChange);
}

// Bytes that make the table fill up several times: text-like stretches,
// runs and pseudo-random bytes.
std::string LongSample() {
    std::string s;
    uint32_t state = 7;
    while (s.size() < 60000) {
        state = state * 1103515245 + 12345;
        switch ((state >> 28) % 3) {
        case 0:
            s += "the quick brown fox jumps over the lazy dog ";
            break;
        case 1:
            s.append((state >> 8) % 50, static_cast<char>(state >> 16));
            break;
        default:
            for (int i = 0; i < 30; ++i)
                s.push_back(static_cast<char>((state >> (i % 24)) * 31 + i));
        }
    }
    return s;
}

} // namespace

TEST(LZWDecode, DecodesKnownEncoding) {
    // The classic sample: codes 256 45 258 258 65 259 66 257 in 9 bits.
    EXPECT_EQ(DecodeLzw("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01"s), "-----A---B");
}

TEST(LZWDecode, DecodesCodeTable) {
    const struct {
        const char* what;
        std::string input;
        std::string decoded;
    } cases[] = {
        {"no clear code at the start", Packed9({'A', 'B', 257}), "AB"},
        {"a code the encoder is just defining", Packed9({'A', 258, 257}), "AAA"},
        {"clear in the middle restarts the table",
         Packed9({256, 'A', 'B', 258, 256, 'C', 258, 'D', 257}), "ABABCCCD"},
        {"clear codes in a row", Packed9({256, 256, 256, 'A', 257}), "A"},
        {"the end code ends the data before more codes", Packed9({'A', 257, 'B', 'C'}), "A"},
        {"a code above the next free code ends the data", Packed9({'A', 'B', 260, 'C'}), "AB"},
        {"a code just defined after a clear repeats an empty sequence",
         Packed9({256, 258, 'A', 257}),
         "\x00"
         "A"s},
        {"source ends inside a code", Packed9({'A', 'B'}).substr(0, 2), "A"},
        {"source ends without the end code", Packed9({'A', 'B'}), "AB"},
        {"empty source", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeLzw(c.input), c.decoded) << c.what;
}

TEST(LZWDecode, CodeWidthGrowsOneCodeEarlyWithEarlyChange) {
    // 254 one-byte codes define entries 258..510 (the first code defines
    // none); the next code is read with 10 bits under early change 1 and with
    // 9 bits under early change 0.
    std::string data;
    std::vector<int> codes;
    for (int i = 0; i < 254; ++i)
        codes.push_back(i % 2 ? 'a' : 'b');
    for (int c : codes)
        data.push_back(static_cast<char>(c));
    std::vector<std::pair<int, int>> early, late;
    for (int c : codes)
        early.push_back({c, 9}), late.push_back({c, 9});
    early.push_back({'Z', 10}), early.push_back({257, 10});
    late.push_back({'Z', 9}), late.push_back({257, 10});
    EXPECT_EQ(DecodeLzw(PackCodes(early), 1), data + "Z");
    EXPECT_EQ(DecodeLzw(PackCodes(late), 0), data + "Z");
}

TEST(LZWDecode, RoundTripsThroughAllCodeWidths) {
    const std::string sample = LongSample();
    for (const int earlyChange : {0, 1}) {
        for (const bool clearWhenFull : {true, false}) {
            const std::string encoded = LzwEncode(sample, earlyChange, clearWhenFull);
            EXPECT_TRUE(DecodeLzw(encoded, earlyChange) == sample)
                << "early change " << earlyChange << ", clear when full " << clearWhenFull;
        }
        for (const auto& input : RoundTripInputs())
            EXPECT_TRUE(DecodeLzw(LzwEncode(input, earlyChange), earlyChange) == input);
    }
}

TEST(LZWDecode, HostileEarlyChangeAndCodesStayBounded) {
    // Any early-change value a file gives is taken as it is, and random codes
    // only ever end the data.
    std::string noise;
    uint32_t state = 99;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245 + 12345;
        noise.push_back(static_cast<char>(state >> 16));
    }
    for (const int earlyChange : {0, 1, -5, 2147483647, -2147483647 - 1})
        EXPECT_LE(DecodeLzw(noise, earlyChange).size(), 4096u * 20000u);
}

TEST(LZWDecode, AppliesThePredictor) {
    // Three rows of three samples with PNG tags: none, Up, Sub.
    const std::string tagged = "\x00\x0A\x14\x1E\x02\x01\x01\x01\x01\x05\x01\x01"s;
    const std::string rows = "\x0A\x14\x1E\x0B\x15\x1F\x05\x06\x07";
    const std::string encoded = LzwEncode(tagged, 1);
    EXPECT_EQ(Decode<TvqLZWStream>(encoded, 8, 1, 3, 12, 1), rows);
    EXPECT_EQ(Decode<TvqLZWStream>(encoded, 8, 1, 0, 12, 1), tagged)
        << "a predictor with invalid parameters is dropped";

    auto stream = MakeStream<TvqLZWStream>(MemoryStreamOf(encoded), 8, 1, 3, 12, 1);
    stream->Rewind();
    EXPECT_EQ(stream->ReadRawByte(), 0) << "raw reads bypass the predictor";
    EXPECT_EQ(stream->ReadRawByte(), 0x0A);
}
