/*
 * Reads and writes go straight to the platform stream, with no buffer in between. The platform
 * position is therefore the only read position, and streams over the same platform stream share
 * it: creating, rewinding or reading one moves the others. The bound is worked out from that
 * position at each read.
 */
#include <algorithm>

#include "Stream.h"

TvqMemoryStream::TvqMemoryStream(PlatformStreamPtr platform, int64_t start, int64_t length,
                                 bool bounded)
    : platform_(std::move(platform)), memory_(dynamic_cast<PlatformMemoryStream*>(platform_.get())),
      start_(start), length_(length), bounded_(bounded) {
    platform_->Seek(start_, SeekOrigin::soBeginning);
}

TvqMemoryStream::~TvqMemoryStream() {
    Park();
}

int64_t TvqMemoryStream::Remaining() const {
    if (!bounded_) return INT64_MAX;
    // With start 100 and length 20, position 115 leaves 5 bytes; position 130 gives 0 rather than
    // -10, so reads past the window report the end.
    return std::max<int64_t>(0, start_ + length_ - platform_->Position());
}

int TvqMemoryStream::PeekByte() {
    if (Remaining() == 0) return -1;
    if (memory_) return memory_->PeekOne();
    uint8_t b;
    if (platform_->Read(&b, 1) != 1) return -1;
    // Steps back over the byte just read, so that the next ReadByte returns it again.
    platform_->Seek(-1, SeekOrigin::soCurrent);
    return b;
}

int TvqMemoryStream::ReadByte() {
    if (Remaining() == 0) return -1;
    if (memory_) return memory_->ReadOne();
    uint8_t b;
    return platform_->Read(&b, 1) == 1 ? b : -1;
}

int TvqMemoryStream::ReadBytes(uint8_t* buffer, int count) {
    const int64_t n = std::min<int64_t>(count, Remaining());
    return n > 0 ? static_cast<int>(platform_->Read(buffer, n)) : 0;
}

int TvqMemoryStream::WriteBytes(const uint8_t* buffer, int count) {
    return static_cast<int>(platform_->Write(buffer, count));
}

int TvqMemoryStream::WriteByte(uint8_t byte) {
    return static_cast<int>(platform_->Write(&byte, 1));
}

void TvqMemoryStream::Rewind() {
    platform_->Seek(start_, SeekOrigin::soBeginning);
    rewound_ = true;
}

void TvqMemoryStream::Park() {
    // The destructor comes through here too, so a stream not rewound since its last Park leaves
    // the shared position alone.
    if (rewound_) platform_->Seek(start_, SeekOrigin::soBeginning);
    rewound_ = false;
}

TvqStreamRef TvqMemoryStream::SubStream(int64_t start, int64_t length, bool bounded) {
    return MakeStream<TvqMemoryStream>(platform_, start, length, bounded);
}

void TvqMemoryStream::ShiftStart(int64_t delta) {
    // length_ stays as it is, so the end of a bounded window moves by delta as well.
    start_ += delta;
    platform_->Seek(start_, SeekOrigin::soBeginning);
}
