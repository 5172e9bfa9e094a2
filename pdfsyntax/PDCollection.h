// A document's table of indirect objects, indexed by object number. The table
// owns what it holds.
#pragma once

#include <vector>

#include "Limits.h"
#include "PDBaseObject.h"

class TvqPDObjectResolver;

class TvqPDCollection final : public TvqObject {
public:
    explicit TvqPDCollection(TvqPDObjectResolver* document) : document_(document) {}

    TvqPDObjectResolver* Document() const { return document_; }
    // Stores the object under its ObjectNumber, growing the table until the
    // number fits, and hands back the object that was stored there before (the
    // caller decides whether it lives on). nullptr raises ExMisuse, a number
    // outside 0..vqLimits::kMaxObjectNumber ExInvalidObject.
    TvqPDObjectPtr Put(TvqPDObjectPtr object);
    // The object stored under the number, or nullptr.
    TvqPDBaseObject* Get(int32_t number) const {
        return number >= 0 && number < Size() ? objects_[number].get() : nullptr;
    }
    // One past the highest number the table has room for.
    int32_t Size() const { return static_cast<int32_t>(objects_.size()); }
    // Frees the object under the number, which stays taken: a file written
    // page by page lets go of what it has written.
    void Release(int32_t number);
    // Frees the object under the number, which may be stored again: it is
    // read from the file anew when next needed.
    void Forget(int32_t number) {
        if (number >= 0 && number < Size()) objects_[number].reset();
    }
    bool IsReleased(int32_t number) const {
        return number >= 0 && number < static_cast<int32_t>(released_.size()) && released_[number];
    }

private:
    std::vector<TvqPDObjectPtr> objects_;
    std::vector<bool> released_;
    TvqPDObjectResolver* document_;
};
