// The Flate filter's encoder: zlib-wrapped deflate data made by zlib.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Stream.h"

// Compresses with zlib deflate at level 1 (window bits 15, memory level 8,
// default strategy, finished with the finish flush). A zlib failure raises
// ExCompression with "Compression error " and zlib's message.
class TvqFlateEncode final : public TvqEncode {
public:
    using TvqEncode::TvqEncode;

    // Compresses the whole platform stream of the encoder's stream, from its
    // first byte, into target's platform stream at its position; returns the
    // size of target's platform stream. count is not used.
    int EncodeAll(TvqStream& target, int count) override;
    // Compresses bytes and writes the result to the encoder's stream.
    int EncodeString(std::string_view bytes) override;

    // Compresses everything source delivers from where it stands, read and
    // fed to the compressor in pieces, so that only the compressed bytes are
    // held; nothing when source delivers more than limit bytes (reading
    // stops there).
    static std::optional<std::string> Compress(TvqStream& source, int64_t limit);
};
