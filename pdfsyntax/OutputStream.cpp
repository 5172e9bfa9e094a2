/*
 * Passes a save's many small writes to the platform stream in the order they came. WriteByte and
 * WriteBytes end in WriteString, which chooses between buffering and writing through. Platform,
 * Size and Seek flush first, because they look at or move the stream below the buffer.
 */
#include "OutputStream.h"

#include "Leafwright.h"

TvqOutputStream::TvqOutputStream(PlatformStreamPtr platform)
    : platform_(std::move(platform)), platformPosition_(platform_ ? platform_->Position() : 0) {
    if (!platform_) throw ExInvalidStream();
    buffer_.reserve(kBufferSize);
}

TvqOutputStream::~TvqOutputStream() {
    try {
        Flush();
    } catch (const ELeafwright&) {
    }
}

void TvqOutputStream::WriteThrough(std::string_view bytes) {
    // Someone may have moved the platform stream (reading back what was
    // written), so every write says where it goes.
    platform_->Seek(platformPosition_, SeekOrigin::soBeginning);
    const auto size = static_cast<int64_t>(bytes.size());
    const int64_t written = platform_->Write(bytes.data(), size);
    platformPosition_ += written;
    if (written != size) throw ExInvalidStream("Could not write to the output stream");
}

void TvqOutputStream::Flush() {
    if (buffer_.empty()) return;
    WriteThrough(buffer_);
    buffer_.clear();
}

int TvqOutputStream::WriteString(std::string_view bytes) {
    // Older bytes go out first, which keeps the order. With 262,000 bytes held, 200 more would
    // pass the limit of 262,144, so the buffer is emptied and then holds only the 200.
    if (buffer_.size() + bytes.size() > kBufferSize) {
        Flush();
        if (bytes.size() >= kBufferSize) {
            WriteThrough(bytes);
            return static_cast<int>(bytes.size());
        }
    }
    buffer_.append(bytes);
    return static_cast<int>(bytes.size());
}

int TvqOutputStream::WriteBytes(const uint8_t* buffer, int count) {
    if (count <= 0) return 0;
    return WriteString({reinterpret_cast<const char*>(buffer), static_cast<size_t>(count)});
}

int TvqOutputStream::WriteByte(uint8_t byte) {
    return WriteBytes(&byte, 1);
}

PlatformStream* TvqOutputStream::Platform() {
    Flush();
    return platform_.get();
}

int64_t TvqOutputStream::Size() {
    Flush();
    return platform_->Size();
}

void TvqOutputStream::Seek(int64_t offset, SeekOrigin origin) {
    Flush();
    // After the flush platformPosition_ is the logical position, while the platform's own cursor
    // may be elsewhere, so a relative move is made absolute.
    if (origin == SeekOrigin::soCurrent) {
        offset += platformPosition_;
        origin = SeekOrigin::soBeginning;
    }
    platformPosition_ = platform_->Seek(offset, origin);
}
