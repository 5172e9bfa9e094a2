#include "PDStream.h"

#include "Leafwright.h"
#include "PDDictionary.h"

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
    try {
        data.Rewind();
    } catch (...) {
        throw ExInvalidStream();
    }
}

int TvqPDStream::WriteString(std::string_view bytes) {
    return CheckedData().WriteString(bytes);
}

int TvqPDStream::WriteBytes(const uint8_t* buffer, int count) {
    return CheckedData().WriteBytes(buffer, count);
}

TvqPDObjectPtr TvqPDStream::Clone() const {
    auto copy = std::make_unique<TvqPDStream>(data_, dictionary_, ObjectNumber(), Generation());
    copy->document_ = document_;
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
