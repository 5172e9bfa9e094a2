// The filter manager: which stream chain a stream dictionary gets, and which
// parameters reach which filter.
#include <gtest/gtest.h>

#include <optional>

#include "FlateTestSupport.h"
#include "Leafwright.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDDictionary.h"
#include "PDFilterManager.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDReal.h"
#include "PDStream.h"

namespace {

TvqPDObjectPtr Name(const char* text) {
    return std::make_unique<TvqPDName>(text);
}
TvqPDObjectPtr Int(int value) {
    return std::make_unique<TvqPDInteger>(value);
}
TvqPDObjectPtr Null() {
    return std::make_unique<TvqPDNull>();
}

// The comma fold moves the items in one after another, so array positions follow argument order.
// The items are move-only pointers, and each call therefore needs freshly built ones.
template <class... Items> TvqPDObjectPtr Array(Items... items) {
    auto array = std::make_unique<TvqPDArray>(nullptr);
    (array->Add(std::move(items)), ...);
    return array;
}

// Ends the recursion of the template below once no key and value pairs are left.
inline void AddAll(TvqPDDictionary&) {}
// Takes one key and its value off the front and recurses on the rest. A key without a value
// matches neither overload, so an odd argument list fails to compile.
template <class Value, class... Rest>
void AddAll(TvqPDDictionary& dictionary, const char* key, Value value, Rest... rest) {
    dictionary.AddEntry(key, std::move(value));
    AddAll(dictionary, std::move(rest)...);
}
// Builds a dictionary from alternating keys and values. It returns the concrete pointer type
// because BuildStreamObject takes a dictionary; the same result converts to an object pointer when
// it is nested as a value.
template <class... Entries> std::unique_ptr<TvqPDDictionary> Dict(Entries... entries) {
    auto dictionary = std::make_unique<TvqPDDictionary>(nullptr);
    AddAll(*dictionary, std::move(entries)...);
    return dictionary;
}

// Parameters for rows of one tag byte and five data bytes, the layout of kRows. Each call makes a
// new dictionary, since the one it is put into takes ownership.
TvqPDObjectPtr Png5() {
    return Dict("Predictor", Int(12), "Columns", Int(5));
}

// Encodes four bytes at a time as a big-endian number in five base-85 digits. A short last group
// of n bytes is padded with zeros and written as n + 1 digits: the single byte 'A' gives
// 0x41000000, whose first two digits are 20 and 75, so the output is "5l~>". Four zero bytes are
// written out as "!!!!!", without the one-letter short form.
std::string Ascii85(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t v = 0;
        const size_t n = std::min<size_t>(4, bytes.size() - i);
        for (size_t k = 0; k < 4; ++k)
            v = v << 8 | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0);
        char group[5];
        // Division yields the lowest digit first, so the group is filled from its end.
        for (int k = 4; k >= 0; --k, v /= 85)
            group[k] = static_cast<char>('!' + v % 85);
        out.append(group, n + 1);
    }
    return out + "~>";
}

const std::string kText = "BT /F1 12 Tf (filters) Tj ET";
// Two rows of six bytes: tag 0 leaves "abcde" as it is, and tag 2 (Up) adds 1 to each byte of the
// row above, giving "bcdef". The explicit length is needed because the data starts with a zero
// byte, at which a plain C string would end.
const std::string kRows = std::string("\0abcde\2\1\1\1\1\1", 12);
const std::string kPredicted = "abcdebcdef";

struct Case {
    const char* name;
    std::unique_ptr<TvqPDDictionary> dictionary;
    std::string raw;
    std::optional<std::string> expected; // nullopt: no stream object
};

