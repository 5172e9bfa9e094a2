#include "PDStream.h"

#include <algorithm>
#include <vector>

#include "Encrypt.h"
#include "FlateDecode.h"
#include "FlateEncode.h"
#include "Leafwright.h"
#include "Limits.h"
#include "PDDictionary.h"
#include "PDFilterManager.h"
#include "PDInteger.h"
#include "PDName.h"

namespace {

// Takes a stream back to its start; one that cannot go there (a filter that
// fails, a file changed under it) is an invalid stream.
void RewindOrInvalid(TvqStream& stream) {
    try {
        stream.Rewind();
    } catch (const EFailure&) {
        throw ExInvalidStream();
    }
}

// Every byte the stream yields from where it stands, read in blocks that
// grow with the data (most streams are small), or, when the caller expects a
// count, first in one block of that count and a byte more to see the end.
// Stops after limit bytes; more to come then is for the caller to judge.
std::string ReadToEnd(TvqStream& stream, int64_t limit = INT64_MAX, size_t expected = 0) {
    constexpr size_t kLargestBlock = 1 << 20;
    std::string bytes;
    for (size_t block = expected ? expected + 1 : 4096; static_cast<int64_t>(bytes.size()) <= limit;
         block = std::min(2 * block, kLargestBlock)) {
        const size_t used = bytes.size();
        bytes.resize(used + block);
        const int n = stream.ReadBytes(reinterpret_cast<uint8_t*>(bytes.data() + used),
                                       static_cast<int>(block));
        bytes.resize(used + static_cast<size_t>(std::max(n, 0)));
        if (n < static_cast<int>(block)) return bytes;
    }
    return bytes;
}

int64_t decodeLimit = vqLimits::kDefaultMaxStreamBytes;

// The filter stream of a chain, or nullptr for the stream under the filters
// (a crypt stream is the decrypted stored data, not a filter).
TvqFilterStream* FilterLayer(TvqStream* stream) {
    if (!stream || stream->StreamKind() == skCrypt) return nullptr;
    return dynamic_cast<TvqFilterStream*>(stream);
}

} // namespace

TvqPDStream::TvqPDStream(TvqPDObjectResolver* document)
    : dictionary_(std::make_shared<TvqPDDictionary>(document)), document_(document) {}

TvqPDStream::TvqPDStream(TvqStreamRef data, std::shared_ptr<TvqPDDictionary> dictionary)
    : data_(std::move(data)), dictionary_(std::move(dictionary)) {}

TvqPDStream::TvqPDStream(TvqStreamRef data, std::shared_ptr<TvqPDDictionary> dictionary,
                         int32_t number, int32_t generation)
    : TvqPDBaseObject(number, generation), data_(std::move(data)),
      dictionary_(std::move(dictionary)) {}

void TvqPDStream::SetDictionary(std::shared_ptr<TvqPDDictionary> dictionary) {
    dictionary_ = std::move(dictionary);
}

TvqPDObjectResolver* TvqPDStream::Document() const {
    return dictionary_ ? dictionary_->Document() : document_;
}

TvqStream& TvqPDStream::CheckedData() const {
    if (!data_) throw ExInvalidStream();
    return *data_;
}

void TvqPDStream::Rewind() {
    TvqStream& data = CheckedData();
    RewindOrInvalid(data);
}

int TvqPDStream::WriteString(std::string_view bytes) {
    TvqStream& data = CheckedData();
    SetModified(true);
    dataChanged_ = true;
    return data.WriteString(bytes);
}

int TvqPDStream::WriteBytes(const uint8_t* buffer, int count) {
    TvqStream& data = CheckedData();
    SetModified(true);
    dataChanged_ = true;
    return data.WriteBytes(buffer, count);
}

TvqStream* TvqPDStream::StoredData() const {
    TvqStream* data = data_.get();
    while (TvqFilterStream* filter = FilterLayer(data))
        data = filter->Source().get();
    return data;
}

