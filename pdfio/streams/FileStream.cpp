#include <algorithm>
#include <cstring>

#include "Stream.h"

TvqFileStream::TvqFileStream(PlatformStreamPtr platform, int64_t start, int64_t length,
                             bool bounded)
    : platform_(std::move(platform)), start_(start), length_(length), bounded_(bounded) {
    platform_->Seek(start_, SeekOrigin::soBeginning);
    ResetBufferAt(start_);
}

TvqFileStream::~TvqFileStream() {
    Park();
}

void TvqFileStream::ResetBufferAt(int64_t position) {
    bufferBase_ = nextRead_ = anchor_ = position;
    index_ = count_ = 0;
}

bool TvqFileStream::Refill() {
    anchor_ += count_ - index_;
    int64_t end = INT64_MAX;
    if (bounded_) {
        end = start_ + length_;
        if (end <= nextRead_ || end <= bufferBase_ + index_) {
            ReleaseBuffer();
            return false;
        }
    }
    bufferBase_ = nextRead_;
    index_ = 0;
    if (const uint8_t* contents = platform_->Contents()) {
        // The bytes are in memory already: the buffer is a view of them.
        const int64_t available = std::min(end, platform_->Size()) - nextRead_;
        const int64_t n = std::clamp<int64_t>(available, 0, kMaxView);
        data_ = contents + nextRead_;
        nextRead_ += n;
        count_ = static_cast<int>(n);
        return n > 0;
    }
    const int64_t chunk = std::min<int64_t>(chunk_, end - nextRead_);
    // A window over a small object gets a buffer of its size, not of a whole
    // chunk: documents keep thousands of such windows alive.
    if (capacity_ < chunk) {
        buffer_.reset(new uint8_t[chunk]);
        capacity_ = static_cast<int>(chunk);
    }
    data_ = buffer_.get();
    chunk_ = std::min(chunk_ * 2, kMaxChunk);
    // The platform stream is shared with other streams over the same file, so
    // every refill positions it first.
    platform_->Seek(nextRead_, SeekOrigin::soBeginning);
    const int64_t n = platform_->Read(buffer_.get(), chunk);
    nextRead_ += n;
    count_ = static_cast<int>(n);
    return n > 0;
}

int TvqFileStream::ReadBytes(uint8_t* buffer, int count) {
    int n = 0;
    while (n < count) {
        if (index_ >= count_ && !Refill()) break;
        const int take = std::min(count - n, count_ - index_);
        std::memcpy(buffer + n, data_ + index_, static_cast<size_t>(take));
        index_ += take;
        n += take;
    }
    if (bounded_ && index_ >= count_ && nextRead_ >= start_ + length_) ReleaseBuffer();
    return n;
}

void TvqFileStream::ReleaseBuffer() {
    // A window read to its end gives its buffer back: a document keeps the
    // windows of all its streams alive, and their buffers would otherwise add
    // up to the size of the file. Reading it again allocates anew.
    buffer_.reset();
    capacity_ = 0;
    data_ = nullptr;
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

void TvqFileStream::Park() {
    platform_->Seek(start_, SeekOrigin::soBeginning);
}

int TvqFileStream::WriteBytes(const uint8_t* buffer, int count) {
    return static_cast<int>(platform_->Write(buffer, count));
}

int TvqFileStream::WriteByte(uint8_t byte) {
    return static_cast<int>(platform_->Write(&byte, 1));
}

TvqStreamRef TvqFileStream::SubStream(int64_t start, int64_t length, bool bounded) {
    return MakeStream<TvqFileStream>(platform_, start, length, bounded);
}

void TvqFileStream::ShiftStart(int64_t delta) {
    start_ += delta;
    ResetBufferAt(start_);
}
