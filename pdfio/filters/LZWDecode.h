// The LZW filter: variable-width codes (9 to 12 bits, most significant bit
// first) into a table of up to 4096 byte sequences; 256 clears the table, 257
// ends the data.
#pragma once

#include <cstdint>
#include <memory>

#include "Stream.h"
#include "StreamPredictor.h"

// Decodes one table sequence at a time and serves reads from it. The code
// width grows when the next free code plus the early-change value reaches
// 512, 1024 and 2048. A code above the next free code ends the data. The table
// and the sequence buffer are fixed arrays: no sequence can outgrow the buffer,
// since each new entry is at most one byte longer than the longest one before
// it and at most 3838 entries follow a clear.
//
// A predictor number other than 1 puts a predictor with these parameters after
// the LZW output, unless they are not valid.
class TvqLZWDecode final : public TvqDecode {
public:
    TvqLZWDecode(TvqStream& source, int bitsPerComponent, int colors, int columns, int predictor,
                 int earlyChange);

    int PeekByte() override;
    int ReadByte() override;
    int ReadBytes(uint8_t* buffer, int count) override;
    // The LZW output, never through the predictor.
    int ReadRawByte() override;
    void Reset() override;
    // A code above the next free one, which no encoder writes, ends the
    // data early (readers end there as at the end code). Data that ends
    // without the end code is not counted.
    TvqDataDamage Damage() const override { return damaged_ ? ddEndsEarly : ddNone; }

private:
    struct Entry {
        uint16_t length; // bytes of the sequence
        uint16_t prefix; // code of the sequence without its last byte
        uint8_t last;
    };
    static constexpr int kTableSize = 4096;
    static constexpr int kClearCode = 256;
    static constexpr int kEndCode = 257;

    void ClearTable();
    // The next code, or -1 when the source ends first.
    int ReadCode();
    // Decodes the next sequence into the buffer; false at the end of the data.
    bool NextSequence();
    bool HasRawByte() { return index_ < length_ || NextSequence(); }

    std::unique_ptr<TvqStreamPredictor> predictor_;
    int earlyChange_;
    bool end_ = false;
    bool damaged_ = false;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    Entry table_[kTableSize] = {};
    int nextCode_ = 0;
    int codeWidth_ = 9;
    int previousCode_ = 0;
    bool firstCode_ = true; // no entry is added for the first code after a clear
    uint8_t sequence_[kTableSize + 1] = {};
    int length_ = 0;
    int index_ = 0;
};

class TvqLZWStream final : public TvqFilterStream {
public:
    // The filter manager's constructor: the stream decodes source and owns it.
    // The predictor parameters come in the order the Flate stream takes them
    // (/BitsPerComponent, /Colors, /Columns, /Predictor), then /EarlyChange.
    TvqLZWStream(TvqStreamRef source, int bitsPerComponent = 8, int colors = 1, int columns = 1,
                 int predictor = 1, int earlyChange = 1);

    TvqStreamKind StreamKind() override { return skLZW; }
};
