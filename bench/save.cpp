// A full rewrite (open, then write every reachable object anew) of the
// largest unencrypted corpus files, plain and with AES encryption; the
// counters give the sizes read and written.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "Leafwright.h"
#include "PDDocument.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFiles = 4;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Files of the manifest without a user password, largest first.
std::vector<fs::path> LargestFiles() {
    const fs::path corpus(VELLUMO_CORPUS_DIR);
    std::ifstream manifest(corpus / "MANIFEST.tsv");
    std::vector<fs::path> files;
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');)
            fields.push_back(field);
        if (fields.size() > 4 && fields[4].empty()) files.push_back(corpus / fields[0]);
    }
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
    constexpr TvqPDSaveFlags kFullRewrite{0, 1, 0, 0, 0, 0, 0, 0};
    int64_t written = 0;
    for (auto _ : state) {
        TvqPDDocument document;
        document.OpenFrom(std::make_shared<PlatformMemoryStream>(bytes));
        if (encrypt) {
            TvqPDPermissions request;
            request.Enabled = true;
            request.Level = elAES_128Bit;
            request.UserPassword = "user";
            document.ApplySecuritySettings(request, {});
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
        std::string bytes = ReadFile(path);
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
