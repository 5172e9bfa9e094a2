#include "FlateDecode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FlateEncode.h"
#include "Leafwright.h"

namespace {

using Tab = TvqFlateHuffManTab;

constexpr int kLiteralRootBits = 10;
constexpr int kDistanceRootBits = 8;
constexpr int kCodeLengthRootBits = 7;

// Symbols 257..285 as the deflate format gives them; 286 and 287, which only
// the fixed code contains, also stand for 258.
constexpr std::array<uint32_t, 288> kLiteralPayload = [] {
    constexpr uint16_t kBase[31] = {3,  4,   5,   6,   7,   8,   9,   10,  11, 13, 15,
                                    17, 19,  23,  27,  31,  35,  43,  51,  59, 67, 83,
                                    99, 115, 131, 163, 195, 227, 258, 258, 258};
    constexpr uint8_t kExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                    3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0};
    std::array<uint32_t, 288> payload{};
    for (uint32_t s = 0; s < 256; ++s)
        payload[s] = Tab::Entry(Tab::kOpLiteral, s);
    payload[256] = Tab::Entry(Tab::kOpEnd, 0);
    for (int s = 257; s < 288; ++s)
        payload[s] = Tab::Entry(Tab::kOpBase | kExtra[s - 257], kBase[s - 257]);
    return payload;
}();

// Distance symbols 30 and 31 exist only in the fixed code; they are errors.
constexpr std::array<uint32_t, 32> kDistancePayload = [] {
    constexpr uint16_t kBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    std::array<uint32_t, 32> payload{};
    for (int s = 0; s < 30; ++s)
        payload[s] = Tab::Entry(Tab::kOpBase | (s < 4 ? 0 : s / 2 - 1), kBase[s]);
    payload[30] = payload[31] = Tab::kEmpty;
    return payload;
}();

constexpr std::array<uint32_t, 19> kCodeLengthPayload = [] {
    std::array<uint32_t, 19> payload{};
    for (uint32_t s = 0; s < 19; ++s)
        payload[s] = Tab::Entry(Tab::kOpLiteral, s);
    return payload;
}();

// The order in which a dynamic block gives the lengths of the code-length code.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr std::array<uint8_t, 256> kReversedBytes = [] {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (1 << i)) table[b] |= static_cast<uint8_t>(0x80 >> i);
    return table;
}();

// The low length bits of code, in reverse order.
uint32_t Reverse(uint32_t code, int length) {
    const uint32_t r16 =
        uint32_t{kReversedBytes[code & 0xff]} << 8 | kReversedBytes[code >> 8 & 0xff];
    return r16 >> (16 - length);
}

const Tab& FixedLiterals() {
    static const Tab table = [] {
        uint8_t lengths[288];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        Tab t;
        t.Build(lengths, 288, kLiteralPayload.data(), kLiteralRootBits);
        return t;
    }();
    return table;
}

const Tab& FixedDistances() {
    static const Tab table = [] {
        uint8_t lengths[32];
        std::fill(lengths, lengths + 32, 5);
        Tab t;
        t.Build(lengths, 32, kDistancePayload.data(), kDistanceRootBits);
        return t;
    }();
    return table;
}

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// Copies a back-reference of length bytes from distance bytes back; bytes
// before validBegin (before the data's first byte) read as zeros.
void CopyMatch(uint8_t* out, int distance, int length, const uint8_t* validBegin) {
    const uint8_t* src = out - distance;
    if (src < validBegin) {
        for (int k = 0; k < length; ++k)
            out[k] = src + k < validBegin ? 0 : src[k];
    } else if (distance >= 8) {
        // Eight bytes at a time: each piece reads only bytes written before it,
        // and the last may run up to seven bytes past the end into the slack.
        const uint8_t* const end = out + length;
        do {
            std::memcpy(out, src, 8);
            out += 8;
            src += 8;
        } while (out < end);
    } else if (distance == 1) {
        std::memset(out, *src, static_cast<size_t>(length));
    } else {
        for (int k = 0; k < length; ++k)
            out[k] = src[k];
    }
}

// The codes of a canonical Huffman code in the order they are assigned: by
// length, then symbol.
struct CodeOrder {
    int counts[16] = {};
    uint16_t order[288];
    int maxLength = 0;

