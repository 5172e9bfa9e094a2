// Page import: every page of a generated source copied into an empty document,
// which is then written. "shared" pages all use one font and one form (copied
// once); "own" pages each have a font and form of their own (copied once per
// page). The counters give the objects made and the bytes written.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FixturePdf.h"
#include "PDDocument.h"

namespace {

constexpr int kPages = 500;
// The size of each font program: large enough that copying it twice shows.
constexpr size_t kFontBytes = 32 * 1024;

std::string Stream(const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// Pages 3 .. kPages+2 under the tree at 2; each page's content follows; the
// font, its descriptor and program, and a form (once, or once per page)
// come last.
std::string Source(bool shared) {
    const int pairs = shared ? 1 : kPages;
    const int firstContent = 3 + kPages;
    const int firstPair = firstContent + kPages;
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int i = 0; i < kPages; ++i)
        kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) +
                      " /MediaBox [0 0 842 595] >>");
    for (int i = 0; i < kPages; ++i) {
        const int pair = firstPair + 4 * (shared ? 0 : i);
        objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " +
                          std::to_string(firstContent + i) + " 0 R /Resources << /Font << /F1 " +
                          std::to_string(pair) + " 0 R >> /XObject << /X1 " +
                          std::to_string(pair + 3) + " 0 R >> >> >>");
    }
    for (int i = 0; i < kPages; ++i)
        objects.push_back(Stream("", "q /X1 Do Q BT /F1 12 Tf 72 72 Td (Sheet " +
                                         std::to_string(i + 1) + ") Tj ET"));
    const std::string program(kFontBytes, 'F');
    for (int i = 0; i < pairs; ++i) {
        const int number = firstPair + 4 * i;
        objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Frame /FontDescriptor " +
                          std::to_string(number + 1) + " 0 R >>");
        objects.push_back("<< /Type /FontDescriptor /FontName /Frame /FontFile " +
                          std::to_string(number + 2) + " 0 R >>");
        objects.push_back(Stream("/Length1 " + std::to_string(program.size()), program));
        objects.push_back(
            Stream("/Type /XObject /Subtype /Form /BBox [0 0 842 595] /Resources << /Font << "
                   "/F1 " +
                       std::to_string(number) + " 0 R >> >>",
                   "0 0 842 595 re S"));
    }
    return BuildPdf(objects);
}

void ImportAll(benchmark::State& state, bool shared) {
    const std::string bytes = Source(shared);
    constexpr TvqPDSaveFlags kFullRewrite{0, 1, 0, 0, 0, 0, 0, 0};
    int64_t written = 0;
    int64_t objects = 0;
    for (auto _ : state) {
        TvqPDDocument source;
        source.OpenFrom(std::make_shared<PlatformMemoryStream>(bytes));
        TvqPDDocument target;
        target.OpenFrom(std::make_shared<PlatformMemoryStream>(BuildPdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"})));
        const int32_t before = target.LastObjectNumber();
        target.InsertPagesFrom(0, source, 1, kPages, 2);
        objects = target.LastObjectNumber() - before;
        auto output = std::make_shared<PlatformMemoryStream>();
        target.WriteTo(output, kFullRewrite);
        written = output->Size();
    }
    state.SetItemsProcessed(int64_t{kPages} * state.iterations());
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["written"] = static_cast<double>(written);
}

void BM_ImportSharedObjects(benchmark::State& state) {
    ImportAll(state, true);
}
void BM_ImportOwnObjects(benchmark::State& state) {
    ImportAll(state, false);
}

} // namespace

BENCHMARK(BM_ImportSharedObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOwnObjects)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
