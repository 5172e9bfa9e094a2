// The RunLength filter: a length byte n, then n + 1 literal bytes (n < 128) or
// one byte repeated 257 - n times (n > 128); 128 ends the data.
#pragma once

#include <cstdint>

#include "BlockEncode.h"

// Decodes one run at a time and serves bulk reads from it. A source that ends
// inside a run supplies the value 255 for each missing byte.
class TvqRunLengthDecode final : public TvqDecode {
public:
    using TvqDecode::TvqDecode;

    int PeekByte() override;
    int ReadByte() override;
    int ReadBytes(uint8_t* buffer, int count) override;
    void Reset() override;

private:
    // Decodes the next run; false at the end of the data.
    bool ReadRun();

    uint8_t run_[128] = {};
    int index_ = 0;  // next byte of the run to deliver
    int length_ = 0; // bytes in the run
    bool end_ = false;
};

// Forms repeat runs of 2 to 128 equal bytes and literal runs of up to 128
// bytes, and ends the data with 128.
class TvqRunLengthEncode final : public TvqBlockEncode {
public:
    using TvqBlockEncode::TvqBlockEncode;

    std::string Encode(std::string_view bytes) const override;
};

class TvqRunLengthStream final : public TvqFilterStream {
public:
    // The filter manager's constructor: the stream decodes source and owns it.
    explicit TvqRunLengthStream(TvqStreamRef source);

    TvqStreamKind StreamKind() override { return skRunLength; }
};