    CodeOrder(const uint8_t* lengths, int n) {
        for (int s = 0; s < n; ++s) {
            ++counts[lengths[s]];
            maxLength = std::max<int>(maxLength, lengths[s]);
        }
        int next[16] = {};
        for (int len = 2; len < 16; ++len)
            next[len] = next[len - 1] + counts[len - 1];
        for (int s = 0; s < n; ++s)
            if (lengths[s] != 0) order[next[lengths[s]]++] = static_cast<uint16_t>(s);
    }

    // visit(symbol, length, reversed code) for each code in turn.
    template <class Visit> void ForEach(Visit&& visit) const {
        uint32_t code = 0;
        int k = 0;
        for (int len = 1; len <= maxLength; ++len, code <<= 1)
            for (int i = 0; i < counts[len]; ++i, ++code, ++k)
                visit(order[k], len, Reverse(code & ((1u << len) - 1), len));
    }
};

} // namespace

// --- Huffman tables ---

void TvqFlateHuffManTab::Build(const uint8_t* lengths, int n, const uint32_t* payload,
                               int rootLimit) {
    const CodeOrder codes(lengths, n);
    maxLength_ = codes.maxLength;
    rootBits_ = std::min({maxLength_, rootLimit, kMaxRootBits});
    rootMask_ = (uint64_t{1} << rootBits_) - 1;
    const uint32_t rootSize = 1u << rootBits_;
    const auto forEachCode = [&](auto&& visit) { codes.ForEach(visit); };

    // Second-level sizes: per root entry, the longest code that starts with it.
    uint8_t subBits[1 << kMaxRootBits] = {};
    forEachCode([&](int, int len, uint32_t r) {
        if (len > rootBits_) {
            uint8_t& bits = subBits[r & rootMask_];
            bits = std::max<uint8_t>(bits, static_cast<uint8_t>(len - rootBits_));
        }
    });
    uint32_t subOffset[1 << kMaxRootBits];
    uint32_t size = rootSize;
    for (uint32_t j = 0; j < rootSize; ++j) {
        subOffset[j] = size;
        if (subBits[j] != 0) size += 1u << subBits[j];
    }
    entries_.assign(size, kEmpty);

    // Later codes overwrite earlier ones, as they would in one flat table.
    forEachCode([&](int symbol, int len, uint32_t r) {
        const uint32_t e = payload[symbol] | static_cast<uint32_t>(len);
        if (len <= rootBits_) {
            for (uint32_t x = r; x < rootSize; x += 1u << len)
                entries_[x] = e;
            return;
        }
        const uint32_t j = r & static_cast<uint32_t>(rootMask_);
        const uint32_t base = subOffset[j];
        const uint32_t sub = subBits[j];
        if (Op(entries_[j]) != kOpLink) {
            std::fill_n(entries_.begin() + base, 1u << sub, entries_[j]);
            entries_[j] = Entry(kOpLink, base) | sub;
        }
        for (uint32_t x = r >> rootBits_; x < (1u << sub); x += 1u << (len - rootBits_))
            entries_[base + x] = e;
    });
}

// --- inflater ---

TvqFlateDecode::TvqFlateDecode(TvqStream& source, int bitsPerComponent, int colors, int columns,
                               int predictor)
    : TvqDecode(source) {
    if (predictor != 1)
        predictor_ =
            TvqStreamPredictor::Create(*this, predictor, columns, colors, bitsPerComponent);
}

int TvqFlateDecode::PeekByte() {
    if (predictor_) return predictor_->PeekByte();
    return HasRawByte() ? window()[read_] : -1;
}

int TvqFlateDecode::ReadByte() {
    if (predictor_) return predictor_->ReadByte();
    return ReadRawByte();
}

int TvqFlateDecode::ReadBytes(uint8_t* buffer, int count) {
    if (predictor_) return predictor_->ReadBytes(buffer, count);
    int n = 0;
    while (n < count && HasRawByte()) {
        const int chunk = std::min(count - n, write_ - read_);
        std::memcpy(buffer + n, window() + read_, static_cast<size_t>(chunk));
        read_ += chunk;
        n += chunk;
    }
    return n;
}

