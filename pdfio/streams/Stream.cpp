/*
 * Supplies the default behaviour of streams and coders, and the copy and line helpers built on the
 * virtual reads. ReadString and CopyTo go through ReadBlock, so they get nothing from stream kinds
 * that disable it. CopyAllFrom uses ReadBytes and ReadLine uses single bytes, so neither depends
 * on ReadBlock.
 */
#include "Stream.h"

#include <algorithm>
#include <vector>

#include "Leafwright.h"

namespace {

// Stores what ReadByte yields until count bytes or the end of data.
template <class Reader> int ReadByteLoop(Reader& reader, uint8_t* buffer, int count) {
    int n = 0;
    while (n < count) {
        const int b = reader.ReadByte();
        if (b < 0) break;
        buffer[n++] = static_cast<uint8_t>(b);
    }
    return n;
}

} // namespace

// --- TvqStream ---

int TvqStream::WriteBytes(const uint8_t*, int) {
    throw ExNotSupported();
}

int TvqStream::ReadBytes(uint8_t* buffer, int count) {
    return ReadByteLoop(*this, buffer, count);
}

int TvqStream::WriteString(std::string_view bytes) {
    return WriteBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                      static_cast<int>(bytes.size()));
}

int TvqStream::WriteByte(uint8_t) {
    return 0;
}

int TvqStream::EncodeTo(TvqStream&, int) {
    return 0;
}

PlatformStream* TvqStream::Platform() {
    return nullptr;
}

int TvqStream::ReadString(std::string& s, int count) {
    // A negative count is taken as 0 for the allocation; the second resize cuts the string to what
    // was really read.
    s.assign(static_cast<size_t>(std::max(count, 0)), '\0');
    const int n = ReadBlock(reinterpret_cast<uint8_t*>(s.data()), count);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return n;
}

int TvqStream::CopyTo(TvqStream& target, int count) {
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max(count, 0)));
    const int n = ReadBlock(buffer.data(), count);
    if (n > 0) target.WriteBytes(buffer.data(), n);
    return n;
}

int TvqStream::CopyAllFrom(TvqStream& source, int count) {
    // The collecting buffer starts at the given size (or the size of the
    // source's platform stream) and grows as the source keeps yielding.
    int64_t initial = count;
    if (initial <= 0) {
        PlatformStream* platform = source.Platform();
        // For a filter chain this is the size of the underlying platform stream, not of the
        // decoded data, so it only guides the reservation below.
        initial = platform ? platform->Size() : 0;
    }
    std::vector<uint8_t> collected;
    collected.reserve(static_cast<size_t>(std::clamp<int64_t>(initial, 256, 64 << 20)));
    constexpr int kChunk = 64 * 1024;
    for (;;) {
        const size_t used = collected.size();
        collected.resize(used + kChunk);
        const int n = source.ReadBytes(collected.data() + used, kChunk);
        collected.resize(used + static_cast<size_t>(std::max(n, 0)));
        // A short read means the end of data. A source of 150000 bytes gives 65536, 65536 and
        // 18928, then stops; one of exactly 65536 needs a second read that returns 0.
        if (n < kChunk) break;
    }
    return WriteBytes(collected.data(), static_cast<int>(collected.size()));
}

std::string TvqStream::ReadLine(int maxLength) {
    std::string line;
    // A stream whose PeekByte is always -1 yields an empty line here even if ReadByte would still
    // deliver.
    if (PeekByte() < 0) return line;
    for (int i = 0; i < maxLength; ++i) {
        const int b = ReadByte();
        if (b == '\n' || b < 0) break;
        // The CR is dropped but the LF stays unread: from AB CR LF CD this call returns AB, the
        // next one consumes the LF and returns an empty line, and the third returns CD.
        if (b == '\r' && PeekByte() == '\n') break;
        line.push_back(static_cast<char>(b));
    }
    return line;
}

// --- decoder and encoder bases ---

bool TvqDecodeBase::Configure(const TvqEncryptionSettings*, std::string_view) {
    return false;
}

int TvqDecodeBase::ReadBytes(uint8_t* buffer, int count) {
    return ReadByteLoop(*this, buffer, count);
}

int TvqEncodeBase::EncodeAll(TvqStream&, int) {
    return 0;
}

int TvqEncodeBase::EncodeString(std::string_view) {
    return 0;
}
