// Opening AES-256 files: the revision-6 password hash is slow on purpose
// (at least 64 rounds of AES and SHA-2 over 64 copies of password and key),
// so an open costs noticeably more than one of an RC4 or AES-128 file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "CorpusFilters.h"
#include "PDDocument.h"
#include "PlatformStream.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

void Open(benchmark::State& state, const fs::path& path, const std::string& password) {
    for (auto _ : state) {
        TvqPDDocument document;
        document.OpenFrom(PlatformFileStream::OpenRead(path), password);
        benchmark::DoNotOptimize(document.PageCount());
    }
}

void Register(const CorpusFile& file, const std::string& who, const std::string& password) {
    benchmark::RegisterBenchmark(("Open/" + file.file + "/" + who).c_str(), Open, file.path,
                                 PasswordBytes(file, password))
        ->Unit(benchmark::kMillisecond);
}

bool Published(const std::string& password) {
    return !password.empty() && password != "?";
}

} // namespace

int main(int argc, char** argv) {
    // Every AES-256 file with its user and its owner password, and an RC4 file
    // to compare with.
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             return file.Has("enc-aes-256") && Published(file.userPassword) &&
                    Published(file.ownerPassword);
         })) {
        Register(file, "user", file.userPassword);
        Register(file, "owner", file.ownerPassword);
    }
    if (const std::optional<CorpusFile> rc4 = FirstCorpusFileWhere(Protected))
        Register(*rc4, "user", rc4->userPassword);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
