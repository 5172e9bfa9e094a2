// Helpers of the Flate tests: zlib as the oracle, memory sources, and a bit
// writer for hand-made deflate data.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "FlateDecode.h"
#include "PlatformStream.h"
#include "Stream.h"
#include "ZlibOracle.h"

// A bounded memory stream over a copy of bytes.
inline TvqStreamRef BoundedSource(const std::string& bytes) {
    auto platform = std::make_shared<PlatformMemoryStream>(bytes);
    return MakeStream<TvqMemoryStream>(platform, 0, static_cast<int64_t>(bytes.size()), true);
}

// Rewinds the stream and reads it to the end in bulk.
inline std::string RewindAndRead(TvqStream& stream) {
    stream.Rewind();
    std::string out;
    char chunk[4096];
    for (int n; (n = stream.ReadBytes(reinterpret_cast<uint8_t*>(chunk), sizeof chunk)) > 0;)
        out.append(chunk, static_cast<size_t>(n));
    return out;
}

// Our inflater (and predictor) over compressed bytes.
inline std::string Inflate(const std::string& compressed, int predictor = 1, int columns = 1,
                           int colors = 1, int bitsPerComponent = 8) {
    auto stream = MakeStream<TvqFlateStream>(BoundedSource(compressed), bitsPerComponent, colors,
                                             columns, predictor);
    return RewindAndRead(*stream);
}

// Bytes of a given kind: random, text-like with repeats, or long runs.
inline std::string TestData(size_t size, int kind, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string data(size, '\0');
    const char* words[] = {"stream ", "0 0 1 rg ", "BT /F1 12 Tf ", "q 1 0 0 1 72 720 cm ", "ET\n"};
    for (size_t i = 0; i < size;) {
        if (kind == 0) {
            data[i++] = static_cast<char>(rng());
        } else if (kind == 1) {
            for (const char* w = words[rng() % 5]; *w && i < size; ++w)
                data[i++] = *w;
        } else {
            const char c = static_cast<char>(rng() % 4);
            for (size_t run = rng() % 600; run > 0 && i < size; --run)
                data[i++] = c;
        }
    }
    return data;
}

// Writes deflate bits least significant first; Huffman codes go most
// significant bit first.
class BitWriter {
public:
    void Bits(uint32_t value, int n) {
        for (int i = 0; i < n; ++i)
            Bit((value >> i) & 1);
    }
    void Code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i)
            Bit((code >> i) & 1);
    }
    // The fixed literal/length code.
    void Fixed(int symbol) {
        if (symbol < 144)
            Code(0x30 + symbol, 8);
        else if (symbol < 256)
            Code(0x190 + symbol - 144, 9);
        else if (symbol < 280)
            Code(symbol - 256, 7);
        else
            Code(0xc0 + symbol - 280, 8);
    }
    void FixedDistance(int symbol) { Code(symbol, 5); }
    // The bytes so far, the last one padded with zeros.
    const std::string& Bytes() const { return bytes_; }

private:
    void Bit(uint32_t bit) {
        if (bit_ == 0) bytes_.push_back('\0');
        bytes_.back() = static_cast<char>(bytes_.back() | bit << bit_);
        bit_ = (bit_ + 1) % 8;
    }
    std::string bytes_;
    int bit_ = 0;
};