void TvqFlateDecode::Reset() {
    source_.Rewind();
    if (predictor_) predictor_->Restart();
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kWindowEnd + kWindowSlack + kInputSize +
                                                            kInputPadding);
    read_ = write_ = validStart_ = kHistory;
    total_ = 0;
    in_ = inEnd_ = input();
    sourceEnded_ = false;
    damage_ = ddNone;
    starved_ = false;
    fillStart_ = kHistory;
    bits_ = 0;
    count_ = 0;
    compressed_ = false;
    stored_ = 0;
    End();
    const int cmf = ReadBits(8);
    const int flg = ReadBits(8);
    // Data without a single byte holds nothing to lose.
    if (cmf >= 0) damage_ = ddEndsEarly;
    if (cmf < 0 || flg < 0 || (cmf & 0x0f) != 8) return;
    if ((cmf * 256 + flg) % 31 == 0 && (flg & 0x20) == 0) {
        endOfData_ = false;
        damage_ = ddNone;
    }
}

void TvqFlateDecode::Fail() {
    End();
    const bool decodedSome = total_ > 0 || write_ > fillStart_;
    damage_ = starved_ || !decodedSome ? ddEndsEarly : ddCorrupt;
}

bool TvqFlateDecode::Fill() {
    if (!buffer_) return false;
    if (kWindowEnd - write_ < (kWindowEnd - kHistory) / 2) Slide();
    const int start = fillStart_ = write_;
    if (total_ >= vqLimits::kMaxDecodedBytes) End();
    while (!(endOfBlock_ && endOfData_) && write_ <= kWindowEnd - kMaxMatch) {
        if (endOfBlock_) {
            if (!StartBlock()) Fail();
        } else if (!compressed_) {
            CopyStored();
        } else if (!DecodeCodes()) {
            Fail();
        }
    }
    total_ += write_ - start;
    if (read_ < write_) return true;
    // The data has ended; a Reset allocates again. Documents keep thousands
    // of decoders alive, so nothing of their size stays behind.
    Release();
    return false;
}

void TvqFlateDecode::Release() {
    buffer_.reset();
    read_ = write_ = kHistory;
    End();
    dynamicLiterals_.Release();
    dynamicDistances_.Release();
    codeLengths_.Release();
}

void TvqFlateDecode::Slide() {
    const int shift = write_ - kHistory;
    std::memmove(window(), window() + shift, kHistory);
    read_ = write_ = kHistory;
    validStart_ = std::max(0, validStart_ - shift);
}

void TvqFlateDecode::TopUpInput() {
    if (sourceEnded_) return;
    const size_t left = static_cast<size_t>(inEnd_ - in_);
    uint8_t* const buffer = input();
    std::memmove(buffer, in_, left);
    const int want = kInputSize - static_cast<int>(left);
    const int got = std::max(0, source_.ReadBytes(buffer + left, want));
    in_ = buffer;
    inEnd_ = buffer + left + got;
    if (got < want) {
        sourceEnded_ = true;
        std::memset(buffer + left + got, 0, kInputPadding);
    }
}

bool TvqFlateDecode::Need(int n) {
    while (count_ < n) {
        if (in_ >= inEnd_) {
            TopUpInput();
            if (in_ >= inEnd_) return false;
        }
        bits_ |= uint64_t{*in_++} << count_;
        count_ += 8;
    }
    return true;
}

int TvqFlateDecode::ReadBits(int n) {
    if (!Need(n)) {
        starved_ = true;
        return -1;
    }
    const int v = static_cast<int>(bits_ & ((uint64_t{1} << n) - 1));
    bits_ >>= n;
    count_ -= n;
    return v;
}

int TvqFlateDecode::ReadCode(const TvqFlateHuffManTab& table) {
    // At the end of the input the code is looked up from the bits that
    // remain, zeros after them; it is decoded when it fits in them.
    const bool whole = Need(table.MaxLength());
    const uint32_t e = table.Lookup(whole ? bits_ : bits_ & ((uint64_t{1} << count_) - 1));
    if (!whole && (Tab::Op(e) == Tab::kOpError || static_cast<int>(Tab::Length(e)) > count_)) {
        starved_ = true;
        return -1;
    }
    if (Tab::Op(e) == Tab::kOpError) return -1;
    bits_ >>= Tab::Length(e);
    count_ -= static_cast<int>(Tab::Length(e));
    return static_cast<int>(Tab::Value(e));
}

