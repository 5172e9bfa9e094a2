// Runs arbitrary rows through the predictor behind the inflater. The first
// four bytes choose the predictor number, columns, colors and bits per
// component; the rest is the inflater's output (wrapped in stored blocks).
// Decoding must end without a crash, and a rewind must give the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FlateDecode.h"

namespace {

// A zlib stream of stored blocks that inflates to bytes.
std::string Stored(const uint8_t* bytes, size_t size) {
    std::string out("\x78\x01", 2);
    do {
        const size_t n = std::min<size_t>(size, 65535);
        size -= n;
        out += static_cast<char>(size == 0 ? 1 : 0);
        out += static_cast<char>(n & 0xff);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xff);
        out += static_cast<char>(~n >> 8 & 0xff);
        out.append(reinterpret_cast<const char*>(bytes), n);
        bytes += n;
    } while (size > 0);
    return out + std::string(4, '\0');
}

std::string ReadAll(TvqStream& stream) {
    stream.Rewind();
    std::string out;
    uint8_t buffer[4096];
    for (int n; (n = stream.ReadBytes(buffer, sizeof buffer)) > 0;)
        out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static constexpr int kPredictors[] = {2, 10, 11, 12, 13, 14, 15, 1, 3, 0, -1, 255};
    static constexpr int kBits[] = {1, 2, 4, 8, 16, 0, 3, 5, 12, 33, 40, 64};
    const int predictor = kPredictors[data[0] % 12];
    const int columns = (data[1] | (data[2] & 0x0f) << 8) - 1; // -1 .. 4094
    const int colors = data[2] >> 4;                           // 0 .. 15
    const int bits = kBits[data[3] % 12];
    auto platform = std::make_shared<PlatformMemoryStream>(Stored(data + 4, size - 4));
    auto stream =
        MakeStream<TvqFlateStream>(MakeStream<TvqMemoryStream>(platform, 0, platform->Size(), true),
                                   bits, colors, columns, predictor);
    const std::string first = ReadAll(*stream);
    if (ReadAll(*stream) != first) std::abort();
    return 0;
}
