/*
 * Compresses platform streams, strings and decoded source streams to zlib data through one helper,
 * Deflater. Each call borrows a DeflateState from its thread's pool, feeds it the input in 64 KiB
 * pieces or as one string, and gets the output back through a sink that writes or appends it. The
 * feed with last set has to come once, after all other input, because it completes the data and
 * writes the trailer. The Deflater's destructor resets the state and hands it back, also after an
 * exception or an early return.
 */
#include "FlateEncode.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Leafwright.h"

namespace {

// A zlib deflate state with the fixed settings of the writer.
struct DeflateState {
    DeflateState() {
        // z starts zeroed, so zlib uses its own allocator. If this throws, the destructor does not
        // run, and deflateEnd never sees a state that was not set up.
        if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw ExCompression(std::string("Compression error ") + (z.msg ? z.msg : "init"));
    }
    ~DeflateState() { deflateEnd(&z); }
    DeflateState(const DeflateState&) = delete;
    DeflateState& operator=(const DeflateState&) = delete;

    // zlib's internal state points back to this struct, so it must keep its address: the pool
    // moves only the pointer to a DeflateState.
    z_stream z{};
    std::unique_ptr<Bytef[]> out = std::make_unique<Bytef[]>(65536);
};

// Deflates with a state taken from a per-thread pool and reset after use:
// setting a state up allocates and clears about 300 KiB, which dominated
// writing documents of thousands of small streams.
class Deflater {
public:
    Deflater() {
        auto& pool = Pool();
        if (pool.empty()) {
            state_ = std::make_unique<DeflateState>();
        } else {
            state_ = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~Deflater() {
        // The reset drops whatever a half-finished run left behind, so the next user starts a new
        // stream. If it fails, state_ still owns the state and frees it.
        if (deflateReset(&state_->z) == Z_OK) Pool().push_back(std::move(state_));
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Feeds size bytes; last finishes the data. The sink receives the output
    // in pieces of at most 64 KiB.
    template <class Sink> void Feed(const uint8_t* data, size_t size, bool last, Sink&& sink) {
        z_stream& z = state_->z;
        Bytef* const out = state_->out.get();
        for (;;) {
            // avail_in is an unsigned int, so bigger input is split: 2.5 GiB goes in as 1, 1 and
            // 0.5 GiB, and only the third piece may carry Z_FINISH. With size 0 the loop still
            // runs once, which lets an empty last feed finish the data.
            const size_t piece = std::min<size_t>(size, 1u << 30);
            z.next_in = const_cast<Bytef*>(data);
            z.avail_in = static_cast<uInt>(piece);
            data += piece;
            size -= piece;
            const int flush = last && size == 0 ? Z_FINISH : Z_NO_FLUSH;
            int rc;
            do {
                z.next_out = out;
                z.avail_out = kOutSize;
                rc = deflate(&z, flush);
                // Z_BUF_ERROR is no failure here. When the output has just filled the buffer
                // exactly and nothing is pending, the next call without Z_FINISH makes no
                // progress, leaves avail_out at 65536 and so ends the loop; the sink then gets 0
                // bytes.
                if (rc == Z_STREAM_ERROR)
                    throw ExCompression(std::string("Compression error ") +
                                        (z.msg ? z.msg : zError(rc)));
                sink(out, kOutSize - z.avail_out);
            } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
            if (size == 0) return;
        }
    }

private:
    static constexpr uInt kOutSize = 65536;

    static std::vector<std::unique_ptr<DeflateState>>& Pool() {
        thread_local std::vector<std::unique_ptr<DeflateState>> pool;
        return pool;
    }

    std::unique_ptr<DeflateState> state_;
};

} // namespace

int TvqFlateEncode::EncodeAll(TvqStream& target, int) {
    PlatformStream* const from = source_.Platform();
    PlatformStream* const to = target.Platform();
    if (!from || !to) throw ExInvalidStream();
    from->Seek(0, SeekOrigin::soBeginning);
    Deflater deflater;
    auto write = [to](const uint8_t* data, size_t size) {
        to->Write(data, static_cast<int64_t>(size));
    };
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[65536]);
    for (;;) {
        const int64_t n = from->Read(chunk.get(), 65536);
        // A read of fewer than 65536 bytes counts as the end. A source of 131072 bytes therefore
        // takes two full feeds and a third of 0 bytes that only finishes the data.
        deflater.Feed(chunk.get(), static_cast<size_t>(std::max<int64_t>(n, 0)), n < 65536, write);
        if (n < 65536) break;
    }
    return static_cast<int>(to->Size());
}

int TvqFlateEncode::EncodeString(std::string_view bytes) {
    std::string compressed;
    Deflater deflater;
    deflater.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true,
                  [&compressed](const uint8_t* data, size_t size) {
                      compressed.append(reinterpret_cast<const char*>(data), size);
                  });
    return source_.WriteString(compressed);
}

std::optional<std::string> TvqFlateEncode::Compress(TvqStream& source, int64_t limit) {
    constexpr int kPiece = 65536;
    std::string compressed;
    Deflater deflater;
    auto append = [&compressed](const uint8_t* data, size_t size) {
        compressed.append(reinterpret_cast<const char*>(data), size);
    };
    std::unique_ptr<uint8_t[]> piece(new uint8_t[kPiece]);
    for (int64_t total = 0;;) {
        const int n = std::max(source.ReadBytes(piece.get(), kPiece), 0);
        total += n;
        // Exactly limit bytes still pass. With a limit of 100000, a source of 150000 bytes is
        // given up at the second piece, when total is 131072.
        if (total > limit) return std::nullopt;
        deflater.Feed(piece.get(), static_cast<size_t>(n), n < kPiece, append);
        if (n < kPiece) return compressed;
    }
}
