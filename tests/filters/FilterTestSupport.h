// Helpers for the filter tests: decoding through a filter stream in every way
// a reader can take, and round trips through a filter's encoder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Stream.h"
#include "TestSupport.h"

// Rewinds the stream and reads it byte by byte (checking that PeekByte
// announces each byte), then rewinds again and reads it in bulk with uneven
// chunk sizes; both reads must agree. Returns the decoded bytes.
inline std::string Decoded(TvqStream& stream) {
    stream.Rewind();
    std::string bytes;
    for (;;) {
        const int peeked = stream.PeekByte();
        const int b = stream.ReadByte();
        EXPECT_EQ(peeked, b) << "after " << bytes.size() << " bytes";
        if (b < 0) break;
        bytes.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(stream.ReadByte(), -1) << "the end must stay the end";

    stream.Rewind();
    std::string bulk;
    const int chunks[] = {1, 7, 300, 4096};
    for (int i = 0;; ++i) {
        const int want = chunks[i % 4];
        std::string chunk(static_cast<size_t>(want), '\0');
        const int n = stream.ReadBytes(reinterpret_cast<uint8_t*>(chunk.data()), want);
        bulk.append(chunk, 0, static_cast<size_t>(n));
        if (n < want) break;
    }
    EXPECT_EQ(bulk.size(), bytes.size());
    EXPECT_TRUE(bulk == bytes) << "bulk reads differ from byte reads";
    return bytes;
}

// The decoded bytes of input through a new filter stream of type S.
template <class S, class... Args> std::string Decode(const std::string& input, Args... args) {
    auto stream = MakeStream<S>(MemoryStreamOf(input), args...);
    return Decoded(*stream);
}

// What the filter stream's encoder writes to its source for input.
template <class S> std::string Encode(const std::string& input) {
    auto platform = std::make_shared<PlatformMemoryStream>();
    auto stream = MakeStream<S>(MakeStream<TvqMemoryStream>(platform, 0, 0, false));
    stream->WriteString(input);
    return platform->Bytes();
}

// Byte strings that encoders must carry through unchanged: empty, short,
// every partial group size, long runs, run boundaries and pseudo-random bytes.
inline std::vector<std::string> RoundTripInputs() {
    std::vector<std::string> inputs = {"",
                                       "a",
                                       std::string(1, '\0'),
                                       "ab",
                                       "abc",
                                       "abcd",
                                       "abcde",
                                       std::string(4, '\0'),
                                       std::string(5, '\0'),
                                       std::string(128, 'x'),
                                       std::string(129, 'x'),
                                       std::string(300, 'y') + "z"};
    std::string mixed;
    uint32_t state = 12345;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1103515245 + 12345;
        const int kind = (state >> 24) % 4;
        // Runs of equal bytes between stretches of random ones.
        mixed.append(kind == 0 ? static_cast<size_t>((state >> 8) % 200) : 1,
                     static_cast<char>(state >> 16));
    }
    inputs.push_back(mixed);
    return inputs;
}
