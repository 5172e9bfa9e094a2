// A PDF stream: a dictionary and a byte stream that yields the decoded data
// (the filter pipeline behind it is built when the stream is parsed).
//
// Sharing: the data is held through TvqStreamRef, one share per stream object.
// The dictionary is held by std::shared_ptr because a Clone refers to the same
// dictionary object as its source; it is freed with the last stream that holds
// it. CopyFrom takes a share of the source's innermost data (its still-encoded
// bytes) and copies its dictionary into a new one, so the two streams can be
// freed in either order.
#pragma once

#include <memory>
#include <string_view>

#include "PDBaseObject.h"

class TvqPDDictionary;
class TvqPDObjectResolver;

class TvqPDStream final : public TvqPDBaseObject {
public:
    // An empty stream: no data, an empty dictionary on the document.
    explicit TvqPDStream(TvqPDObjectResolver* document);
    TvqPDStream(TvqStreamRef data, std::shared_ptr<TvqPDDictionary> dictionary);
    TvqPDStream(TvqStreamRef data, std::shared_ptr<TvqPDDictionary> dictionary, int32_t number,
                int32_t generation);

    static bool Matches(const TvqPDBaseObject& object) { return object.IsStream(); }
    bool IsStream() const override { return true; }

    TvqPDDictionary* Dictionary() const { return dictionary_.get(); }
    // Replaces the dictionary; the old one is freed unless a clone still
    // holds it.
    void SetDictionary(std::shared_ptr<TvqPDDictionary> dictionary);
    TvqStream* Data() const { return data_.get(); }
    // The document: the dictionary's, else the one given when created empty.
    TvqPDObjectResolver* Document() const;

    // Resets the data; any failure (or missing data) raises ExInvalidStream.
    void Rewind();
    // The next byte of the data, -1 at its end or without data.
    int ReadByte() { return data_ ? data_->ReadByte() : -1; }
    // Writes to the data; without data they raise ExInvalidStream.
    int WriteString(std::string_view bytes);
    int WriteBytes(const uint8_t* buffer, int count);

    // Same number and generation, one more share of the data, the same
    // dictionary object.
    TvqPDObjectPtr Clone() const override;
    void CopyFrom(const TvqPDBaseObject& source) override;

private:
    TvqStream& CheckedData() const;

    TvqStreamRef data_;
    std::shared_ptr<TvqPDDictionary> dictionary_;
    TvqPDObjectResolver* document_ = nullptr;
};
