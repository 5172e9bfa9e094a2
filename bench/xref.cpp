// Opening a file's cross-reference data and fetching every object it lists,
// for the largest files of the corpus.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Leafwright.h"
#include "PDReader.h"
#include "PDXRef.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void OpenAndFetchAll(benchmark::State& state, const fs::path& path) {
    const std::string bytes = ReadFile(path);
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
    for (const char* name :
         {"eng-600-sheets.pdf", "geotopo-linearized.pdf", "many-pages-513.pdf"}) {
        const fs::path path = fs::path(VELLUMO_CORPUS_DIR) / name;
        if (fs::exists(path))
            benchmark::RegisterBenchmark(("OpenAndFetchAll/" + std::string(name)).c_str(),
                                         OpenAndFetchAll, path)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
