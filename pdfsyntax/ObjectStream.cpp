#include "ObjectStream.h"

#include <algorithm>

#include "Leafwright.h"
#include "PDDictionary.h"
#include "PDError.h"
#include "PDInteger.h"
#include "PDParser.h"
#include "PDStream.h"
#include "PDXRef.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0;
}

// The position after the blanks and comments that start at a position (a
// comment, as anywhere in a file, counts as a blank).
size_t SkipBlanks(const std::string& data, size_t i) {
    while (i < data.size()) {
        if (data[i] == '%') {
            while (i < data.size() && data[i] != '\n' && data[i] != '\r')
                ++i;
        } else if (IsBlank(data[i])) {
            ++i;
        } else {
            break;
        }
    }
    return i;
}

// Where the header's pairs of numbers end (a comment may stand between them).
size_t HeaderEnd(const std::string& data, size_t pairs) {
    size_t i = 0;
    for (size_t number = 0; number < 2 * pairs; ++number) {
        i = SkipBlanks(data, i);
        while (i < data.size() && data[i] >= '0' && data[i] <= '9')
            ++i;
    }
    return i;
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
    std::string decoded;
    try {
        decoded = stream->DecodedBytes();
    } catch (ELeafwright& error) {
        error.SetPlace(number_, -1);
        throw;
    }
    auto data =
        MakeStream<TvqMemoryStream>(std::make_shared<PlatformMemoryStream>(decoded), 0, 0, false);

    // The header: up to /N pairs of object number and offset. A wrong /N
    // only shortens the list to the pairs that are there.
    std::vector<int32_t> numbers, offsets;
    {
        TvqPDParser parser(table.Document(), false, data->SubStream(0, 0, false));
        for (int32_t i = 0; i < n->Value(); ++i) {
            const auto* objectNumber = parser.Current().As<TvqPDInteger>();
            const auto* offset = parser.Next().As<TvqPDInteger>();
            if (!objectNumber || !offset || objectNumber->Value() < 0 || offset->Value() < 0) break;
            numbers.push_back(objectNumber->Value());
            offsets.push_back(offset->Value());
            parser.Shift();
            parser.Shift();
        }
    }
    if (numbers.empty()) return;
    const size_t headerEnd = HeaderEnd(decoded, numbers.size());
    const auto objectsAt = static_cast<int64_t>(SkipBlanks(decoded, headerEnd));
    // A /First that points into the header, or past text that is neither
    // blank nor comment, is wrong: the objects then begin after the header.
    int64_t start = first->Value();
    if (start < static_cast<int64_t>(headerEnd) || start > objectsAt) start = objectsAt;
    document_ = table.Document();
    data_ = std::move(data);
    start_ = start;
    numbers_ = std::move(numbers);
    offsets_.assign(offsets.begin(), offsets.end());
}

TvqPDObjectPtr TvqObjectStream::ObjectAt(int32_t index, int32_t number) const {
    if (index < 0 || index >= Count() || numbers_[static_cast<size_t>(index)] != number) {
        // The cross-reference entry gave the wrong index; the stream's own
        // header still says where the object is.
        const auto it = std::find(numbers_.begin(), numbers_.end(), number);
        if (it == numbers_.end()) return std::make_unique<TvqPDError>();
        index = static_cast<int32_t>(it - numbers_.begin());
    }
    // Each object is parsed on its own, so one that cannot be read (or
    // offsets out of order) leaves the others readable.
    TvqPDParser parser(document_, false,
                       data_->SubStream(start_ + offsets_[static_cast<size_t>(index)], 0, false));
    return parser.GetObject("", 0, 0);
}
