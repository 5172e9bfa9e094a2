// Opening a file's cross-reference data and fetching every object it lists,
// for the largest files of the corpus that are neither encrypted nor damaged.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "CorpusFilters.h"
#include "Leafwright.h"
#include "PDReader.h"
#include "PDXRef.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

void OpenAndFetchAll(benchmark::State& state, const fs::path& path) {
    const std::string bytes = ReadFileBytes(path);
    int64_t objects = 0;
    for (auto _ : state) {
        TvqPDReader reader(nullptr);
        reader.LoadFrom(std::make_shared<PlatformMemoryStream>(bytes));
        for (int32_t n = 0; n < reader.XRef()->Table().Count(); ++n)
            if (reader.GetObject(n)) ++objects;
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
    state.counters["objects"] =
        benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    // The three largest files that are neither encrypted nor damaged.
    std::vector<CorpusFile> files =
        CorpusFilesWhere([](const CorpusFile& file) { return !Encrypted(file) && !Damaged(file); });
    std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) {
        return fs::file_size(a.path) > fs::file_size(b.path);
    });
    if (files.size() > 3) files.resize(3);
    for (const CorpusFile& file : files)
        benchmark::RegisterBenchmark(("OpenAndFetchAll/" + file.file).c_str(), OpenAndFetchAll,
                                     file.path)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
