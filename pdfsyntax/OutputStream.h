// The stream a save writes through: write-only, over a platform stream, with
// small writes gathered in a buffer so that the platform sees few large
// writes. Position counts every byte written, buffered or not.
#pragma once

#include <string>

#include "Stream.h"

class TvqOutputStream final : public TvqStream {
public:
    static constexpr size_t kBufferSize = 256 * 1024;

    // Writes at the platform stream's current position.
    explicit TvqOutputStream(PlatformStreamPtr platform);
    // Flushes; a failure here is lost, so writers call Flush themselves.
    ~TvqOutputStream() override;

    // Hands the buffered bytes to the platform stream; a short write raises
    // ExInvalidStream.
    void Flush();

    int WriteBytes(const uint8_t* buffer, int count) override;
    int WriteString(std::string_view bytes) override;
    int WriteByte(uint8_t byte) override;
    int64_t Position() override { return platformPosition_ + static_cast<int64_t>(buffer_.size()); }
    // The platform stream, with everything written so far handed to it.
    PlatformStream* Platform() override;
    int64_t Size() override;
    void Seek(int64_t offset, SeekOrigin origin) override;
    void Rewind() override { Seek(0, SeekOrigin::soBeginning); }

    // Not readable.
    int PeekByte() override { return -1; }
    int ReadByte() override { return -1; }
    TvqBaseStream* InnermostSource() override { return nullptr; }
    TvqBaseStream* RawSource() override { return nullptr; }
    TvqStreamKind StreamKind() override { return skPlain; }

private:
    void WriteThrough(std::string_view bytes);

    PlatformStreamPtr platform_;
    int64_t platformPosition_;
    std::string buffer_;
};
