// Every corpus stream whose filters are all among ASCIIHex, ASCII85, LZW and
// RunLength decodes to the bytes qpdf decodes from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "ASCII85Decode.h"
#include "ASCIIHexDecode.h"
#include "CorpusFilters.h"
#include "FilterTestSupport.h"
#include "LZWDecode.h"
#include "PeerTools.h"
#include "RunLengthDecode.h"

namespace {

enum class Filter { hex, a85, lzw, rl };

// Both the full and the abbreviated PDF names are listed. A filter missing here excludes every
// stream that uses it.
const std::map<std::string, Filter> kFilterNames = {
    {"ASCIIHexDecode", Filter::hex}, {"AHx", Filter::hex},
    {"ASCII85Decode", Filter::a85},  {"A85", Filter::a85},
    {"LZWDecode", Filter::lzw},      {"LZW", Filter::lzw},
    {"RunLengthDecode", Filter::rl}, {"RL", Filter::rl},
};

// The filters stand in the order the file names them, and the whole object text is kept because
// Chain reads the LZW parameters from it.
struct CorpusStream {
    std::string id; // "number,generation" as qpdf's --show-object takes it
    std::vector<Filter> filters;
    std::string dictionary; // qpdf's JSON text of the object
};

// The integer after "/key": in qpdf's JSON text, or fallback.
int IntegerParameter(const std::string& dictionary, const std::string& key, int fallback) {
    // The label includes the opening quote and slash, so a key that merely ends in the same word
    // does not match.
    const std::string label = "\"/" + key + "\": ";
    const size_t at = dictionary.find(label);
    if (at == std::string::npos) return fallback;
    const char* text = dictionary.c_str() + at + label.size();
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // If no number starts the value, as with a JSON string, strtol leaves end at text and the
    // fallback applies.
    return end != text ? static_cast<int>(value) : fallback;
}

// The streams of a file whose filter chains we can decode alone, read from
// qpdf's JSON listing of the objects: one "obj:N G R" key per object, a
// "stream" member for streams, and "/Filter" as one name or an array of names.
std::vector<CorpusStream> DecodableStreams(const CorpusFile& file) {
    int code = 0;
    const std::string json = QpdfObjectsJson(file.path, {}, &code);
    // qpdf exits with 3 when it succeeded with warnings, so its output is still usable.
    EXPECT_TRUE(code == 0 || code == 3) << "qpdf --json failed on " << file.file;
    std::vector<CorpusStream> streams;
    const std::string objectKey = "\"obj:";
    const std::string filterKey = "\"/Filter\": ";
    for (size_t from = json.find(objectKey); from != std::string::npos;) {
        const size_t to = json.find(objectKey, from + 1);
        const std::string body = json.substr(from, to == std::string::npos ? to : to - from);
        // Advanced before the checks, so that the continue below moves on to the next object and
        // the loop ends after the last one.
        from = to;
        int number = 0, generation = 0;
        const size_t filter = body.find(filterKey);
        if (body.find("\"stream\": {") == std::string::npos || filter == std::string::npos ||
            std::sscanf(body.c_str(), "\"obj:%d %d R\"", &number, &generation) != 2)
            continue;
        // The key "obj:12 0 R" gives the id "12,0".
        CorpusStream stream{std::to_string(number) + "," + std::to_string(generation), {}, body};
        // One name, or every name up to the end of the array.
        const size_t valueAt = filter + filterKey.size();
        const size_t valueEnd =
            body[valueAt] == '[' ? body.find(']', valueAt) : body.find('"', valueAt + 1);
        const std::string value = body.substr(valueAt, valueEnd - valueAt + 1);
        bool ours = true;
        // at stands on a name's opening quote, and the next search starts after its closing quote.
        // In ["/A85", "/LZW"] at is 1 and nameEnd 6, so three characters from 3 give A85; the
        // search from 7 then finds 9.
        for (size_t at = value.find("\"/"); at != std::string::npos;
             at = value.find("\"/", value.find('"', at + 1) + 1)) {
            const size_t nameEnd = value.find('"', at + 1);
            const auto found = kFilterNames.find(value.substr(at + 2, nameEnd - at - 2));
            // One unknown filter rules out the whole stream, since the chain could not be decoded
            // to the end.
            if (found == kFilterNames.end())
                ours = false;
            else
                stream.filters.push_back(found->second);
        }
        // An empty filter array is skipped too, as it leaves nothing to decode.
        if (ours && !stream.filters.empty()) streams.push_back(stream);
    }
    return streams;
}

// Wraps the data in the listed order, which is the order of decoding: the first filter sits next
// to the raw bytes and the last one is what the caller reads. For A85 then LZW, the LZW stream
// pulls its codes out of the ASCII85 stream.
TvqStreamRef Chain(TvqStreamRef data, const CorpusStream& stream) {
    for (const Filter f : stream.filters) {
        switch (f) {
        case Filter::hex:
            data = MakeStream<TvqASCIIHexStream>(std::move(data));
            break;
        case Filter::a85:
            data = MakeStream<TvqASCII85Stream>(std::move(data));
            break;
        case Filter::rl:
            data = MakeStream<TvqRunLengthStream>(std::move(data));
            break;
        // The only filter here that takes parameters; the fallbacks are the PDF defaults, where
        // Predictor 1 means no prediction.
        case Filter::lzw:
            data = MakeStream<TvqLZWStream>(
                std::move(data), IntegerParameter(stream.dictionary, "BitsPerComponent", 8),
                IntegerParameter(stream.dictionary, "Colors", 1),
                IntegerParameter(stream.dictionary, "Columns", 1),
                IntegerParameter(stream.dictionary, "Predictor", 1),
                IntegerParameter(stream.dictionary, "EarlyChange", 1));
            break;
        }
    }
    return data;
}

} // namespace

TEST(CorpusFilters, DecodeLikeQpdf) {
    std::map<Filter, int> checked;
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             return file.Has("filter-asciihex") || file.Has("filter-ascii85") ||
                    file.Has("filter-lzw") || file.Has("filter-runlength");
         })) {
        for (const auto& stream : DecodableStreams(file)) {
            int rawCode = 0, decodedCode = 0;
            const std::string raw =
                QpdfShowObject(file.path, stream.id, QpdfShow::RawStreamData, {}, &rawCode);
            const std::string expected =
                QpdfShowObject(file.path, stream.id, QpdfShow::DecodedStreamData, {}, &decodedCode);
            // Without both outputs there is nothing to compare, so this ends the test, while a
            // mismatch below lets the remaining streams run.
            ASSERT_TRUE((rawCode == 0 || rawCode == 3) && (decodedCode == 0 || decodedCode == 3))
                << "qpdf cannot show object " << stream.id << " of " << file.file;
            TvqStreamRef decoded = Chain(MemoryStreamOf(raw), stream);
            // Comparing inside EXPECT_TRUE keeps binary data out of the failure message. Decoded
            // also checks that single-byte and bulk reads agree.
            EXPECT_TRUE(Decoded(*decoded) == expected)
                << "object " << stream.id << " of " << file.file;
            for (const Filter f : stream.filters)
                ++checked[f];
        }
    }
    // Guards against passing without having tested anything: a filter that no stream used reads as
    // 0 from the map and fails.
    for (const Filter f : {Filter::hex, Filter::a85, Filter::lzw, Filter::rl})
        EXPECT_GT(checked[f], 0) << "the corpus no longer has streams of filter " << int(f);
}
