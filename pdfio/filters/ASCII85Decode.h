// The ASCII85 filter: groups of five characters "!".."u" for four bytes, "z"
// for four zero bytes, whitespace ignored, "~" ends the data.
#pragma once

#include <cstdint>

#include "BlockEncode.h"
#include "TextDecode.h"

// Decodes one group at a time. "z" counts as four zero bytes only as the first
// character of a group. A group cut short by "~" or by the end of the source
// holds one byte fewer than the characters it has; its missing characters
// count as "u". Characters outside "!".."u" are taken by their code minus 33,
// in unsigned 32-bit arithmetic.
class TvqASCII85Decode final : public TvqTextDecode {
public:
    using TvqTextDecode::TvqTextDecode;

    int PeekByte() override;
    int ReadByte() override;
    void Reset() override;

private:
    // Decodes the next group; false at the end of the data.
    bool ReadGroup();

    uint8_t group_[4] = {};
    int index_ = 0; // next byte of the group to deliver
    int count_ = 0; // bytes in the group
    bool end_ = false;
};

// Turns each group of four bytes into five characters, or "z" for four zero
// bytes; a final partial group of n bytes gives n + 1 characters; "~>" ends
// the data.
class TvqASCII85Encode final : public TvqBlockEncode {
public:
    using TvqBlockEncode::TvqBlockEncode;

    std::string Encode(std::string_view bytes) const override;
};

class TvqASCII85Stream final : public TvqFilterStream {
public:
    // The filter manager's constructor: the stream decodes source and owns it.
    explicit TvqASCII85Stream(TvqStreamRef source);

    TvqStreamKind StreamKind() override { return skASCII85; }
};
