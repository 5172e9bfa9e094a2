// Inflating speed: our inflater against zlib's inflate on every Flate stream
// of the corpus (found by the tests' byte scan; streams zlib cannot inflate
// are left out), and on one large stream of text-like data. Throughput counts decoded
// bytes. Each stream gets a new filter stream (or zlib state), as each stream
// object does when a document is read.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "FlateDecode.h"
#include "PlatformStream.h"
#include "RawStreams.h"
#include "TestSupport.h"

namespace {

// Runs two inflaters and one compressor over the same kind of input, compressed strings held in a
// Corpus. CorpusStreams and LargeStream each build theirs once, on first use, and the benchmarks
// take their data from one or the other. The three-argument ZlibInflate here decodes a string
// piece by piece into one reused buffer, so only the byte count survives. It returns true only
// when zlib reports the end of the stream, so truncated or damaged data fails. That result selects
// the corpus streams, and the same function is what the zlib benchmarks time.
bool ZlibInflate(const std::string& data, std::vector<uint8_t>& buffer, size_t* size) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    size_t total = 0;
    int rc;
    do {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        rc = inflate(&z, Z_NO_FLUSH);
        total += buffer.size() - z.avail_out;
    } while (rc == Z_OK);
    inflateEnd(&z);
    if (size) *size = total;
    return rc == Z_STREAM_END;
}

// decodedBytes is the sum over all of streams after inflating, so one pass through streams
// accounts for exactly that many bytes.
struct Corpus {
    std::vector<std::string> streams;
    int64_t decodedBytes = 0;
};

// The Flate streams of the corpus files listed in the manifest that zlib
// inflates.
const Corpus& CorpusStreams() {
    // Built on the first call and shared afterwards: the scan happens before the timed loop of the
    // first benchmark that asks, and not at all when a filter leaves the corpus benchmarks out.
    static const Corpus corpus = [] {
        Corpus c;
        std::vector<uint8_t> buffer(1 << 20);
        for (const CorpusFile& file : CorpusFiles()) {
            for (RawStream& stream : FlateStreams(ReadFileBytes(file.path))) {
                size_t size;
                // size holds no value until ZlibInflate succeeds, so it may be read only past this
                // check.
                if (!ZlibInflate(stream.data, buffer, &size)) continue;
                c.decodedBytes += static_cast<int64_t>(size);
                c.streams.push_back(std::move(stream.data));
            }
        }
        return c;
    }();
    return corpus;
}

const Corpus& LargeStream() {
    static const Corpus corpus = [] {
        std::string text;
        const char* words[] = {"0 0 1 rg ", "BT /F1 12 Tf ", "(Sheet) Tj ",
                               "72 720 m 300 720 l S\n", "ET\n"};
        // r starts fixed and wraps at 32 bits, so each run gets the same text. The first step
        // makes r 1103527590: (r >> 16) % 5 is 3, which picks the "72 720 m" entry, and (r >> 8) %
        // 1000 is 654, the number put after it. The loop stops once the text reaches 16 MiB.
        for (uint32_t i = 0, r = 1; text.size() < (16 << 20); ++i) {
            r = r * 1103515245 + 12345;
            text += words[(r >> 16) % 5];
            text += std::to_string((r >> 8) % 1000);
            text += ' ';
        }
        // compress2 takes size as the room available and leaves the length used in it, so the
        // string starts at the worst case and is cut down afterwards.
        uLongf size = compressBound(text.size());
        std::string compressed(size, '\0');
        compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                  reinterpret_cast<const Bytef*>(text.data()), text.size(), 6);
        compressed.resize(size);
        Corpus c;
        c.streams.push_back(std::move(compressed));
        c.decodedBytes = static_cast<int64_t>(text.size());
        return c;
    }();
    return corpus;
}

