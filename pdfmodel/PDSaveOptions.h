// The save options of a document core: the header text a full rewrite starts
// with and eight option bytes, of which two are read: byte 0 asks for an
// incremental update (the opened file's bytes, then only what changed), byte
// 1 for a full rewrite that starts with the header text. The others are
// carried along.
#pragma once

#include <array>
#include <cstdint>
#include <string>

using TvqPDSaveFlags = std::array<uint8_t, 8>;

struct TvqPDSaveOptions {
    std::string Header;
    TvqPDSaveFlags Flags{};

    bool Incremental() const { return Flags[0] != 0; }
    bool FullRewrite() const { return Flags[1] != 0; }
};
