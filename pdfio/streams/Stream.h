// Byte streams of the PDF layers.
//
// A stream delivers bytes one at a time with one byte of look-ahead
// (ReadByte/PeekByte, -1 at the end), can hand out sub-streams over the same
// platform stream, and can be wrapped by filter streams that decode on the fly.
// Positions, offsets and lengths are absolute positions in the platform stream,
// for sub-streams too.
//
// Ownership: a TvqStream carries a share count that starts at 1 when it is
// created. Code never calls AddShare/DropShare by hand; it holds streams through
// TvqStreamRef, which adds a share when copied and drops it when destroyed, and
// frees the stream when the count reaches zero. A filter stream holds a
// TvqStreamRef to its source, so freeing the outermost stream of a chain frees
// the whole chain; decoders and encoders are owned by their filter stream
// (std::unique_ptr).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "Object.h"
#include "PlatformStream.h"
#include "ShareRef.h"

struct TvqEncryptionSettings;

enum TvqStreamKind : int {
    skPlain = 0,
    skASCIIHex = 1,
    skASCII85 = 2,
    skLZW = 3,
    skRunLength = 4,
    skCCITTFax = 5,
    skDCT = 6,
    skFlate = 7,
    skJBIG2 = 8,
    skJPX = 9,
    skCrypt = 10,
    skEOF = 11,
};

class TvqStream;
class TvqBaseStream;

using TvqStreamRef = TvqShareRef<TvqStream>;

// Creates a stream and adopts its first share.
template <class T, class... Args> TvqShareRef<T> MakeStream(Args&&... args) {
    return TvqShareRef<T>::Adopt(new T(std::forward<Args>(args)...));
}

class TvqStream : public TvqObject {
public:
    // --- virtual operations ---
    virtual int WriteBytes(const uint8_t* buffer, int count);
    virtual int PeekByte() = 0;
    virtual int ReadByte() = 0;
    virtual int64_t Position() = 0;
    // The base stream at the bottom of a filter chain.
    virtual TvqBaseStream* InnermostSource() = 0;
    virtual TvqBaseStream* RawSource() = 0;
    virtual int64_t Size() = 0;
    virtual void Rewind() = 0;
    virtual void Seek(int64_t offset, SeekOrigin origin) = 0;
    // Reads up to count bytes; stops at the end of data. Returns the count read.
    virtual int ReadBlock(uint8_t* buffer, int count) { return ReadBytes(buffer, count); }
    // Reads exactly what count calls of ReadByte would yield, in bulk where the
    // stream can. Unlike ReadBlock it is never disabled by a stream kind.
    virtual int ReadBytes(uint8_t* buffer, int count);
    virtual int WriteString(std::string_view bytes);
    virtual int WriteByte(uint8_t byte);
    virtual int EncodeTo(TvqStream& target, int count);
    virtual PlatformStream* Platform();
    virtual void Park() {}
    virtual int ReadRawByte() { return -1; }
    virtual TvqStreamKind StreamKind() = 0;

    // --- non-virtual helpers built on the above ---
    // Reads up to count bytes into s (resized to what was read).
    int ReadString(std::string& s, int count);
    // Reads up to count bytes and writes exactly those to target.
    int CopyTo(TvqStream& target, int count);
    // Reads every byte the source yields and writes them here in one write.
    int CopyAllFrom(TvqStream& source, int count = 0);
    // Reads one line: stops at LF (consumed) or before the LF of a CR LF; a
    // lone CR is kept. At most maxLength bytes are read.
    std::string ReadLine(int maxLength);

    int AddShare() { return ++shares_; }
    int DropShare() { return --shares_; }
    int Shares() const { return shares_; }

protected:
    TvqStream() = default;

private:
    int32_t shares_ = 1;
};

// A stream over a platform stream, with an absolute start and an optional bound.
class TvqBaseStream : public TvqStream {
public:
    // A new stream of the same class over the same platform stream. A
    // sub-stream never owns the platform stream.
    virtual TvqStreamRef SubStream(int64_t start, int64_t length, bool bounded) = 0;
    virtual int64_t StartOffset() = 0;
    virtual void ShiftStart(int64_t delta) = 0;
};

// Reads the platform stream directly (used for buffers in memory).
class TvqMemoryStream final : public TvqBaseStream {
public:
    // The platform stream lives as long as some stream holds it (shared_ptr),
    // so there is no separate owning flag.
    TvqMemoryStream(PlatformStreamPtr platform, int64_t start, int64_t length, bool bounded);
    ~TvqMemoryStream() override;

