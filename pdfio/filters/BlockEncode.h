// Base of the encoders that turn a whole block of bytes into its encoded form
// at once (ASCIIHex, ASCII85, RunLength). Each encoded block is complete: it
// ends with the filter's end-of-data marker.
#pragma once

#include <string>
#include <string_view>

#include "Stream.h"

class TvqBlockEncode : public TvqEncode {
public:
    using TvqEncode::TvqEncode;

    // Encodes up to count bytes read from the filter stream's source (count 0:
    // everything it yields) and writes them to target; returns what target's
    // WriteBytes returns.
    int EncodeAll(TvqStream& target, int count) final;
    // Encodes the bytes and writes them to the filter stream's source; returns
    // what the source's WriteString returns.
    int EncodeString(std::string_view bytes) final;

    // The encoded form of bytes, end-of-data marker included.
    virtual std::string Encode(std::string_view bytes) const = 0;
};
