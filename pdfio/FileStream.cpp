#include <algorithm>
#include <cstring>

#include "Stream.h"

TvqFileStream::TvqFileStream(PlatformStreamPtr platform, int64_t start, int64_t length,
                             bool bounded)
    : platform_(std::move(platform)), start_(start), length_(length), bounded_(bounded) {
    platform_->Seek(start_, SeekOrigin::soBeginning);
    ResetBufferAt(start_);
}

TvqFileStream::~TvqFileStream() { Park(); }

void TvqFileStream::ResetBufferAt(int64_t position) {
    bufferBase_ = nextRead_ = anchor_ = position;
    index_ = count_ = 0;
}

bool TvqFileStream::Refill() {
    anchor_ += count_ - index_;
    int64_t chunk = chunk_;
    if (bounded_) {
        const int64_t end = start_ + length_;
        if (end <= nextRead_ || end <= bufferBase_ + index_) return false;
        chunk = std::min<int64_t>(chunk, end - nextRead_);
    }
    // The platform stream is shared with other streams over the same file, so
    // every refill positions it first.
    if (capacity_ < chunk_) {
        buffer_.reset(new uint8_t[chunk_]);
        capacity_ = chunk_;
    }
    chunk_ = std::min(chunk_ * 2, kMaxChunk);
    platform_->Seek(nextRead_, SeekOrigin::soBeginning);
    const int64_t n = platform_->Read(buffer_.get(), chunk);
    bufferBase_ = nextRead_;
    nextRead_ += n;
    index_ = 0;
    count_ = static_cast<int>(n);
    return n > 0;
}

int TvqFileStream::ReadBytes(uint8_t* buffer, int count) {
    int n = 0;
    while (n < count) {
        if (index_ >= count_ && !Refill()) break;
        const int take = std::min(count - n, count_ - index_);
        std::memcpy(buffer + n, buffer_.get() + index_, static_cast<size_t>(take));
        index_ += take;
        n += take;
    }
    return n;
}

int64_t TvqFileStream::Position() {
    // A stream at start 0 that has buffered nothing (the state of a stream used
    // for writing) reports the platform position, which is the number of bytes
    // written.
    if (anchor_ == 0 && index_ == 0 && count_ == 0) return platform_->Position();
    return bufferBase_ + index_;
}

void TvqFileStream::Seek(int64_t offset, SeekOrigin origin) {
    // Relative seeks count from the position this stream reports, not from
    // where buffering left the platform stream.
    if (origin == SeekOrigin::soCurrent) {
        offset += Position();
        origin = SeekOrigin::soBeginning;
    }
    ResetBufferAt(platform_->Seek(offset, origin));
}

void TvqFileStream::Rewind() {
    platform_->Seek(start_, SeekOrigin::soBeginning);
    ResetBufferAt(start_);
    rewound_ = true;
}

void TvqFileStream::Park() { platform_->Seek(start_, SeekOrigin::soBeginning); }

int TvqFileStream::WriteBytes(const uint8_t* buffer, int count) {
    return static_cast<int>(platform_->Write(buffer, count));
}

int TvqFileStream::WriteByte(uint8_t byte) { return static_cast<int>(platform_->Write(&byte, 1)); }

TvqStreamRef TvqFileStream::SubStream(int64_t start, int64_t length, bool bounded) {
    return MakeStream<TvqFileStream>(platform_, start, length, bounded);
}

void TvqFileStream::ShiftStart(int64_t delta) {
    start_ += delta;
    ResetBufferAt(start_);
}
