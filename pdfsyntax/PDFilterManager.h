// Turns a stream dictionary and its raw data into a stream object whose data
// stream delivers the decoded bytes: one filter stream per entry of /Filter,
// each owning the stream below it, the first filter applied first.
#pragma once

#include <memory>
#include <string_view>

#include "Limits.h"
#include "Stream.h"

class TvqPDBaseObject;
class TvqPDDictionary;
class TvqPDStream;

class TvqPDFilterManager {
public:
    // A filter we know: its name, the short name of inline images, the kind
    // of its streams, whether we decode its data (the others are carried as
    // stored) and how its stream is made over a source, with the filter's
    // parameters.
    struct Filter {
        const char* name;
        const char* abbreviation; // nullptr: none
        TvqStreamKind kind;
        bool decoded;
        TvqStreamRef (*make)(TvqStreamRef source, TvqPDBaseObject* parameters);
    };
    // The filter of a full or short name (compared exactly); nullptr when
    // unknown.
    static const Filter* FilterNamed(std::string_view name);
    // Whether streams of the kind are a filter whose data we decode.
    static bool Decodes(TvqStreamKind kind);

    // Filter arrays are cut after vqLimits::kMaxFilters; the rest of the array
    // is treated like an element that is not a name.

    // The stream object over raw with the decoding chain that /Filter (or /F)
    // and /DecodeParms (or /DP) ask for, or nullptr when the two do not fit
    // together (a /Filter that is neither a name nor an array, or parameters
    // without a filter). A /DecodeParms array that is empty or starts with an
    // empty dictionary counts as no parameters for every filter; with a filter
    // array, parameters that are not an array are ignored. A filter array
    // element that is not a name ends the chain with an EOF stream. Raises
    // ExMisuse without a dictionary and ExInvalidStream without raw.
    static std::unique_ptr<TvqPDStream>
    BuildStreamObject(std::unique_ptr<TvqPDDictionary> dictionary, TvqStreamRef raw);

    // One filter stream over source for the filter name (full or short name,
    // compared exactly); an unknown name gives an EOF stream. Parameters count
    // only when they are a dictionary, and each value only when it is an
    // integer. A JBIG2 stream needs the stream dictionary: without one,
    // nothing is made (nullptr).
    static TvqStreamRef CreateFilterStream(std::string_view name, TvqPDBaseObject* parameters,
                                           TvqStreamRef source, TvqPDDictionary* streamDictionary);
};
