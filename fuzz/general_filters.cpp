// Decodes arbitrary bytes with one of the general filters (ASCIIHex, ASCII85,
// LZW, RunLength), chosen by the first byte; for LZW the second byte chooses
// the early-change value and the predictor. Decoding must end, and reading
// byte by byte must give what bulk reads gave.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ASCII85Decode.h"
#include "ASCIIHexDecode.h"
#include "LZWDecode.h"
#include "RunLengthDecode.h"

namespace {

TvqStreamRef MakeFilter(uint8_t choice, uint8_t option, TvqStreamRef source) {
    switch (choice % 4) {
    case 0:
        return MakeStream<TvqASCIIHexStream>(std::move(source));
    case 1:
        return MakeStream<TvqASCII85Stream>(std::move(source));
    case 2:
        return MakeStream<TvqRunLengthStream>(std::move(source));
    default: {
        static constexpr int kPredictors[] = {1, 2, 10, 12, 15, 1, 2, 14};
        static constexpr int kBits[] = {8, 1, 2, 16};
        return MakeStream<TvqLZWStream>(std::move(source), kBits[option >> 4 & 3],
                                        1 + (option >> 6), 1 + (choice >> 2 & 15),
                                        kPredictors[option >> 1 & 7], option & 1);
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    TvqStreamRef stream = MakeFilter(
        data[0], data[1],
        MakeStream<TvqMemoryStream>(std::make_shared<PlatformMemoryStream>(bytes), 0, 0, false));

    // LZW can expand every input byte thousands of times; a prefix of the
    // output is enough to compare.
    constexpr size_t kLimit = 4 << 20;
    stream->Rewind();
    std::string bulk;
    bool ended = false;
    while (!ended && bulk.size() < kLimit) {
        char chunk[4099];
        const int n = stream->ReadBytes(reinterpret_cast<uint8_t*>(chunk), sizeof chunk);
        bulk.append(chunk, static_cast<size_t>(n));
        ended = n < static_cast<int>(sizeof chunk);
    }
    stream->Rewind();
    for (const char expected : bulk) {
        const int peeked = stream->PeekByte();
        if (stream->ReadByte() != static_cast<uint8_t>(expected) ||
            peeked != static_cast<uint8_t>(expected))
            __builtin_trap();
    }
    if (ended && (stream->PeekByte() != -1 || stream->ReadByte() != -1)) __builtin_trap();
    return 0;
}
