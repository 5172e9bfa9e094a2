// What a damaged file holds, found by reading it once from start to end:
// every "N G obj" header (the last one of a number wins, as in an update),
// every "trailer" keyword, and which objects look like catalogs,
// information dictionaries, object streams and cross-reference streams. The
// cross-reference reader rebuilds its table from this when the file's own
// cross-reference data cannot be read or points to the wrong places.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "PlatformStream.h"

class TvqPDXRefScan {
public:
    struct Header {
        int32_t generation;
        int64_t offset; // of the object number, in the file
    };

    // Reads the whole file in blocks; memory stays at one block.
    explicit TvqPDXRefScan(PlatformStream& platform);

    const std::unordered_map<int32_t, Header>& Objects() const { return objects_; }
    // Offsets right after each "trailer" keyword, in file order.
    const std::vector<int64_t>& Trailers() const { return trailers_; }
    // Object numbers whose dictionary names the kind early on, in file order
    // (a hint: the object itself decides).
    const std::vector<int32_t>& Catalogs() const { return catalogs_; }
    const std::vector<int32_t>& InfoDictionaries() const { return infos_; }
    const std::vector<int32_t>& ObjectStreams() const { return objectStreams_; }
    const std::vector<int32_t>& XRefStreams() const { return xrefStreams_; }
    int32_t HighestNumber() const { return highest_; }

private:
    void HeaderAt(const std::string& bytes, size_t keyword, int64_t base, bool atFileStart);
    void Classify(const std::string& bytes, size_t from, int32_t number);

    std::unordered_map<int32_t, Header> objects_;
    std::vector<int64_t> trailers_;
    std::vector<int32_t> catalogs_, infos_, objectStreams_, xrefStreams_;
    int32_t highest_ = 0;
};
