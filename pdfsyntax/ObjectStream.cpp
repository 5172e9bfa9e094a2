#include "ObjectStream.h"

#include <algorithm>

#include "Leafwright.h"
#include "Limits.h"
#include "PDDictionary.h"
#include "PDError.h"
#include "PDInteger.h"
#include "PDParser.h"
#include "PDStream.h"
#include "PDXRef.h"
#include "PlatformStream.h"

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

// Where the 2 × pairs numbers of a header that begins at 0 end (a comment
// may stand between them): after the last digit of the last, or at the first
// byte that is neither blank nor digit.
size_t HeaderEnd(const std::string& data, int64_t pairs) {
    size_t i = 0;
    for (int64_t number = 0; number < 2 * pairs; ++number) {
        i = SkipBlanks(data, i);
        const size_t digits = i;
        while (i < data.size() && data[i] >= '0' && data[i] <= '9')
            ++i;
        if (i == digits) break;
    }
    return i;
}

bool IsDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

// Where the literal string that opens at `at` ends (after its closing
// parenthesis), npos when the bytes end first.
size_t LiteralEnd(const std::string& data, size_t at) {
    int open = 0;
    for (size_t i = at; i < data.size(); ++i) {
        if (data[i] == '\\') {
            ++i;
        } else if (data[i] == '(') {
            ++open;
        } else if (data[i] == ')' && --open == 0) {
            return i + 1;
        }
    }
    return std::string::npos;
}

// Where the value that begins at `at` (after blanks) ends by its syntax alone:
// after the bracket that closes a container, the delimiter that closes a
// string, or the last byte of any other token; npos when the bytes end
// first. It decides only how much to decode before parsing: the parser reads
// the value from all that is held, which is at least this much.
size_t ValueEnd(const std::string& data, size_t at) {
    constexpr size_t npos = std::string::npos;
    int64_t depth = 0;
    for (size_t i = at;;) {
        i = SkipBlanks(data, i);
        if (i >= data.size()) return npos;
        const char c = data[i];
        if (c == '(') {
            i = LiteralEnd(data, i);
            if (i == npos) return npos;
        } else if (c == '<' || c == '>') {
            if (i + 1 >= data.size()) return npos;
            if (data[i + 1] == c) {
                depth += c == '<' ? 1 : -1;
                i += 2;
            } else if (c == '<') {
                i = data.find('>', i);
                if (i == npos) return npos;
                ++i;
            } else {
                ++i;
            }
        } else if (c == '[' || c == ']') {
            depth += c == '[' ? 1 : -1;
            ++i;
        } else if (IsDelimiter(c) && c != '/') {
            ++i;
        } else {
            // A name's slash, then the run of bytes that are neither blank nor
            // delimiter; a run at the end of the bytes may go on.
            if (c == '/') ++i;
            while (i < data.size() && !IsBlank(data[i]) && !IsDelimiter(data[i]))
                ++i;
            if (i >= data.size()) return npos;
        }
        if (depth <= 0) return i;
    }
}

// Decoded bytes looked at past a value's end, for the parser's two tokens of
// look-ahead (a reference's generation and R).
constexpr int64_t kLookAhead = 64;
// The least that is decoded in one step.
constexpr int64_t kStep = 64 * 1024;

} // namespace

TvqObjectStream::TvqObjectStream(TvqPDXRef& table, int32_t number) : number_(number) {
    try {
        Parse(table);
    } catch (ELeafwright& error) {
        error.SetPlace(number_, -1);
        throw;
    }
}

TvqObjectStream::~TvqObjectStream() = default;

const std::string& TvqObjectStream::Held() const {
    return decoded_->Bytes();
}

void TvqObjectStream::DecodeBeyond(int64_t size) const {
    std::string& held = decoded_->Bytes();
    const int64_t limit = TvqPDStream::DecodedSizeLimit();
    while (!ended_ && static_cast<int64_t>(held.size()) <= size) {
        // At most as much again as is held, so what is held grows with the
        // data really there, not with the size asked for; one byte past the
        // limit tells data that goes on from data that ends there.
        const auto have = static_cast<int64_t>(held.size());
        const int64_t want =
            std::min(std::max(std::min(size + 1 - have, have), kStep), limit + 1 - have);
        if (want <= 0) throw Located(ExStreamTooLarge(), number_, -1);
        const size_t used = held.size();
        // Grown as a string grows, but never past the limit and its byte (a
        // string's own reserve may double past it).
        if (used + static_cast<size_t>(want) > held.capacity()) {
            std::string larger;
            larger.reserve(std::min(std::max(2 * held.capacity(), used + static_cast<size_t>(want)),
                                    static_cast<size_t>(limit + 1)));
            larger = held;
            held.swap(larger);
        }
        held.resize(used + static_cast<size_t>(want));
        auto* stream = source_->As<TvqPDStream>();
        const int n = stream->Data()->ReadBytes(reinterpret_cast<uint8_t*>(held.data() + used),
                                                static_cast<int>(want));
        held.resize(used + static_cast<size_t>(std::max(n, 0)));
        if (n < want) {
            ended_ = true;
            source_.reset();
        }
    }
    if (static_cast<int64_t>(held.size()) > limit) throw Located(ExStreamTooLarge(), number_, -1);
}

