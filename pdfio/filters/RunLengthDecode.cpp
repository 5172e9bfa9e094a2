/*
 * Expands length-prefixed runs into a 128-byte buffer that reads are served from, and packs bytes
 * into the same form. The reading methods call ReadRun only when the buffer is used up, and a
 * successful call leaves at least one byte in it. The encoder handles a whole block at once and
 * keeps no state between calls.
 */
#include "RunLengthDecode.h"

#include <algorithm>
#include <cstring>

namespace {

// A source byte; a missing one (the source has ended) counts as 255.
uint8_t RunByte(TvqStream& source) {
    const int b = source.ReadByte();
    return static_cast<uint8_t>(b < 0 ? 255 : b);
}

} // namespace

int TvqRunLengthDecode::PeekByte() {
    return index_ < length_ || ReadRun() ? run_[index_] : -1;
}

int TvqRunLengthDecode::ReadByte() {
    return index_ < length_ || ReadRun() ? run_[index_++] : -1;
}

int TvqRunLengthDecode::ReadBytes(uint8_t* buffer, int count) {
    int n = 0;
    while (n < count && (index_ < length_ || ReadRun())) {
        const int chunk = std::min(count - n, length_ - index_);
        std::memcpy(buffer + n, run_ + index_, static_cast<size_t>(chunk));
        index_ += chunk;
        n += chunk;
    }
    return n;
}

void TvqRunLengthDecode::Reset() {
    source_.Rewind();
    index_ = length_ = 0;
    end_ = false;
}

bool TvqRunLengthDecode::ReadRun() {
    // Emptied before the end check, so that reads after the end keep giving -1.
    index_ = length_ = 0;
    if (end_) return false;
    const int l = source_.ReadByte();
    if (l == 128 || l < 0) {
        end_ = true;
        return false;
    }
    if (l < 128) {
        length_ = l + 1;
        for (int i = 0; i < length_; ++i)
            run_[i] = RunByte(source_);
    } else {
        // Length bytes 129 to 255 give 128 down to 2 copies, which fits run_.
        length_ = 257 - l;
        std::memset(run_, RunByte(source_), static_cast<size_t>(length_));
    }
    return true;
}

std::string TvqRunLengthEncode::Encode(std::string_view bytes) const {
    std::string out;
    size_t at = 0;
    while (at < bytes.size()) {
        // A repeat run where at least two equal bytes start here.
        size_t same = 1;
        // The limit of 128 keeps the length byte at 129 or more; a run of 129 would be written as
        // 128, the end marker.
        while (at + same < bytes.size() && same < 128 && bytes[at + same] == bytes[at])
            ++same;
        if (same >= 2) {
            out.push_back(static_cast<char>(257 - same));
            out.push_back(bytes[at]);
            at += same;
            continue;
        }
        // Otherwise a literal run up to the next pair of equal bytes.
        size_t n = 1;
        // The literal stops before a pair so that the next repeat run can take it: "ABBB" becomes
        // 0 A, 254 B, 128.
        while (at + n < bytes.size() && n < 128 &&
               !(at + n + 1 < bytes.size() && bytes[at + n] == bytes[at + n + 1]))
            ++n;
        out.push_back(static_cast<char>(n - 1));
        out.append(bytes.substr(at, n));
        at += n;
    }
    out.push_back(static_cast<char>(128));
    return out;
}

TvqRunLengthStream::TvqRunLengthStream(TvqStreamRef source) : TvqFilterStream(std::move(source)) {
    SetCoders(std::make_unique<TvqRunLengthDecode>(*Source()),
              std::make_unique<TvqRunLengthEncode>(*Source()));
}
