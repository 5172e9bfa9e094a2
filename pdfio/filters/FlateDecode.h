// The Flate filter: zlib-wrapped deflate data. Decoding is our own inflater
// (with the PNG and TIFF predictors after it); the encoder is in FlateEncode.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Limits.h"
#include "Stream.h"
#include "StreamPredictor.h"

// A canonical Huffman code as a lookup table read least significant bit
// first. Codes are assigned as the deflate format says: by length, then by
// symbol, each code one more than the one before and doubled at each new
// length; a code whose value no longer fits its length (an over-subscribed
// set of lengths) keeps only its low bits and overwrites the codes written
// before it. Bit patterns that no code uses decode as errors.
//
// The table is a root of up to rootLimit bits (at most kMaxRootBits), and for
// codes longer than the root a second-level table per root entry, so that
// building it stays cheap for every dynamic block. Each entry is one 32-bit
// word: bits 0-7 the code length (for a link: the bits of the second level),
// bits 8-15 the kind of symbol (kOp...), bits 16-31 its value (literal, base
// length or distance, or the index of the second level).
class TvqFlateHuffManTab {
public:
    static constexpr uint32_t kOpLiteral = 0x00;
    static constexpr uint32_t kOpBase = 0x10; // | extra bits: a length or distance base
    static constexpr uint32_t kOpEnd = 0x20;  // end of block
    static constexpr uint32_t kOpLink = 0x40; // second-level table
    static constexpr uint32_t kOpError = 0x80;
    static constexpr uint32_t kEmpty = kOpError << 8;

    static constexpr uint32_t Entry(uint32_t op, uint32_t value) { return value << 16 | op << 8; }
    static uint32_t Length(uint32_t entry) { return entry & 0xff; }
    static uint32_t Op(uint32_t entry) { return entry >> 8 & 0xff; }
    static uint32_t Value(uint32_t entry) { return entry >> 16; }

    // The lookup data of a table, for decoding loops to keep in registers.
    struct View {
        const uint32_t* entries;
        uint64_t rootMask;
        int rootBits;

        // The entry for the next bits of the input (never a link).
        uint32_t Lookup(uint64_t bits) const {
            const uint32_t e = entries[bits & rootMask];
            if (Op(e) != kOpLink) return e;
            return entries[Value(e) + (bits >> rootBits & ((1u << Length(e)) - 1))];
        }
    };

    // Roots of more bits are not built.
    static constexpr int kMaxRootBits = 10;

    // Builds the code of n symbols (at most 288) from their code lengths (0 to
    // 15; 0: no code); payload[s] is the Entry of symbol s without its length.
    void Build(const uint8_t* lengths, int n, const uint32_t* payload, int rootLimit);
    // Frees the entries; the table must be built again before its next use.
    void Release() { std::vector<uint32_t>().swap(entries_); }

    // The longest code: a lookup needs this many bits at hand.
    int MaxLength() const { return maxLength_; }
    View Table() const { return {entries_.data(), rootMask_, rootBits_}; }
    uint32_t Lookup(uint64_t bits) const { return Table().Lookup(bits); }

private:
    std::vector<uint32_t> entries_;
    int maxLength_ = 0;
    int rootBits_ = 0;
    uint64_t rootMask_ = 0;
};

// The inflater. Reads the zlib header at Reset: a header whose check fails,
// with another method than deflate or with a preset dictionary gives empty
// data; the window size and the Adler-32 trailer are not looked at.
//
// Corrupt data never raises: the step that fails (a code no table holds, a
// distance symbol 30 or 31, a bad block type, missing bits) delivers nothing
// and ends the data, and what was decoded before it is delivered. Where the
// input ends, a code shorter than the longest of its table is still decoded
// from the bits that remain, so a stream cut short delivers every code it
// holds whole, as other readers do. A back-reference before the first
// byte of the data reads zeros, on every pass. A stored block starts at the
// next byte boundary: whole bytes the bit buffer already holds are its first
// bytes, so a stored block after a compressed one loses nothing.
//
// Speed: the decoder pulls its input from the source in blocks with ReadBytes
// and decodes many bytes per call into a window that holds the last 32 KiB as
// history plus an output area; reads are served from the window. Reading
// ahead leaves the source's position past what has been decoded; nothing
// depends on that, since a filter stream's Position is only its source's
// position. The buffers exist from Reset to the end of the data.
class TvqFlateDecode final : public TvqDecode {
public:
    // A predictor number other than 1 puts a predictor with these parameters
    // after the inflater, unless they are not valid.
    TvqFlateDecode(TvqStream& source, int bitsPerComponent, int colors, int columns, int predictor);