void OurInflate(benchmark::State& state, const Corpus& corpus) {
    std::vector<uint8_t> buffer(1 << 16);
    for (auto _ : state) {
        for (const auto& data : corpus.streams) {
            auto platform = std::make_shared<PlatformMemoryStream>(data);
            auto stream = MakeStream<TvqFlateStream>(
                MakeStream<TvqMemoryStream>(platform, 0, static_cast<int64_t>(data.size()), true));
            stream->Rewind();
            // Each read overwrites the one before; the loop only drains the stream.
            while (stream->ReadBytes(buffer.data(), static_cast<int>(buffer.size())) > 0) {
            }
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * corpus.decodedBytes);
}

// The call inside passes three arguments and so reaches the decoding overload, not this one. The
// buffer is 64 KiB as in OurInflate, so both sides deliver output in pieces of the same size.
void ZlibInflate(benchmark::State& state, const Corpus& corpus) {
    std::vector<uint8_t> buffer(1 << 16);
    for (auto _ : state) {
        for (const auto& data : corpus.streams) {
            // The same copy into a platform stream as our side pays.
            auto platform = std::make_shared<PlatformMemoryStream>(data);
            benchmark::DoNotOptimize(ZlibInflate(platform->Bytes(), buffer, nullptr));
        }
    }
    state.SetBytesProcessed(state.iterations() * corpus.decodedBytes);
}

void BM_CorpusOurs(benchmark::State& state) {
    OurInflate(state, CorpusStreams());
}
void BM_CorpusZlib(benchmark::State& state) {
    ZlibInflate(state, CorpusStreams());
}
void BM_LargeOurs(benchmark::State& state) {
    OurInflate(state, LargeStream());
}
void BM_LargeZlib(benchmark::State& state) {
    ZlibInflate(state, LargeStream());
}

// Byte-at-a-time reading, as the lexer reads a content stream.
void BM_CorpusOursByteReads(benchmark::State& state) {
    const Corpus& corpus = CorpusStreams();
    for (auto _ : state) {
        for (const auto& data : corpus.streams) {
            auto platform = std::make_shared<PlatformMemoryStream>(data);
            auto stream = MakeStream<TvqFlateStream>(
                MakeStream<TvqMemoryStream>(platform, 0, static_cast<int64_t>(data.size()), true));
            stream->Rewind();
            int sum = 0;
            // A zero byte is data; only a negative value ends the loop. The sum gives the bytes a
            // use, so the compiler cannot drop them.
            for (int b; (b = stream->ReadByte()) >= 0;)
                sum += b;
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetBytesProcessed(state.iterations() * corpus.decodedBytes);
}

// Compression as the writer uses it (level 1).
void BM_LargeDeflate(benchmark::State& state) {
    const Corpus& corpus = LargeStream();
    std::vector<uint8_t> buffer(1 << 16);
    std::string text;
    ZlibInflate(corpus.streams[0], buffer, nullptr);
    {
        // LargeStream keeps only the compressed form and the length, so the plain text is
        // recovered here, ahead of the timed loop. The last read may not fill the buffer, hence
        // the append of n bytes.
        auto platform = std::make_shared<PlatformMemoryStream>(corpus.streams[0]);
        auto stream = MakeStream<TvqFlateStream>(
            MakeStream<TvqMemoryStream>(platform, 0, static_cast<int64_t>(platform->Size()), true));
        stream->Rewind();
        for (int n; (n = stream->ReadBytes(buffer.data(), static_cast<int>(buffer.size()))) > 0;)
            text.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n));
    }
    for (auto _ : state) {
        // A new target for each pass, so that no pass writes after the output of an earlier one.
        auto target = std::make_shared<PlatformMemoryStream>();
        auto stream = MakeStream<TvqFlateStream>(MakeStream<TvqMemoryStream>(target, 0, 0, false));
        benchmark::DoNotOptimize(stream->WriteString(text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

} // namespace

BENCHMARK(BM_CorpusOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusOursByteReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeDeflate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
