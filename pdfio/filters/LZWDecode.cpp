/*
 * Turns variable-width LZW codes into bytes, one table sequence at a time. Reads drain the current
 * sequence and ask for the next only once it is used up, so one buffer serves both as output and
 * as the previous sequence that new table entries extend. When there is a predictor, reads go to
 * it, and it pulls the LZW bytes back through ReadRawByte. Reset puts the source, bit buffer,
 * table and predictor back to their start together.
 */
#include "LZWDecode.h"

#include <algorithm>
#include <cstring>

TvqLZWDecode::TvqLZWDecode(TvqStream& source, int bitsPerComponent, int colors, int columns,
                           int predictor, int earlyChange)
    : TvqDecode(source), earlyChange_(earlyChange) {
    if (predictor != 1)
        predictor_ =
            TvqStreamPredictor::Create(*this, predictor, columns, colors, bitsPerComponent);
    // Written once: ClearTable only moves nextCode_ back, and entries left over from before a
    // clear cannot be reached, because codes above nextCode_ are refused.
    for (int c = 0; c < 256; ++c)
        table_[c] = {1, 0, static_cast<uint8_t>(c)};
    ClearTable();
}

int TvqLZWDecode::PeekByte() {
    if (predictor_) return predictor_->PeekByte();
    return HasRawByte() ? sequence_[index_] : -1;
}

int TvqLZWDecode::ReadByte() {
    return predictor_ ? predictor_->ReadByte() : ReadRawByte();
}

int TvqLZWDecode::ReadRawByte() {
    return HasRawByte() ? sequence_[index_++] : -1;
}

int TvqLZWDecode::ReadBytes(uint8_t* buffer, int count) {
    if (predictor_) return predictor_->ReadBytes(buffer, count);
    int n = 0;
    while (n < count && HasRawByte()) {
        const int chunk = std::min(count - n, length_ - index_);
        std::memcpy(buffer + n, sequence_ + index_, static_cast<size_t>(chunk));
        index_ += chunk;
        n += chunk;
    }
    return n;
}

void TvqLZWDecode::Reset() {
    source_.Rewind();
    end_ = false;
    damaged_ = false;
    bits_ = 0;
    bitCount_ = 0;
    sequence_[0] = 0; // what a first code of 258 repeats, the same on every pass
    ClearTable();
    if (predictor_) predictor_->Restart();
}

void TvqLZWDecode::ClearTable() {
    nextCode_ = 258;
    codeWidth_ = 9;
    length_ = index_ = 0;
    firstCode_ = true;
}

int TvqLZWDecode::ReadCode() {
    while (bitCount_ < codeWidth_) {
        const int b = source_.ReadByte();
        if (b < 0) return -1;
        bits_ = bits_ << 8 | static_cast<uint32_t>(b);
        bitCount_ += 8;
    }
    // At 9 bits, the bytes 0x80 0x0B give 16 bits: the top nine are code 256, and the low seven
    // (value 11) stay for the next code.
    bitCount_ -= codeWidth_;
    const int code = static_cast<int>(bits_ >> bitCount_);
    bits_ &= (1u << bitCount_) - 1;
    return code;
}

bool TvqLZWDecode::NextSequence() {
    if (end_) return false;
    int code = ReadCode();
    while (code == kClearCode) {
        ClearTable();
        code = ReadCode();
    }
    if (code == kEndCode || code < 0 || code > nextCode_) {
        damaged_ = code > nextCode_;
        end_ = true;
        return false;
    }
    const int previousLength = length_;
    if (code < 256) {
        sequence_[0] = static_cast<uint8_t>(code);
        length_ = 1;
    } else if (code < nextCode_) {
        length_ = table_[code].length;
        // The prefix links lead from the last byte to the first, so the buffer is filled
        // backwards.
        for (int i = length_ - 1, c = code; i >= 0; --i, c = table_[c].prefix)
            sequence_[i] = table_[c].last;
    } else {
        // The code the encoder is just defining: the previous sequence plus
        // its own first byte.
        sequence_[length_++] = sequence_[0];
    }
    // The new entry is the previous sequence plus the first byte of this one: codes 65 then 66
    // make entry 258 with length 2, prefix 65 and last byte 66. Once nextCode_ is 4096, nothing is
    // added until a clear.
    if (!firstCode_ && nextCode_ < kTableSize) {
        table_[nextCode_] = {static_cast<uint16_t>(previousLength + 1),
                             static_cast<uint16_t>(previousCode_), sequence_[0]};
        ++nextCode_;
        // 64-bit sum: the early-change value comes from the file.
        const int64_t reach = int64_t{nextCode_} + earlyChange_;
        // With an early change of 1 the width becomes 10 when nextCode_ is 511, just after entry
        // 510 is stored.
        if (reach == 512)
            codeWidth_ = 10;
        else if (reach == 1024)
            codeWidth_ = 11;
        else if (reach == 2048)
            codeWidth_ = 12;
    }
    firstCode_ = false;
    previousCode_ = code;
    index_ = 0;
    return true;
}

// Nothing encodes with LZW here: the encoder is the base one, which writes
// nothing.
TvqLZWStream::TvqLZWStream(TvqStreamRef source, int bitsPerComponent, int colors, int columns,
                           int predictor, int earlyChange)
    : TvqFilterStream(std::move(source)) {
    SetCoders(std::make_unique<TvqLZWDecode>(*Source(), bitsPerComponent, colors, columns,
                                             predictor, earlyChange),
              std::make_unique<TvqEncodeBase>());
}
