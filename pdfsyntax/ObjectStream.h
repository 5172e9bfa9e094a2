// The objects of one object stream: its header is read on first use, and
// each object is parsed from the decoded bytes when it is asked for. The
// data is decoded only as far as the objects asked for need, so an object
// stream whose data goes on far beyond its objects (a decompression bomb)
// costs no more than its objects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "PDBaseObject.h"
#include "Stream.h"

class PlatformMemoryStream;
class TvqPDDocumentLink;
class TvqPDXRef;

class TvqObjectStream {
public:
    // Fetches object stream `number` through the table and reads its
    // header. A stream that is not usable (not a stream, bad /N or /First, no
    // pair of numbers in its header) stays empty. ExStreamTooLarge, naming
    // the object stream, when the header does not end within the decode
    // limit.
    TvqObjectStream(TvqPDXRef& table, int32_t number);
    // An empty object stream.
    explicit TvqObjectStream(int32_t number) : number_(number) {}
    ~TvqObjectStream();

    // The index-th object, parsed for the caller, when it carries this
    // number; otherwise an error object. ExStreamTooLarge, naming the object
    // stream, when the object does not end within the decode limit.
    TvqPDObjectPtr ObjectAt(int32_t index, int32_t number) const;
    int32_t StreamNumber() const { return number_; }
    int32_t Count() const { return static_cast<int32_t>(numbers_.size()); }
    // The object number the header gives the index-th object.
    int32_t NumberAt(int32_t index) const { return numbers_.at(static_cast<size_t>(index)); }

private:
    void Parse(TvqPDXRef& table);
    // Decodes the header of count pairs and reads the object numbers and
    // offsets it holds.
    void ReadHeader(TvqPDXRef& table, int32_t count, std::vector<int32_t>& numbers,
                    std::vector<int32_t>& offsets);
    // Decodes on until more than `size` bytes are held or the data ends;
    // ExStreamTooLarge when that would pass the decode limit.
    void DecodeBeyond(int64_t size) const;
    // Decodes on, by at least as much as is held after `from`, so that
    // looking again from `from` for where something ends costs no more, all
    // told, than twice what it finally looks at.
    void DecodeMoreAfter(int64_t from) const;
    const std::string& Held() const;

    int32_t number_;
    TvqPDDocumentLink* document_ = nullptr;
    // The stream object whose data is decoded as far as asked, released once
    // its data has ended; the bytes decoded so far; where the objects begin.
    mutable TvqPDObjectPtr source_;
    mutable bool ended_ = true;
    std::shared_ptr<PlatformMemoryStream> decoded_;
    int64_t start_ = 0;
    std::vector<int32_t> numbers_;
    std::vector<int64_t> offsets_;
};