std::string TvqPDStream::StoredBytes(size_t expected) const {
    TvqStream* stored = StoredData();
    if (!stored) return {};
    RewindOrInvalid(*stored);
    return ReadToEnd(*stored, INT64_MAX, expected);
}

std::optional<std::string> TvqPDStream::CarriedBytes(std::optional<int64_t> length) {
    const TvqPDBaseObject* filter = dictionary_ ? dictionary_->LookupRaw("Filter") : nullptr;
    if (!filter || filter->IsNull() || !length) return std::nullopt;
    TvqStream* stored = StoredData();
    if (!stored) return std::nullopt;
    // The window over the file holds what /Length counts; decryption (with
    // AES) yields fewer bytes than that.
    auto* crypt =
        stored->StreamKind() == skCrypt ? dynamic_cast<TvqFilterStream*>(stored) : nullptr;
    TvqStream& window = crypt ? *crypt->Source() : *stored;
    // A /Length beyond the file's size is no count to read by.
    const bool plausible = *length > 0 && *length < window.Size();
    std::string bytes = StoredBytes(plausible ? static_cast<size_t>(*length) : 0);
    if (crypt) {
        RewindOrInvalid(window);
        if (static_cast<int64_t>(ReadToEnd(window).size()) != *length) return std::nullopt;
    } else if (static_cast<int64_t>(bytes.size()) != *length) {
        return std::nullopt;
    }
    SetLength(bytes.size());
    return bytes;
}

bool TvqPDStream::DecodesFilters() const {
    int filters = 0;
    for (TvqFilterStream* filter = FilterLayer(data_.get()); filter;
         filter = FilterLayer(filter->Source().get())) {
        if (!TvqPDFilterManager::Decodes(filter->StreamKind())) return false;
        ++filters;
    }
    const TvqPDBaseObject* named = dictionary_ ? dictionary_->LookupRaw("Filter") : nullptr;
    return filters > 0 || !named || named->IsNull();
}

bool TvqPDStream::EndsEarlyWithin(int64_t most) {
    if (!DecodesFilters()) return false;
    std::vector<TvqDecodeBase*> decoders;
    for (TvqFilterStream* filter = FilterLayer(data_.get()); filter;
         filter = FilterLayer(filter->Source().get()))
        decoders.push_back(filter->Decoder());
    if (decoders.empty()) return false;
    Rewind();
    std::vector<uint8_t> scratch(64 * 1024);
    for (int64_t read = 0;;) {
        const int n = data_->ReadBytes(scratch.data(), static_cast<int>(scratch.size()));
        if (n < static_cast<int>(scratch.size())) break;
        read += n;
        if (read > most) {
            // Not judged; the decoders' buffers go, as at the end of the data.
            for (TvqDecodeBase* decoder : decoders)
                decoder->Release();
            return false;
        }
    }
    auto found = [&](TvqDataDamage damage) {
        return std::any_of(decoders.begin(), decoders.end(), [&](const TvqDecodeBase* decoder) {
            return decoder->Damage() == damage;
        });
    };
    return found(ddEndsEarly) && !found(ddCorrupt);
}

void TvqPDStream::SetLength(size_t size) {
    const auto length = static_cast<int32_t>(size);
    const TvqPDBaseObject* stored = dictionary_->LookupRaw("Length");
    const auto* integer = ::As<TvqPDInteger>(stored);
    if (!integer || integer->Value() != length)
        dictionary_->SetEntry("Length", std::make_unique<TvqPDInteger>(length));
}

