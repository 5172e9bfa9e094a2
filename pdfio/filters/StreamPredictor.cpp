#include "StreamPredictor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "Leafwright.h"

namespace {

// The n bits (n at most 32) at bit position pos of bytes, most significant first.
uint64_t GetBits(const uint8_t* bytes, int64_t pos, int n) {
    const int64_t first = pos >> 3;
    const int64_t last = (pos + n - 1) >> 3;
    uint64_t v = 0;
    for (int64_t b = first; b <= last; ++b)
        v = v << 8 | bytes[b];
    const int64_t tail = (last + 1) * 8 - (pos + n);
    return (v >> tail) & ((uint64_t{1} << n) - 1);
}

// Stores the low n bits of value (n at most 32) at bit position pos.
void SetBits(uint8_t* bytes, int64_t pos, int n, uint64_t value) {
    const int64_t first = pos >> 3;
    const int64_t last = (pos + n - 1) >> 3;
    uint64_t v = 0;
    for (int64_t b = first; b <= last; ++b)
        v = v << 8 | bytes[b];
    const int64_t tail = (last + 1) * 8 - (pos + n);
    const uint64_t mask = ((uint64_t{1} << n) - 1) << tail;
    v = (v & ~mask) | ((value << tail) & mask);
    for (int64_t b = last; b >= first; --b, v >>= 8)
        bytes[b] = static_cast<uint8_t>(v);
}

int Paeth(int left, int up, int upLeft) {
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc) return left;
    return pc < pb ? upLeft : up;
}

std::unique_ptr<uint8_t[]> ZeroRow(int size) {
    try {
        return std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        throw ExOutOfMemory("Out of Memory");
    }
}

} // namespace

std::unique_ptr<TvqStreamPredictor> TvqStreamPredictor::Create(TvqDecodeBase& source, int predictor,
                                                               int columns, int colors,
                                                               int bitsPerComponent) {
    if (columns <= 0 || colors <= 0 || bitsPerComponent <= 0) return nullptr;
    if (colors >= INT_MAX / bitsPerComponent) return nullptr;
    if (columns >= INT_MAX / colors / bitsPerComponent) return nullptr;
    const int64_t rowBits = int64_t{columns} * colors * bitsPerComponent;
    if (rowBits + 7 > INT_MAX) return nullptr;
    const int64_t pixelBytes = (int64_t{colors} * bitsPerComponent + 7) / 8;
    const int64_t rowBytes = pixelBytes + (rowBits + 7) / 8;
    if (rowBytes > vqLimits::kMaxPredictorRowBytes) return nullptr;
    return std::unique_ptr<TvqStreamPredictor>(
        new TvqStreamPredictor(source, predictor, columns, colors, bitsPerComponent,
                               static_cast<int>(pixelBytes), static_cast<int>(rowBytes)));
}

TvqStreamPredictor::TvqStreamPredictor(TvqDecodeBase& source, int predictor, int columns,
                                       int colors, int bitsPerComponent, int pixelBytes,
                                       int rowBytes)
    : source_(source), predictor_(predictor), columns_(columns), colors_(colors),
      bits_(bitsPerComponent), pixelBytes_(pixelBytes), rowBytes_(rowBytes),
      row_(ZeroRow(rowBytes)), above_(ZeroRow(rowBytes)), index_(rowBytes) {}

void TvqStreamPredictor::Restart() {
    std::memset(row_.get(), 0, static_cast<size_t>(rowBytes_));
    std::memset(above_.get(), 0, static_cast<size_t>(rowBytes_));
    index_ = rowBytes_;
}

int TvqStreamPredictor::ReadBytes(uint8_t* buffer, int count) {
    int n = 0;
    while (n < count && (index_ < rowBytes_ || NextRow())) {
        const int chunk = std::min(count - n, rowBytes_ - index_);
        std::memcpy(buffer + n, row_.get() + index_, static_cast<size_t>(chunk));
        index_ += chunk;
        n += chunk;
    }
    return n;
}

bool TvqStreamPredictor::NextRow() {
    int method = predictor_;
    if (predictor_ >= 10) {
        const int tag = source_.ReadRawByte();
        if (tag < 0) return false;
        method = tag + 10;
    }
    // The new row is built in the buffer of the row before the one above,
    // so that a failed row leaves the delivered one untouched.
    if (!FillRow(method)) return false;
    std::swap(row_, above_);
    if (predictor_ == 2) UndoTiff();
    index_ = pixelBytes_;
    return true;
}

bool TvqStreamPredictor::FillRow(int method) {
    uint8_t* row = above_.get();
    const uint8_t* up = row_.get();
    const int pb = pixelBytes_;
    int end = pb;
    for (int c; end < rowBytes_ && (c = source_.ReadRawByte()) >= 0; ++end)
        row[end] = static_cast<uint8_t>(c);
    if (end == pb) return false;
    // The first pb bytes of both rows are 0: the left and upper-left
    // neighbours of the first pixel.
    switch (method) {
    case 11: // Sub
        for (int i = pb; i < end; ++i)
            row[i] = static_cast<uint8_t>(row[i] + row[i - pb]);
        break;
    case 12: // Up
        for (int i = pb; i < end; ++i)
            row[i] = static_cast<uint8_t>(row[i] + up[i]);
        break;
    case 13: // Average
        for (int i = pb; i < end; ++i)
            row[i] = static_cast<uint8_t>(row[i] + ((row[i - pb] + up[i]) >> 1));
        break;
    case 14: // Paeth
        for (int i = pb; i < end; ++i)
            row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - pb], up[i], up[i - pb]));
        break;
    default: // the bytes as they come
        break;
    }
    std::memcpy(row + end, up + end, static_cast<size_t>(rowBytes_ - end));
    return true;
}

void TvqStreamPredictor::UndoTiff() {
    if (bits_ != 8) {
        UndoTiffSamples();
        return;
    }
    uint8_t* row = row_.get();
    for (int i = pixelBytes_; i < rowBytes_; ++i)
        row[i] = static_cast<uint8_t>(row[i] + row[i - colors_]);
}

// Each sample becomes (sample + the same component of the pixel before)
// modulo 2^bits; samples of any width are added 32 bits at a time from their
// least significant end. Pad bits after the last sample stay as they came.
void TvqStreamPredictor::UndoTiffSamples() {
    uint8_t* row = row_.get();
    const int64_t width = bits_;
    const int64_t stride = int64_t{colors_} * width;
    const int64_t samples = int64_t{columns_} * colors_;
    const int64_t start = int64_t{pixelBytes_} * 8;
    for (int64_t s = colors_; s < samples; ++s) {
        const int64_t pos = start + s * width;
        uint64_t carry = 0;
        for (int64_t done = 0; done < width;) {
            const int n = static_cast<int>(std::min<int64_t>(32, width - done));
            const int64_t at = pos + width - done - n;
            const uint64_t sum = GetBits(row, at, n) + GetBits(row, at - stride, n) + carry;
            SetBits(row, at, n, sum);
            carry = sum >> n;
            done += n;
        }
    }
}