    int WriteBytes(const uint8_t* buffer, int count) override;
    int PeekByte() override;
    int ReadByte() override;
    int ReadBytes(uint8_t* buffer, int count) override;
    int64_t Position() override { return platform_->Position(); }
    TvqBaseStream* InnermostSource() override { return this; }
    TvqBaseStream* RawSource() override { return this; }
    int64_t Size() override { return platform_->Size(); }
    void Rewind() override;
    void Seek(int64_t offset, SeekOrigin origin) override { platform_->Seek(offset, origin); }
    int WriteByte(uint8_t byte) override;
    PlatformStream* Platform() override { return platform_.get(); }
    void Park() override;
    TvqStreamKind StreamKind() override { return skPlain; }
    TvqStreamRef SubStream(int64_t start, int64_t length, bool bounded) override;
    int64_t StartOffset() override { return start_; }
    void ShiftStart(int64_t delta) override;

private:
    int64_t Remaining() const;

    PlatformStreamPtr platform_;
    // The platform stream when it is a buffer in memory, read without a
    // virtual call per byte.
    PlatformMemoryStream* memory_;
    int64_t start_;
    int64_t length_;
    bool bounded_;
    bool rewound_ = false;
};

// Reads the platform stream through a read buffer (used for files). A refill
// never reads past the bound. The first refill reads a small chunk, since most
// sub-streams read one small object; each further refill doubles the chunk up
// to kMaxChunk, so long runs of data are read in large blocks.
class TvqFileStream final : public TvqBaseStream {
public:
    static constexpr int kFirstChunk = 4 * 1024;
    static constexpr int kMaxChunk = 64 * 1024;
    // The most bytes one view of a platform stream's own bytes covers.
    static constexpr int64_t kMaxView = int64_t{1} << 30;

    TvqFileStream(PlatformStreamPtr platform, int64_t start, int64_t length, bool bounded);
    ~TvqFileStream() override;

    int WriteBytes(const uint8_t* buffer, int count) override;
    int PeekByte() override { return index_ < count_ || Refill() ? data_[index_] : -1; }
    int ReadByte() override { return index_ < count_ || Refill() ? data_[index_++] : -1; }
    int ReadBytes(uint8_t* buffer, int count) override;
    int64_t Position() override;
    TvqBaseStream* InnermostSource() override { return this; }
    TvqBaseStream* RawSource() override { return this; }
    int64_t Size() override { return platform_->Size(); }
    void Rewind() override;
    void Seek(int64_t offset, SeekOrigin origin) override;
    int WriteByte(uint8_t byte) override;
    PlatformStream* Platform() override { return platform_.get(); }
    void Park() override;
    TvqStreamKind StreamKind() override { return skPlain; }
    TvqStreamRef SubStream(int64_t start, int64_t length, bool bounded) override;
    int64_t StartOffset() override { return start_; }
    void ShiftStart(int64_t delta) override;

private:
    bool Refill();
    void ResetBufferAt(int64_t position);
    void ReleaseBuffer();

    PlatformStreamPtr platform_;
    int64_t start_;
    int64_t length_;
    bool bounded_;
    // The buffered bytes: the read buffer, or the platform stream's own
    // bytes when it holds them in memory.
    const uint8_t* data_ = nullptr;
    std::unique_ptr<uint8_t[]> buffer_;
    int capacity_ = 0;
    int chunk_ = kFirstChunk;
    int index_ = 0;
    int count_ = 0;
    int64_t anchor_;
    int64_t bufferBase_;
    int64_t nextRead_;
    bool rewound_ = false;
};

// A counting window over another stream (the data of an object stream).
class TvqEmbededStream final : public TvqBaseStream {
public:
    TvqEmbededStream(TvqStreamRef source, bool bounded, int64_t count);

    int WriteBytes(const uint8_t*, int) override { return 0; }
    int PeekByte() override;
    int ReadByte() override;
    int ReadBlock(uint8_t*, int) override { return 0; }
    int64_t Position() override { return source_->Position(); }
    TvqBaseStream* InnermostSource() override { return source_->InnermostSource(); }
    TvqBaseStream* RawSource() override { return source_->RawSource(); }
    int64_t Size() override { return remaining_; }
    void Rewind() override {}
    void Seek(int64_t, SeekOrigin) override {}
    PlatformStream* Platform() override { return source_->Platform(); }
    TvqStreamKind StreamKind() override { return skEOF; }
    TvqStreamRef SubStream(int64_t, int64_t, bool) override { return nullptr; }
    int64_t StartOffset() override { return 0; }
    void ShiftStart(int64_t) override {}

private:
    TvqStreamRef source_;
    int64_t remaining_;
    bool bounded_;
};

