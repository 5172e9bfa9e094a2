#include "PDFilterManager.h"

#include "ASCII85Decode.h"
#include "ASCIIHexDecode.h"
#include "FlateDecode.h"
#include "ImageCodecStreams.h"
#include "LZWDecode.h"
#include "Leafwright.h"
#include "PDArray.h"
#include "PDDictionary.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDStream.h"
#include "RunLengthDecode.h"

namespace {

// The value of key, else of the abbreviation, when it is there and not null.
TvqPDBaseObject* ValueOf(TvqPDDictionary& dictionary, std::string_view key,
                         std::string_view abbreviation) {
    TvqPDBaseObject* value = dictionary.Lookup(key);
    // An explicit null counts as absent, so /Filter null still lets /F be tried.
    if (!value || value->IsNull()) value = dictionary.Lookup(abbreviation);
    return value && !value->IsNull() ? value : nullptr;
}

// The parameters of the Flate and LZW filters.
struct PredictorParameters {
    // These values stand for each key that is missing or not an integer.
    int predictor = 1;
    int columns = 1;
    int colors = 1;
    int bitsPerComponent = 8;
    int earlyChange = 1;

    explicit PredictorParameters(TvqPDBaseObject* parameters) {
        auto* dictionary = As<TvqPDDictionary>(parameters);
        if (!dictionary) return;
        Take(*dictionary, "Predictor", predictor);
        Take(*dictionary, "Columns", columns);
        Take(*dictionary, "Colors", colors);
        Take(*dictionary, "BitsPerComponent", bitsPerComponent);
        Take(*dictionary, "EarlyChange", earlyChange);
    }

    static void Take(TvqPDDictionary& dictionary, std::string_view key, int& value) {
        const TvqPDBaseObject* found = dictionary.Lookup(key);
        if (const auto* integer = As<TvqPDInteger>(found)) value = integer->Value();
    }
};

// Whether the parameters of one filter ask for anything: an empty
// dictionary, like a null, asks for none.
bool AsksForParameters(const TvqPDBaseObject* parameters) {
    if (!parameters || parameters->IsNull()) return false;
    const auto* dictionary = parameters->As<TvqPDDictionary>();
    return !dictionary || dictionary->Count() > 0;
}

// The same for a /DecodeParms value. The entries of an array belong each to
// the filter at its place, so an empty one leaves the others their
// parameters.
bool HasParameters(TvqPDBaseObject* parameters) {
    auto* list = As<TvqPDArray>(parameters);
    if (!list) return AsksForParameters(parameters);
    for (int i = 0; i < list->Count() && i <= vqLimits::kMaxFilters; ++i)
        if (AsksForParameters(list->Item(i))) return true;
    return false;
}

} // namespace

std::unique_ptr<TvqPDStream>
TvqPDFilterManager::BuildStreamObject(std::unique_ptr<TvqPDDictionary> dictionary,
                                      TvqStreamRef raw) {
    if (!dictionary) throw ExMisuse("A null object was given");
    if (!raw) throw ExInvalidStream();
    TvqPDBaseObject* const filter = ValueOf(*dictionary, "Filter", "F");
    TvqPDBaseObject* parameters = ValueOf(*dictionary, "DecodeParms", "DP");
    TvqPDArray* const parameterList = As<TvqPDArray>(parameters);
    if (!HasParameters(parameters)) parameters = nullptr;

    TvqStreamRef data;
    if (!filter) {
        if (parameters) return nullptr;
        data = std::move(raw);
    } else if (const auto* name = filter->As<TvqPDName>()) {
        data = CreateFilterStream(name->Text(), parameters, std::move(raw), dictionary.get());
    } else if (const auto* filters = filter->As<TvqPDArray>()) {
        data = std::move(raw);
        for (int i = 0; i < filters->Count(); ++i) {
            const TvqPDBaseObject* element = filters->Item(i);
            const auto* elementName = As<TvqPDName>(element);
            if (!elementName || i == vqLimits::kMaxFilters) {
                data = MakeStream<TvqEOFStream>(std::move(data));
                break;
            }
            TvqPDBaseObject* parameter =
                parameters && parameterList ? parameterList->Item(i) : nullptr;
            data = CreateFilterStream(elementName->Text(), parameter, std::move(data),
                                      dictionary.get());
        }
    } else {
        return nullptr;
    }
    return std::make_unique<TvqPDStream>(std::move(data),
                                         std::shared_ptr<TvqPDDictionary>(std::move(dictionary)));
}

namespace {

TvqStreamRef MakeFlate(TvqStreamRef source, TvqPDBaseObject* parameters) {
    const PredictorParameters p(parameters);
    return MakeStream<TvqFlateStream>(std::move(source), p.bitsPerComponent, p.colors, p.columns,
                                      p.predictor);
}

TvqStreamRef MakeLZW(TvqStreamRef source, TvqPDBaseObject* parameters) {
    const PredictorParameters p(parameters);
    return MakeStream<TvqLZWStream>(std::move(source), p.bitsPerComponent, p.colors, p.columns,
                                    p.predictor, p.earlyChange);
}

// A filter whose stream takes no parameters.
template <class T> TvqStreamRef Make(TvqStreamRef source, TvqPDBaseObject*) {
    return MakeStream<T>(std::move(source));
}

// Every filter we know, once. The image codecs are carried over undecoded;
// their parameters do not matter.
const TvqPDFilterManager::Filter kFilters[] = {
    {"FlateDecode", "Fl", skFlate, true, MakeFlate},
    {"LZWDecode", "LZW", skLZW, true, MakeLZW},
    {"ASCIIHexDecode", "AHx", skASCIIHex, true, Make<TvqASCIIHexStream>},
    {"ASCII85Decode", "A85", skASCII85, true, Make<TvqASCII85Stream>},
    {"RunLengthDecode", "RL", skRunLength, true, Make<TvqRunLengthStream>},
    {"CCITTFaxDecode", "CCF", skCCITTFax, false, Make<TvqCCITTStream>},
    {"DCTDecode", "DCT", skDCT, false, Make<TvqDCTStream>},
    {"JPXDecode", nullptr, skJPX, false, Make<TvqJPXStream>},
    {"JBIG2Decode", nullptr, skJBIG2, false, Make<TvqJBIG2Stream>},
};

} // namespace

const TvqPDFilterManager::Filter* TvqPDFilterManager::FilterNamed(std::string_view name) {
    for (const Filter& filter : kFilters)
        if (name == filter.name || (filter.abbreviation && name == filter.abbreviation))
            return &filter;
    return nullptr;
}

bool TvqPDFilterManager::Decodes(TvqStreamKind kind) {
    for (const Filter& filter : kFilters)
        if (filter.kind == kind) return filter.decoded;
    return false;
}

TvqStreamRef TvqPDFilterManager::CreateFilterStream(std::string_view name,
                                                    TvqPDBaseObject* parameters,
                                                    TvqStreamRef source,
                                                    TvqPDDictionary* streamDictionary) {
    const Filter* filter = FilterNamed(name);
    if (!filter) return MakeStream<TvqEOFStream>(std::move(source));
    if (filter->kind == skJBIG2 && !streamDictionary) return nullptr;
    return filter->make(std::move(source), parameters);
}