    int PeekByte() override;
    int ReadByte() override;
    int ReadBytes(uint8_t* buffer, int count) override;
    // The inflater's output, never through the predictor.
    int ReadRawByte() override { return HasRawByte() ? window()[read_++] : -1; }
    // Starts over from the source's first byte; needed before the first read.
    void Reset() override;
    // Input that ends before the final block does, and a header that fails
    // its check, end early; a code or block that cannot be decoded after
    // some data is corrupt.
    TvqDataDamage Damage() const override { return damage_; }
    void Release() override;

private:
    enum class Outcome { kWindowFull, kInputLow, kBlockEnd, kError };

    static constexpr int kHistory = 32768;
    static constexpr int kMaxMatch = 258;
    static constexpr int kWindowEnd = kHistory + 65536;
    static constexpr int kInputSize = 16384;
    static constexpr int kInputPadding = 16; // zeros after the last input byte
    static constexpr int kWindowSlack = 8;   // match copies may run this far past their end

    uint8_t* window() const { return buffer_.get(); }
    uint8_t* input() const { return buffer_.get() + kWindowEnd + kWindowSlack; }
    bool HasRawByte() { return read_ < write_ || Fill(); }
    // Decodes into the window (everything before has been delivered); false at
    // the end of the data.
    bool Fill();
    void End() { endOfBlock_ = endOfData_ = true; }
    // Ends the data where it cannot be decoded further.
    void Fail();
    void Slide();
    // Moves the unread input to the front of the buffer and reads more.
    void TopUpInput();
    // At least n bits in the bit buffer; false when the input ends first.
    bool Need(int n);
    int ReadBits(int n);
    int ReadCode(const TvqFlateHuffManTab& table);
    bool StartBlock();
    bool ReadDynamicTables();
    void CopyStored();
    bool DecodeCodes();
    template <bool kTail> Outcome DecodeRun();

    std::unique_ptr<TvqStreamPredictor> predictor_;
    std::unique_ptr<uint8_t[]> buffer_; // window, slack, input, padding
    int read_ = 0;                      // next byte of the window to deliver
    int write_ = 0;                     // where the next decoded byte goes
    int validStart_ = 0;                // first window byte that belongs to the data
    int64_t total_ = 0;                 // bytes decoded before the current window fill
    const uint8_t* in_ = nullptr;
    const uint8_t* inEnd_ = nullptr;
    bool sourceEnded_ = false;
    TvqDataDamage damage_ = ddNone;
    // A read needed more bits than the input had left.
    bool starved_ = false;
    int fillStart_ = 0; // where the current window fill began
    uint64_t bits_ = 0; // bit buffer, least significant bit first
    int count_ = 0;     // valid bits in bits_; bits above them may already hold later input
    bool compressed_ = false;
    bool endOfBlock_ = true;
    bool endOfData_ = true; // the final block has started (or the data failed)
    int stored_ = 0;        // bytes of the stored block still to copy
    const TvqFlateHuffManTab* literals_ = nullptr;
    const TvqFlateHuffManTab* distances_ = nullptr;
    TvqFlateHuffManTab dynamicLiterals_;
    TvqFlateHuffManTab dynamicDistances_;
    TvqFlateHuffManTab codeLengths_;
};

class TvqFlateStream final : public TvqFilterStream {
public:
    TvqFlateStream(TvqStreamRef source, int bitsPerComponent = 8, int colors = 1, int columns = 1,
                   int predictor = 1);

    TvqStreamKind StreamKind() override { return skFlate; }
};
