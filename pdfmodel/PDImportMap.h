// The copies a target document made of the objects of one source document,
// so that an object several imported pages reach is copied once. The target
// keeps the map while it takes pages from the same source; pages from
// another source, or either document opened anew, start an empty map.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "PDBaseDoc.h"

class TvqPDImportMap {
public:
    // Source object to the number of its copy in the target; 0 for an object
    // that the copy leaves out.
    using Copies = std::unordered_map<const TvqPDBaseObject*, int32_t>;

    // The copies from source into target, emptied when either core is another
    // than at the last call.
    Copies& For(const TvqPDBaseDoc& source, const TvqPDBaseDoc& target) {
        if (source.Serial() != source_ || target.Serial() != target_) {
            copies_.clear();
            source_ = source.Serial();
            target_ = target.Serial();
        }
        return copies_;
    }
    void Clear() { copies_.clear(); }

private:
    uint64_t source_ = 0;
    uint64_t target_ = 0;
    Copies copies_;
};
