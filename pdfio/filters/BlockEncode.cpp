/*
 * Gathers the input in one string before calling Encode once, so that the output forms one block
 * with a single end marker, however many reads it took.
 */
#include "BlockEncode.h"

#include <algorithm>

int TvqBlockEncode::EncodeAll(TvqStream& target, int count) {
    constexpr int kChunk = 64 * 1024;
    std::string input;
    for (;;) {
        // With a count of 100000 the reads ask for 65536 and then 34464 bytes.
        const int want =
            count > 0 ? std::min(kChunk, count - static_cast<int>(input.size())) : kChunk;
        if (want <= 0) break;
        const size_t used = input.size();
        input.resize(used + static_cast<size_t>(want));
        const int n = source_.ReadBytes(reinterpret_cast<uint8_t*>(input.data() + used), want);
        // A negative result counts as nothing read, and a short read ends the input.
        input.resize(used + static_cast<size_t>(std::max(n, 0)));
        if (n < want) break;
    }
    const std::string encoded = Encode(input);
    return target.WriteBytes(reinterpret_cast<const uint8_t*>(encoded.data()),
                             static_cast<int>(encoded.size()));
}

int TvqBlockEncode::EncodeString(std::string_view bytes) {
    return source_.WriteString(Encode(bytes));
}
