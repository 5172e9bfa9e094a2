// The objects of one object stream: its header is read on first use, and
// each object is parsed from the decoded bytes when it is asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "PDBaseObject.h"
#include "Stream.h"

class TvqPDDocumentLink;
class TvqPDXRef;

class TvqObjectStream {
public:
    // Fetches object stream `number` through the table, decodes it and reads
    // its header. A stream that is not usable (not a stream, bad /N or
    // /First, numbers or offsets out of order) stays empty.
    TvqObjectStream(TvqPDXRef& table, int32_t number);
    // An empty object stream.
    explicit TvqObjectStream(int32_t number) : number_(number) {}

    // The index-th object, parsed for the caller, when it carries this
    // number; otherwise an error object.
    TvqPDObjectPtr ObjectAt(int32_t index, int32_t number) const;
    int32_t StreamNumber() const { return number_; }
    int32_t Count() const { return static_cast<int32_t>(numbers_.size()); }
    // The object number the header gives the index-th object.
    int32_t NumberAt(int32_t index) const { return numbers_.at(static_cast<size_t>(index)); }

private:
    void Parse(TvqPDXRef& table);

    int32_t number_;
    TvqPDDocumentLink* document_ = nullptr;
    // The decoded stream, and where its objects begin.
    TvqShareRef<TvqMemoryStream> data_;
    int64_t start_ = 0;
    std::vector<int32_t> numbers_;
    std::vector<int64_t> offsets_;
};
