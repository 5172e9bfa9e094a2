#include "ObjectStream.h"

#include <algorithm>

#include "PDDictionary.h"
#include "PDError.h"
#include "PDInteger.h"
#include "PDParser.h"
#include "PDStream.h"
#include "PDXRef.h"

namespace {

// Reads what is left of a counting window so the next window starts after it.
void ReadOff(TvqStream& window) {
    uint8_t sink[4096];
    while (window.ReadBytes(sink, sizeof sink) > 0) {
    }
}

const TvqPDInteger* IntegerOf(TvqPDBaseObject* object) {
    return object ? object->As<TvqPDInteger>() : nullptr;
}

} // namespace

TvqObjectStream::TvqObjectStream(TvqPDXRef& table, int32_t number) : number_(number) {
    Parse(table);
}

void TvqObjectStream::Parse(TvqPDXRef& table) {
    // An object stream stored inside an object stream is no stream (objects
    // of object streams are parsed without streams), so it stays empty.
    if (number_ < 0) return;
    auto object = table.Fetch(number_);
    auto* stream = object->As<TvqPDStream>();
    if (!stream) return;
    const auto* n = IntegerOf(stream->Dictionary()->Lookup("N"));
    const auto* first = IntegerOf(stream->Dictionary()->Lookup("First"));
    if (!n || n->Value() <= 0 || !first || first->Value() < 0) return;
    stream->Rewind();
    TvqStreamRef data = TvqStreamRef::Share(stream->Data());
    TvqPDDocumentLink* document = table.Document();

    std::vector<int32_t> numbers, offsets;
    {
        auto header = MakeStream<TvqEmbededStream>(data, true, first->Value());
        TvqPDParser parser(document, false, header);
        for (int32_t i = 0; i < n->Value(); ++i) {
            const auto* objectNumber = parser.Current().As<TvqPDInteger>();
            const auto* offset = parser.Next().As<TvqPDInteger>();
            if (!objectNumber || !offset || objectNumber->Value() < 0 || offset->Value() < 0 ||
                (!offsets.empty() && offset->Value() < offsets.back()))
                return;
            numbers.push_back(objectNumber->Value());
            offsets.push_back(offset->Value());
            parser.Shift();
            parser.Shift();
        }
        ReadOff(*header);
    }
    if (offsets.front() > first->Value()) {
        auto skip = MakeStream<TvqEmbededStream>(data, true, offsets.front() - first->Value());
        ReadOff(*skip);
    }
    for (size_t i = 0; i < offsets.size(); ++i) {
        const bool last = i + 1 == offsets.size();
        auto window = MakeStream<TvqEmbededStream>(data, !last, last ? 0 : offsets[i + 1] - offsets[i]);
        TvqPDParser parser(document, false, window);
        objects_.push_back(parser.GetObject("", 0, 0));
        if (!last) ReadOff(*window);
    }
    numbers_ = std::move(numbers);
}

TvqPDObjectPtr TvqObjectStream::ObjectAt(int32_t index, int32_t number) const {
    if (index < 0 || index >= Count() || numbers_[static_cast<size_t>(index)] != number) {
        // The cross-reference entry gave the wrong index; the stream's own
        // header still says where the object is.
        const auto it = std::find(numbers_.begin(), numbers_.end(), number);
        if (it == numbers_.end()) return std::make_unique<TvqPDError>();
        index = static_cast<int32_t>(it - numbers_.begin());
    }
    return objects_[static_cast<size_t>(index)]->Clone();
}
