// A full rewrite (open, then write every reachable object anew) of the
// largest unencrypted corpus files, plain and with AES encryption; the
// counters give the sizes read and written.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "CorpusFilters.h"
#include "Leafwright.h"
#include "ModelDocuments.h"
#include "PDDocument.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFiles = 4;

// Files of the manifest without a user password, largest first.
std::vector<fs::path> LargestFiles() {
    std::vector<fs::path> files;
    for (const CorpusFile& file :
         CorpusFilesWhere([](const CorpusFile& file) { return file.userPassword.empty(); }))
        files.push_back(file.path);
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return fs::file_size(a) > fs::file_size(b);
    });
    return files;
}

bool Opens(const std::string& bytes) {
    try {
        TvqPDDocument document;
        document.OpenFrom(std::make_shared<PlatformMemoryStream>(bytes));
        return true;
    } catch (const ELeafwright&) {
        return false;
    }
}

void Rewrite(benchmark::State& state, const std::string& bytes, bool encrypt) {
    int64_t written = 0;
    for (auto _ : state) {
        TvqPDDocument document;
        document.OpenFrom(std::make_shared<PlatformMemoryStream>(bytes));
        if (encrypt) {
            document.ApplySecuritySettings(EncryptionRequest(elAES_128Bit, "user", ""), {});
        }
        auto output = std::make_shared<PlatformMemoryStream>();
        document.WriteTo(output, kFullRewrite);
        written = output->Size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
    state.counters["read"] = static_cast<double>(bytes.size());
    state.counters["written"] = static_cast<double>(written);
}

} // namespace

int main(int argc, char** argv) {
    // Kept alive for the whole run: each benchmark reads its file from memory.
    static std::vector<std::string> contents;
    contents.reserve(kFiles);
    for (const fs::path& path : LargestFiles()) {
        if (contents.size() == kFiles) break;
        std::string bytes = ReadFileBytes(path);
        if (!Opens(bytes)) continue;
        contents.push_back(std::move(bytes));
        const std::string name = path.filename().string();
        for (const bool encrypt : {false, true})
            benchmark::RegisterBenchmark(((encrypt ? "RewriteAes/" : "Rewrite/") + name).c_str(),
                                         Rewrite, std::cref(contents.back()), encrypt)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
