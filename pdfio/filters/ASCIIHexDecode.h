// The ASCIIHex filter: pairs of hex digits, whitespace ignored, ">" ends the data.
#pragma once

#include "BlockEncode.h"
#include "TextDecode.h"

// Decodes pairs of hex digits. A lone digit before ">" is a high nibble; data
// that ends without ">" yields one more byte 0 before the end (and a lone digit
// at such an end is lost in that byte). Bytes that are not hex digits count as 0.
class TvqASCIIHexDecode final : public TvqTextDecode {
public:
    using TvqTextDecode::TvqTextDecode;

    int PeekByte() override;
    int ReadByte() override;
    void Reset() override;

private:
    int cached_ = -1; // the decoded byte PeekByte has read, -1 when none
    bool end_ = false;
};

// Writes each byte as two upper-case hex digits, a CR after every 64 bytes,
// and ">" at the end.
class TvqASCIIHexEncode final : public TvqBlockEncode {
public:
    using TvqBlockEncode::TvqBlockEncode;

    std::string Encode(std::string_view bytes) const override;
};

class TvqASCIIHexStream final : public TvqFilterStream {
public:
    // The filter manager's constructor: the stream decodes source and owns it.
    explicit TvqASCIIHexStream(TvqStreamRef source);

    TvqStreamKind StreamKind() override { return skASCIIHex; }
};
