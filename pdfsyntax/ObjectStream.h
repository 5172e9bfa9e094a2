// The objects of one object stream, parsed completely on first use.
#pragma once

#include <cstdint>
#include <vector>

#include "PDBaseObject.h"

class TvqPDXRef;

class TvqObjectStream {
public:
    // Fetches object stream `number` through the table and parses its
    // objects. A stream that is not usable (not a stream, bad /N or /First,
    // numbers or offsets out of order) stays empty.
    TvqObjectStream(TvqPDXRef& table, int32_t number);
    // An empty object stream.
    explicit TvqObjectStream(int32_t number) : number_(number) {}

    // A copy of the index-th object when it carries this number; otherwise an
    // error object.
    TvqPDObjectPtr ObjectAt(int32_t index, int32_t number) const;
    int32_t StreamNumber() const { return number_; }
    int32_t Count() const { return static_cast<int32_t>(objects_.size()); }
    // The object number the header gives the index-th object.
    int32_t NumberAt(int32_t index) const { return numbers_.at(static_cast<size_t>(index)); }

private:
    void Parse(TvqPDXRef& table);

    int32_t number_;
    std::vector<TvqPDObjectPtr> objects_;
    std::vector<int32_t> numbers_;
};