std::string TvqPDStream::EncodeForWrite() {
    if (!dictionary_) return {};
    TvqPDDictionary& dictionary = *dictionary_;
    const TvqPDBaseObject* length = dictionary.Lookup("Length");
    const auto* lengthValue = ::As<TvqPDInteger>(length);
    if (!lengthValue || lengthValue->Value() <= 0) {
        if (!lengthValue) SetLength(0);
        return {};
    }
    std::string result;
    if (!DecodesFilters()) {
        result = StoredBytes();
    } else if (dictionary.IsDictionaryOfType("Metadata")) {
        result = DecodedBytes();
        if (dictionary.LookupRaw("Filter")) {
            dictionary.RemoveEntry("Filter");
            dictionary.RemoveEntry("DecodeParms");
        }
    } else {
        // Decoded and compressed again in pieces: what is held is the
        // compressed data, never the decoded.
        Rewind();
        std::optional<std::string> compressed = TvqFlateEncode::Compress(*data_, Limit());
        if (!compressed) throw TooLarge();
        result = std::move(*compressed);
        dictionary.RemoveEntry("DecodeParms");
        dictionary.SetEntry("Filter", std::make_unique<TvqPDName>("FlateDecode"));
    }
    SetLength(result.size());
    return result;
}

std::string TvqPDStream::DecodedBytes() {
    if (!data_) return {};
    const int64_t limit = Limit();
    // Data of up to a piece is read as it comes. Longer data is read on in
    // pieces, each counted against the limit before the next is read, and
    // joined once whole: a decompression bomb fails holding no more than the
    // limit in pieces, and nothing is decoded twice.
    const int64_t piece = std::min<int64_t>(limit, 1 << 20);
    Rewind();
    std::string first = ReadToEnd(*data_, piece);
    int64_t size = static_cast<int64_t>(first.size());
    if (size <= piece) return first;
    std::vector<std::string> pieces;
    pieces.push_back(std::move(first));
    for (bool more = true; more;) {
        if (size > limit) throw TooLarge();
        std::string next = ReadToEnd(*data_, piece);
        size += static_cast<int64_t>(next.size());
        more = static_cast<int64_t>(next.size()) > piece;
        pieces.push_back(std::move(next));
    }
    if (size > limit) throw TooLarge();
    std::string decoded;
    decoded.reserve(static_cast<size_t>(size));
    for (const std::string& part : pieces)
        decoded += part;
    return decoded;
}

int64_t TvqPDStream::Limit() {
    // The decoder itself ends at kMaxDecodedBytes; data that long was cut.
    return std::min(decodeLimit, vqLimits::kMaxDecodedBytes - 1);
}

ExStreamTooLarge TvqPDStream::TooLarge() const {
    return Located(ExStreamTooLarge(), IsIndirect() ? ObjectNumber() : ParentNumber(), -1);
}

int64_t TvqPDStream::DecodeLimit() {
    return decodeLimit;
}

TvqPDStream::LimitScope::LimitScope(int64_t bytes) : before_(decodeLimit) {
    decodeLimit = bytes;
}

TvqPDStream::LimitScope::~LimitScope() {
    decodeLimit = before_;
}

std::string TvqPDStream::EncryptForWrite(std::string_view encoded,
                                         const TvqEncryptionSettings& settings,
                                         std::string_view creationDate) {
    const int32_t number = IsIndirect() ? ObjectNumber() : ParentNumber();
    const int32_t generation = IsIndirect() ? Generation() : 0;
    std::string encrypted =
        TvqEncrypt(nullptr, generation, number, settings, creationDate).EncryptBytes(encoded);
    if (dictionary_) SetLength(encrypted.size());
    return encrypted;
}

TvqPDObjectPtr TvqPDStream::Clone() const {
    auto copy = std::make_unique<TvqPDStream>(data_, dictionary_, ObjectNumber(), Generation());
    copy->document_ = document_;
    copy->dataChanged_ = dataChanged_;
    copy->doubtful_ = doubtful_;
    return copy;
}

void TvqPDStream::CopyFrom(const TvqPDBaseObject& source) {
    const auto& stream = SameKind<TvqPDStream>(source);
    TvqPDBaseObject::CopyFrom(source);
    data_ = stream.data_ ? TvqStreamRef::Share(stream.data_->InnermostSource()) : nullptr;
    auto dictionary = std::make_shared<TvqPDDictionary>(Document());
    if (stream.dictionary_) dictionary->CopyFrom(*stream.dictionary_);
    dictionary_ = std::move(dictionary);
}