// In the expected values, kPredicted means the parameters reached the filter, and kRows means the
// data was inflated but the tag bytes are still there because no predictor ran.
std::vector<Case> Cases() {
    const std::string flate = ZlibCompress(kText);
    const std::string rows = ZlibCompress(kRows);
    // Needs two Flate filters. Only the output of the second one consists of tagged rows, so the
    // predictor parameters have to reach that one.
    const std::string twice = ZlibCompress(rows);
    std::vector<Case> cases;
    auto add = [&](const char* name, std::unique_ptr<TvqPDDictionary> d, const std::string& raw,
                   std::optional<std::string> expected) {
        cases.push_back({name, std::move(d), raw, std::move(expected)});
    };
    add("no filter", Dict(), kText, kText);
    add("/FlateDecode", Dict("Filter", Name("FlateDecode")), flate, kText);
    add("/Fl", Dict("Filter", Name("Fl")), flate, kText);
    add("/F instead of /Filter", Dict("F", Name("FlateDecode")), flate, kText);
    add("/F behind a null /Filter", Dict("Filter", Null(), "F", Name("Fl")), flate, kText);
    // The first name in the array decodes the raw bytes first, so the test data is built the other
    // way round: compressed, then ASCII85-encoded.
    add("ASCII85 first, then Flate",
        Dict("Filter", Array(Name("ASCII85Decode"), Name("FlateDecode"))), Ascii85(flate), kText);
    add("parameters", Dict("Filter", Name("FlateDecode"), "DecodeParms", Png5()), rows, kPredicted);
    add("/DP instead of /DecodeParms", Dict("Filter", Name("FlateDecode"), "DP", Png5()), rows,
        kPredicted);
    add("a single filter takes no parameter array",
        Dict("Filter", Name("FlateDecode"), "DecodeParms", Array(Png5())), rows, kRows);
    add("filter array with a parameter dictionary ignores it",
        Dict("Filter", Array(Name("FlateDecode")), "DecodeParms", Png5()), rows, kRows);
    add("filter array with a parameter array",
        Dict("Filter", Array(Name("FlateDecode")), "DecodeParms", Array(Png5())), rows, kPredicted);
    // Each entry belongs to the filter at its place; an empty one is no
    // parameters for its own filter only.
    add("a leading empty dictionary leaves the next filter its parameters",
        Dict("Filter", Array(Name("FlateDecode"), Name("FlateDecode")), "DecodeParms",
             Array(Dict(), Png5())),
        twice, kPredicted);
    add("a leading null does not",
        Dict("Filter", Array(Name("FlateDecode"), Name("FlateDecode")), "DecodeParms",
             Array(Null(), Png5())),
        twice, kPredicted);
    // The second filter looks for index 1 in an array of one element. Both filters inflate without
    // parameters, and the tags stay in the result.
    add("parameters past the end of the array are none",
        Dict("Filter", Array(Name("FlateDecode"), Name("FlateDecode")), "DecodeParms",
             Array(Null())),
        twice, kRows);
    add("a real is not an integer",
        Dict("Filter", Name("FlateDecode"), "DecodeParms",
             Dict("Predictor", std::make_unique<TvqPDReal>(12.0), "Columns", Int(5))),
        rows, kRows);
    add("parameters that are no dictionary",
        Dict("Filter", Name("FlateDecode"), "DecodeParms", Int(7)), flate, kText);
    // The remaining cases have no usable filter. Empty parameters are harmless and the raw bytes
    // come through, while non-empty parameters with no filter, or a filter of the wrong type,
    // yield no stream object at all.
    add("empty filter array", Dict("Filter", Array()), kText, kText);
    add("empty parameter array without a filter", Dict("DecodeParms", Array()), kText, kText);
    add("empty dictionary first without a filter", Dict("DecodeParms", Array(Dict())), kText,
        kText);
    add("an empty dictionary without a filter", Dict("DecodeParms", Dict()), kText, kText);
    add("parameters without a filter", Dict("DecodeParms", Png5()), kText, std::nullopt);
    add("a filter that is a number", Dict("Filter", Int(5)), kText, std::nullopt);
    return cases;
}