// How decoded data ended, as far as its decoder can tell.
enum TvqDataDamage : uint8_t {
    // At the end its format marks, or where the decoder cannot tell.
    ddNone,
    // Before that end, at a place where every reader of the filter stops too:
    // the input ran out, the data failed before anything was decoded, or a
    // code came that every reader ends the data at.
    ddEndsEarly,
    // At a fault after decoded bytes, of which readers keep differing amounts
    // (they decode in blocks, and drop the block the fault is in or not).
    ddCorrupt,
};

// Decoder operations a filter stream delegates its reads to.
class TvqDecodeBase : public TvqObject {
public:
    virtual int PeekByte() { return 0; }
    virtual int ReadByte() { return 0; }
    virtual int ReadRawByte() { return -1; }
    virtual void Reset() {}
    // Prepares a crypt decoder; other decoders answer false (failure).
    virtual bool Configure(const TvqEncryptionSettings* settings, std::string_view password);
    // What count calls of ReadByte would yield; decoders with a window
    // override it to copy many bytes at once.
    virtual int ReadBytes(uint8_t* buffer, int count);
    // How the data read so far ended (see TvqDataDamage).
    virtual TvqDataDamage Damage() const { return ddNone; }
    // Gives back the buffers of a read left before the end of the data, as
    // the end itself does: the data ends there until a Reset.
    virtual void Release() {}
};

// A decoder that reads its input through the source stream's ReadByte.
class TvqDecode : public TvqDecodeBase {
public:
    explicit TvqDecode(TvqStream& source) : source_(source) {}

protected:
    TvqStream& source_;
};

// Encoder operations a filter stream delegates its writes to.
class TvqEncodeBase : public TvqObject {
public:
    // Encodes up to count bytes of the filter stream's source into target
    // (count 0: everything); returns the number of bytes written to target.
    virtual int EncodeAll(TvqStream& target, int count);
    // Encodes the bytes and writes them to the filter stream's source.
    virtual int EncodeString(std::string_view bytes);
};

class TvqEncode : public TvqEncodeBase {
public:
    explicit TvqEncode(TvqStream& source) : source_(source) {}

protected:
    TvqStream& source_;
};

// Wraps a source stream with a decoder and an encoder.
class TvqFilterStream : public TvqStream {
public:
    const TvqStreamRef& Source() const { return source_; }
    TvqDecodeBase* Decoder() const { return decoder_.get(); }

    int WriteBytes(const uint8_t* buffer, int count) override;
    int PeekByte() override { return decoder_->PeekByte(); }
    int ReadByte() override { return decoder_->ReadByte(); }
    int ReadBytes(uint8_t* buffer, int count) override {
        return decoder_->ReadBytes(buffer, count);
    }
    int64_t Position() override { return source_->Position(); }
    TvqBaseStream* InnermostSource() override { return source_->InnermostSource(); }
    TvqBaseStream* RawSource() override { return source_->RawSource(); }
    int64_t Size() override { return 0; }
    void Rewind() override { decoder_->Reset(); }
    void Seek(int64_t, SeekOrigin) override {}
    int WriteString(std::string_view bytes) override;
    int WriteByte(uint8_t) override { return 0; }
    int EncodeTo(TvqStream& target, int count) override;
    PlatformStream* Platform() override { return source_->Platform(); }
    void Park() override { source_->Park(); }
    int ReadRawByte() override { return decoder_->ReadRawByte(); }
    virtual bool Configure(const TvqEncryptionSettings* settings, std::string_view password) {
        return decoder_->Configure(settings, password);
    }

protected:
    explicit TvqFilterStream(TvqStreamRef source) : source_(std::move(source)) {}
    // Concrete filter streams build their decoder and encoder over Source().
    void SetCoders(std::unique_ptr<TvqDecodeBase> decoder, std::unique_ptr<TvqEncodeBase> encoder);

private:
    TvqStreamRef source_;
    std::unique_ptr<TvqDecodeBase> decoder_;
    std::unique_ptr<TvqEncodeBase> encoder_;
};

// Pass-through for data that no decoder handles: reads give the source bytes,
// PeekByte is always -1 and block reads give nothing.
class TvqEOFStream final : public TvqFilterStream {
public:
    explicit TvqEOFStream(TvqStreamRef source);

    int PeekByte() override { return -1; }
    int ReadByte() override { return Source()->ReadByte(); }
    int ReadBlock(uint8_t*, int) override { return 0; }
    int ReadBytes(uint8_t* buffer, int count) override {
        return Source()->ReadBytes(buffer, count);
    }
    void Rewind() override { Source()->Rewind(); }
    int WriteString(std::string_view) override;
    int EncodeTo(TvqStream&, int) override;
    int ReadRawByte() override;
    TvqStreamKind StreamKind() override { return skEOF; }
    bool Configure(const TvqEncryptionSettings*, std::string_view) override;
};
