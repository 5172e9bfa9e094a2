// The copies a target document made of the objects of the source documents
// it took pages from, so that an object several imported pages reach is
// copied once. Each source has a map of its own for as long as the target
// takes pages from it, whatever pages of other sources come in between; a
// target opened anew starts empty, and a source that goes (closed, or its
// copies left half made) is forgotten.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "PDBaseDoc.h"

class TvqPDImportMap {
public:
    // What became of an indirect source object: the number of its copy in
    // the target (0 when the copy leaves it out), and whether it is an array,
    // a dictionary or a stream (held by reference) or a plain value.
    struct Copy {
        int32_t number;
        bool container;
    };
    // By the source object's number, so that an object the source let go of
    // and read again is still known, and a reference to it is answered
    // without reading it.
    using Copies = std::unordered_map<int32_t, Copy>;

    // The copies from source into target; all maps are emptied when target
    // is another core than at the last call.
    Copies& For(const TvqPDBaseDoc& source, const TvqPDBaseDoc& target) {
        if (target.Serial() != target_) {
            maps_.clear();
            target_ = target.Serial();
        }
        return maps_[source.Serial()];
    }
    void Forget(const TvqPDBaseDoc& source) { maps_.erase(source.Serial()); }
    void Clear() { maps_.clear(); }

private:
    uint64_t target_ = 0;
    // By the serial of the source core.
    std::unordered_map<uint64_t, Copies> maps_;
};