TEST(FilterManager, BuildsTheChainTheDictionaryAsksFor) {
    for (auto& c : Cases()) {
        // The plain pointers are taken before both owners are moved away, so the checks below can
        // compare identities and not just contents.
        TvqPDDictionary* const dictionary = c.dictionary.get();
        TvqStreamRef raw = BoundedSource(c.raw);
        TvqStream* const rawStream = raw.get();
        auto stream =
            TvqPDFilterManager::BuildStreamObject(std::move(c.dictionary), std::move(raw));
        if (!c.expected) {
            EXPECT_EQ(stream, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(stream, nullptr) << c.name;
        EXPECT_EQ(stream->Dictionary(), dictionary) << c.name;
        EXPECT_EQ(RewindAndRead(*stream->Data()), *c.expected) << c.name;
        // Equal raw and expected bytes mark the cases without a filter. There the data stream must
        // be the very object passed in, with no wrapper around it.
        if (c.raw == *c.expected) {
            EXPECT_EQ(stream->Data(), rawStream) << c.name;
        }
    }
}

TEST(FilterManager, NamesThatAreNotFiltersEndTheChain) {
    const std::string flate = ZlibCompress(kText);
    // Names are compared exactly: this one reads as the raw bytes (EOF stream).
    auto unknown = TvqPDFilterManager::BuildStreamObject(Dict("Filter", Name("flatedecode")),
                                                         BoundedSource(flate));
    EXPECT_EQ(unknown->Data()->StreamKind(), skEOF);
    EXPECT_EQ(unknown->Data()->PeekByte(), -1);

    // An element that is not a name puts an EOF stream on the chain and ends it.
    auto mixed = TvqPDFilterManager::BuildStreamObject(
        Dict("Filter", Array(Name("FlateDecode"), Int(3), Name("FlateDecode"))),
        BoundedSource(flate));
    // The EOF stream is outermost and sits directly on the first Flate stream, which shows that
    // the third array element was never added. The text is compressed once, so a single inflate
    // restores it.
    auto* eof = static_cast<TvqFilterStream*>(mixed->Data());
    EXPECT_EQ(eof->StreamKind(), skEOF);
    EXPECT_EQ(eof->Source()->StreamKind(), skFlate);
    EXPECT_EQ(RewindAndRead(*eof), kText);
}

TEST(FilterManager, LongFilterArraysAreCut) {
    auto filters = std::make_unique<TvqPDArray>(nullptr);
    for (int i = 0; i < 100000; ++i)
        filters->Add(Name("FlateDecode"));
    // Compressed exactly kMaxFilters times, so the text comes back only if the chain holds that
    // many Flate streams, no more and no fewer.
    std::string data = kText;
    for (int i = 0; i < vqLimits::kMaxFilters; ++i)
        data = ZlibCompress(data);
    auto stream = TvqPDFilterManager::BuildStreamObject(Dict("Filter", std::move(filters)),
                                                        BoundedSource(data));
    auto* chain = static_cast<TvqFilterStream*>(stream->Data());
    EXPECT_EQ(chain->StreamKind(), skEOF);
    int depth = 0;
    // Walks from the outermost filter towards the memory source. The cast in the step is valid
    // because it runs only after the kind was found to be skFlate; the source has another kind and
    // stops the walk.
    for (TvqStream* s = chain->Source().get(); s->StreamKind() == skFlate;
         s = static_cast<TvqFilterStream*>(s)->Source().get())
        ++depth;
    EXPECT_EQ(depth, vqLimits::kMaxFilters);
    EXPECT_EQ(RewindAndRead(*chain), kText);
}

// The two missing arguments are told apart by exception type: ExMisuse for the dictionary,
// ExInvalidStream for the data.
TEST(FilterManager, MissingDictionaryOrData) {
    EXPECT_THROW(TvqPDFilterManager::BuildStreamObject(nullptr, BoundedSource("x")), ExMisuse);
    EXPECT_THROW(TvqPDFilterManager::BuildStreamObject(Dict(), nullptr), ExInvalidStream);
}

// Names outside the known set still produce a stream, of kind skEOF, and not an empty reference.
// JPX and JBIG2 belong there: unlike the other filters listed, these two are known by their long
// names only.
TEST(FilterManager, FilterNamesAndShortNames) {
    const struct {
        const char* name;
        TvqStreamKind kind;
    } names[] = {
        {"FlateDecode", skFlate},
        {"Fl", skFlate},
        {"ASCIIHexDecode", skASCIIHex},
        {"AHx", skASCIIHex},
        {"ASCII85Decode", skASCII85},
        {"A85", skASCII85},
        {"LZWDecode", skLZW},
        {"LZW", skLZW},
        {"RunLengthDecode", skRunLength},
        {"RL", skRunLength},
        {"CCITTFaxDecode", skCCITTFax},
        {"CCF", skCCITTFax},
        {"DCTDecode", skDCT},
        {"DCT", skDCT},
        {"JPXDecode", skJPX},
        {"JPX", skEOF},
        {"JBIG2Decode", skJBIG2},
        {"JBIG2", skEOF},
        {"Crypt", skEOF},
        {"", skEOF},
    };
    // Passed to the filters as a plain pointer, so it stays owned here and outlives every stream
    // made in the loop.
    auto dictionary = Dict();
    for (const auto& n : names) {
        TvqStreamRef stream = TvqPDFilterManager::CreateFilterStream(
            n.name, nullptr, BoundedSource("x"), dictionary.get());
        ASSERT_TRUE(stream) << n.name;
        EXPECT_EQ(stream->StreamKind(), n.kind) << n.name;
    }
    // The loop makes the same call with a dictionary and gets a skJBIG2 stream, so the null last
    // argument alone causes the empty result.
    EXPECT_FALSE(
        TvqPDFilterManager::CreateFilterStream("JBIG2Decode", nullptr, BoundedSource("x"), nullptr))
        << "JBIG2 needs the stream dictionary";
}

} // namespace