bool TvqFlateDecode::StartBlock() {
    const int header = ReadBits(3);
    if (header < 0) return false;
    if (header & 1) endOfData_ = true;
    switch (header >> 1) {
    case 0: {
        // Stored: the rest of the current byte is skipped; whole bytes that
        // the bit buffer already holds are the block's first bytes.
        const int skip = count_ % 8;
        bits_ >>= skip;
        count_ -= skip;
        const int length = ReadBits(16);
        if (length < 0 || ReadBits(16) < 0) return false; // the complement is not checked
        stored_ = length;
        compressed_ = false;
        break;
    }
    case 1:
        literals_ = &FixedLiterals();
        distances_ = &FixedDistances();
        compressed_ = true;
        break;
    case 2:
        if (!ReadDynamicTables()) return false;
        literals_ = &dynamicLiterals_;
        distances_ = &dynamicDistances_;
        compressed_ = true;
        break;
    default:
        return false;
    }
    endOfBlock_ = false;
    return true;
}

bool TvqFlateDecode::ReadDynamicTables() {
    const int hlit = ReadBits(5);
    const int hdist = ReadBits(5);
    const int hclen = ReadBits(4);
    if (hlit < 0 || hdist < 0 || hclen < 0 || hdist + 1 > 30) return false;
    const int literals = hlit + 257;
    const int total = literals + hdist + 1;

    uint8_t lengths[288 + 30] = {};
    for (int i = 0; i < hclen + 4; ++i) {
        const int v = ReadBits(3);
        if (v < 0) return false;
        lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(v);
    }
    codeLengths_.Build(lengths, 19, kCodeLengthPayload.data(), kCodeLengthRootBits);

    int previous = 0;
    for (int n = 0; n < total;) {
        const int symbol = ReadCode(codeLengths_);
        if (symbol < 0) return false;
        if (symbol < 16) {
            lengths[n++] = static_cast<uint8_t>(previous = symbol);
            continue;
        }
        // 16 repeats the previous length 3 to 6 times, 17 and 18 write 3 to
        // 10 and 11 to 138 zeros.
        const int extra = ReadBits(symbol == 16 ? 2 : symbol == 17 ? 3 : 7);
        if (extra < 0) return false;
        const int repeat = (symbol == 18 ? 11 : 3) + extra;
        if (symbol != 16) previous = 0;
        if (n + repeat > total) return false;
        std::fill_n(lengths + n, repeat, static_cast<uint8_t>(previous));
        n += repeat;
    }
    dynamicLiterals_.Build(lengths, literals, kLiteralPayload.data(), kLiteralRootBits);
    dynamicDistances_.Build(lengths + literals, hdist + 1, kDistancePayload.data(),
                            kDistanceRootBits);
    return true;
}

void TvqFlateDecode::CopyStored() {
    uint8_t* const window = this->window();
    while (stored_ > 0 && count_ >= 8 && write_ < kWindowEnd) {
        window[write_++] = static_cast<uint8_t>(bits_);
        bits_ >>= 8;
        count_ -= 8;
        --stored_;
    }
    if (stored_ > 0 && write_ < kWindowEnd) {
        // The bit buffer is empty now, and the input is copied directly, so
        // the buffer must not keep bits of bytes read ahead.
        bits_ = 0;
        do {
            if (in_ >= inEnd_) {
                TopUpInput();
                if (in_ >= inEnd_) {
                    starved_ = true;
                    Fail();
                    return;
                }
            }
            const int n = std::min({stored_, kWindowEnd - write_, static_cast<int>(inEnd_ - in_)});
            std::memcpy(window + write_, in_, static_cast<size_t>(n));
            write_ += n;
            in_ += n;
            stored_ -= n;
        } while (stored_ > 0 && write_ < kWindowEnd);
    }
    if (stored_ == 0) endOfBlock_ = true;
}

bool TvqFlateDecode::DecodeCodes() {
    for (;;) {
        if (inEnd_ - in_ < 8) TopUpInput();
        switch (inEnd_ - in_ >= 8 ? DecodeRun<false>() : DecodeRun<true>()) {
        case Outcome::kInputLow:
            break;
        case Outcome::kWindowFull:
            return true;
        case Outcome::kBlockEnd:
            endOfBlock_ = true;
            return true;
        case Outcome::kError:
            return false;
        }
    }
}

