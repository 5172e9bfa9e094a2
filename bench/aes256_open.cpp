// Opening AES-256 files: the revision-6 password hash is slow on purpose
// (at least 64 rounds of AES and SHA-2 over 64 copies of password and key),
// so an open costs noticeably more than one of an RC4 or AES-128 file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "PDDocument.h"
#include "PlatformStream.h"

namespace fs = std::filesystem;

namespace {

void Open(benchmark::State& state, const char* file, const char* password) {
    const fs::path path = fs::path(VELLUMO_CORPUS_DIR) / file;
    for (auto _ : state) {
        TvqPDDocument document;
        document.OpenFrom(PlatformFileStream::OpenRead(path), password);
        benchmark::DoNotOptimize(document.PageCount());
    }
}

} // namespace

BENCHMARK_CAPTURE(Open, r6_user, "qpdf-enc-r6-aes256.pdf", "view")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, r6_owner, "qpdf-enc-r6-aes256.pdf", "master")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, r5_user, "qpdf-enc-r5-aes256.pdf", "user3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, r3_rc4_user, "qpdf-enc-r3-rc4-128.pdf", "view")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