void TvqObjectStream::DecodeMoreAfter(int64_t from) const {
    const auto held = static_cast<int64_t>(Held().size());
    DecodeBeyond(held + std::max<int64_t>(held - from, kStep));
}

void TvqObjectStream::ReadHeader(TvqPDXRef& table, int32_t count, std::vector<int32_t>& numbers,
                                 std::vector<int32_t>& offsets) {
    // The header: decoded until its numbers end and the first byte after
    // the blanks that follow them is held.
    const std::string& held = Held();
    for (;;) {
        const size_t headerEnd = HeaderEnd(held, count);
        if ((headerEnd < held.size() && SkipBlanks(held, headerEnd) < held.size()) || ended_) break;
        DecodeMoreAfter(0);
    }
    auto data = MakeStream<TvqMemoryStream>(decoded_, 0, 0, false);

    // Up to count pairs of object number and offset. A wrong /N only
    // shortens the list to the pairs that are there.
    TvqPDParser parser(table.Document(), false, data->SubStream(0, 0, false));
    for (int32_t i = 0; i < count; ++i) {
        const auto* objectNumber = parser.Current().As<TvqPDInteger>();
        const auto* offset = parser.Next().As<TvqPDInteger>();
        if (!objectNumber || !offset || objectNumber->Value() < 0 || offset->Value() < 0) break;
        numbers.push_back(objectNumber->Value());
        offsets.push_back(offset->Value());
        parser.Shift();
        parser.Shift();
    }
}

void TvqObjectStream::Parse(TvqPDXRef& table) {
    // An object stream stored inside an object stream is no stream (objects
    // of object streams are parsed without streams), so it stays empty.
    if (number_ < 0) return;
    auto object = table.Fetch(number_);
    auto* stream = object->As<TvqPDStream>();
    if (!stream) return;
    const auto* n = stream->Dictionary()->LookupAs<TvqPDInteger>("N");
    const auto* first = stream->Dictionary()->LookupAs<TvqPDInteger>("First");
    if (!n || n->Value() <= 0 || !first || first->Value() < 0) return;
    // The stream object goes once its data has been decoded to the end. No
    // stream holds more objects than there are object numbers, so a header
    // of numbers without end does not fill memory with pairs.
    const int32_t count = std::min(n->Value(), vqLimits::kMaxObjectNumber + 1);
    const int64_t firstAt = first->Value();
    stream->Rewind();
    source_ = std::move(object);
    ended_ = false;
    decoded_ = std::make_shared<PlatformMemoryStream>();

    std::vector<int32_t> numbers, offsets;
    ReadHeader(table, count, numbers, offsets);
    if (numbers.empty()) {
        source_.reset();
        decoded_.reset();
        ended_ = true;
        return;
    }
    const std::string& held = Held();
    const size_t headerEnd = HeaderEnd(held, static_cast<int64_t>(numbers.size()));
    const auto objectsAt = static_cast<int64_t>(SkipBlanks(held, headerEnd));
    // A /First that points into the header, or past text that is neither
    // blank nor comment, is wrong: the objects then begin after the header.
    int64_t start = firstAt;
    if (start < static_cast<int64_t>(headerEnd) || start > objectsAt) start = objectsAt;
    document_ = table.Document();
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
    const int64_t at = start_ + offsets_[static_cast<size_t>(index)];
    // Decoded until the object's text ends within what is held, with room
    // for the parser's look-ahead, or the data ends.
    DecodeBeyond(at);
    for (;;) {
        const size_t end = ValueEnd(Held(), static_cast<size_t>(std::min<int64_t>(
                                                at, static_cast<int64_t>(Held().size()))));
        const auto held = static_cast<int64_t>(Held().size());
        // An object that ends within the limit is read, whatever follows it.
        const int64_t most = TvqPDStream::DecodedSizeLimit();
        if (ended_ || (end != std::string::npos &&
                       (static_cast<int64_t>(end) + kLookAhead < held || held >= most)))
            break;
        if (end != std::string::npos)
            DecodeBeyond(std::min(static_cast<int64_t>(end) + kLookAhead, most - 1));
        else
            DecodeMoreAfter(at);
    }
    // Each object is parsed on its own, so one that cannot be read (or
    // offsets out of order) leaves the others readable.
    TvqPDParser parser(document_, false, MakeStream<TvqMemoryStream>(decoded_, at, 0, false));
    return parser.GetObject("", 0, 0);
}
