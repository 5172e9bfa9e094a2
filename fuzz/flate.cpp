// Inflates arbitrary bytes. Decoding must end without a crash, and a second
// pass after a rewind, read with a mix of PeekByte, ReadByte and bulk reads of
// changing sizes, must deliver the same bytes as the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FlateDecode.h"

namespace {

struct Digest {
    uint64_t hash = 14695981039346656037ull;
    int64_t count = 0;
    void Add(const uint8_t* bytes, int n) {
        for (int i = 0; i < n; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        count += n;
    }
    bool operator==(const Digest&) const = default;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto platform = std::make_shared<PlatformMemoryStream>(
        std::string(reinterpret_cast<const char*>(data), size));
    auto stream = MakeStream<TvqFlateStream>(
        MakeStream<TvqMemoryStream>(platform, 0, static_cast<int64_t>(size), true));
    uint8_t buffer[8192];

    stream->Rewind();
    Digest first;
    for (int n; (n = stream->ReadBytes(buffer, sizeof buffer)) > 0;)
        first.Add(buffer, n);

    stream->Rewind();
    Digest second;
    for (int step = 0;; ++step) {
        if (step % 3 == 0) {
            const int peeked = stream->PeekByte();
            const int b = stream->ReadByte();
            if (peeked != b) std::abort();
            if (b < 0) break;
            buffer[0] = static_cast<uint8_t>(b);
            second.Add(buffer, 1);
        } else {
            const int n =
                stream->ReadBytes(buffer, 1 + (step * 997) % static_cast<int>(sizeof buffer));
            if (n == 0) break;
            second.Add(buffer, n);
        }
    }
    if (!(first == second)) std::abort();
    return 0;
}