// Decodes codes into the window while at least 8 input bytes are at hand
// (then one refill of the bit buffer covers a whole literal or length and
// distance), or, in the tail of the input, with every read checked against
// the bits that really remain; zeros follow the last input byte there.
template <bool kTail> TvqFlateDecode::Outcome TvqFlateDecode::DecodeRun() {
    uint8_t* const window = this->window();
    uint8_t* out = window + write_;
    uint8_t* const outLimit = window + (kWindowEnd - kMaxMatch);
    const uint8_t* const validBegin = window + validStart_;
    const uint8_t* in = in_;
    const uint8_t* const inEnd = inEnd_;
    uint64_t bits = bits_;
    int count = count_;
    const Tab::View literals = literals_->Table();
    const Tab::View distances = distances_->Table();
    const int literalNeed = literals_->MaxLength();
    const int distanceNeed = distances_->MaxLength();

    auto enough = [&](int n) { return !kTail || count + 8 * (inEnd - in) >= n; };
    auto take = [&](uint32_t n) {
        bits >>= n;
        count -= static_cast<int>(n);
    };
    auto low = [&](uint32_t n) { return static_cast<int>(bits & ((uint64_t{1} << n) - 1)); };

    Outcome outcome;
    for (;;) {
        if (out > outLimit) {
            outcome = Outcome::kWindowFull;
            break;
        }
        if (!kTail && inEnd - in < 8) {
            outcome = Outcome::kInputLow;
            break;
        }
        bits |= Load64(in) << count;
        in += (63 - count) >> 3;
        count |= 56;

        // In the tail the bits past the input are zeros: a code looked up
        // with fewer bits at hand than the longest code is the code only
        // when it fits in the bits there are.
        uint32_t e = literals.Lookup(bits);
        if (!enough(literalNeed) &&
            (Tab::Op(e) == Tab::kOpError || !enough(static_cast<int>(Tab::Length(e))))) {
            starved_ = true;
            outcome = Outcome::kError;
            break;
        }
        uint32_t op = Tab::Op(e);
        if (op == Tab::kOpLiteral) {
            take(Tab::Length(e));
            *out++ = static_cast<uint8_t>(Tab::Value(e));
            continue;
        }
        if ((op & Tab::kOpBase) == 0) {
            if (op == Tab::kOpEnd) {
                take(Tab::Length(e));
                outcome = Outcome::kBlockEnd;
            } else {
                outcome = Outcome::kError;
            }
            break;
        }
        take(Tab::Length(e));
        uint32_t extra = op & 15;
        if (!enough(static_cast<int>(extra))) {
            starved_ = true;
            outcome = Outcome::kError;
            break;
        }
        const int length = static_cast<int>(Tab::Value(e)) + low(extra);
        take(extra);

        e = distances.Lookup(bits);
        op = Tab::Op(e);
        if (!enough(distanceNeed) &&
            (op == Tab::kOpError || !enough(static_cast<int>(Tab::Length(e))))) {
            starved_ = true;
            outcome = Outcome::kError;
            break;
        }
        if (op == Tab::kOpError) {
            outcome = Outcome::kError;
            break;
        }
        take(Tab::Length(e));
        extra = op & 15;
        if (!enough(static_cast<int>(extra))) {
            starved_ = true;
            outcome = Outcome::kError;
            break;
        }
        const int distance = static_cast<int>(Tab::Value(e)) + low(extra);
        take(extra);
        CopyMatch(out, distance, length, validBegin);
        out += length;
    }
    if (kTail && in > inEnd) {
        // Give back the zeros read past the input.
        count -= static_cast<int>(8 * (in - inEnd));
        in = inEnd;
    }
    in_ = in;
    bits_ = bits;
    count_ = count;
    write_ = static_cast<int>(out - window);
    return outcome;
}

// --- stream ---

TvqFlateStream::TvqFlateStream(TvqStreamRef source, int bitsPerComponent, int colors, int columns,
                               int predictor)
    : TvqFilterStream(std::move(source)) {
    SetCoders(
        std::make_unique<TvqFlateDecode>(*Source(), bitsPerComponent, colors, columns, predictor),
        std::make_unique<TvqFlateEncode>(*Source()));
}
