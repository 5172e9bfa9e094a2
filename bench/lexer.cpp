// Lexer throughput: every token of the largest corpus file, read from a memory
// stream and from a buffered file stream.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "PDLexer.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Times how fast TvqPDLexer splits one file into tokens, with the bytes coming from memory or from
// disk. Both benchmarks prepare their source before the timed loop, let CountTokens read it to the
// end once per iteration, and hand the totals to Report. The file is the one picked here; of
// equally large files the first is kept.
fs::path LargestCorpusFile() {
    fs::path largest;
    std::uintmax_t largestSize = 0;
    for (const CorpusFile& file : CorpusFiles()) {
        if (fs::file_size(file.path) > largestSize) {
            largest = file.path;
            largestSize = fs::file_size(file.path);
        }
    }
    return largest;
}

// Chosen once per process, so the label in Report names the very file that was read.
const fs::path& BenchFile() {
    static const fs::path path = LargestCorpusFile();
    return path;
}

// The token that marks the end of the file is not counted.
int64_t CountTokens(TvqStreamRef stream) {
    TvqPDLexer lexer(std::move(stream));
    int64_t tokens = 0;
    while (!lexer.NextToken()->IsEOF())
        ++tokens;
    return tokens;
}

// size is multiplied by the iterations, while tokens is already the count of a single pass.
void Report(benchmark::State& state, int64_t size, int64_t tokens) {
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["tokens"] = static_cast<double>(tokens);
    state.SetLabel(BenchFile().filename().string());
}

void BM_LexMemoryStream(benchmark::State& state) {
    auto platform = std::make_shared<PlatformMemoryStream>(ReadFileBytes(BenchFile()));
    int64_t tokens = 0;
    for (auto _ : state)
        tokens = CountTokens(MakeStream<TvqMemoryStream>(platform, 0, 0, false));
    Report(state, platform->Size(), tokens);
}

void BM_LexFileStream(benchmark::State& state) {
    // Opened once, so the time covers reading but not opening the file.
    auto platform = PlatformFileStream::OpenRead(BenchFile());
    int64_t tokens = 0;
    for (auto _ : state)
        tokens = CountTokens(MakeStream<TvqFileStream>(platform, 0, 0, false));
    Report(state, platform->Size(), tokens);
}

} // namespace

BENCHMARK(BM_LexMemoryStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LexFileStream)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
