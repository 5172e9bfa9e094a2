#include "PDCollection.h"

#include <utility>

#include "Leafwright.h"

TvqPDObjectPtr TvqPDCollection::Put(TvqPDObjectPtr object) {
    if (!object) throw ExMisuse("A null object was given");
    int32_t number = object->ObjectNumber();
    if (number < 0 || number > vqLimits::kMaxObjectNumber) throw ExInvalidObject();
    if (number >= Size()) objects_.resize(static_cast<size_t>(number) + 1);
    return std::exchange(objects_[number], std::move(object));
}

void TvqPDCollection::Release(int32_t number) {
    if (number < 0 || number >= Size()) return;
    objects_[number].reset();
    if (number >= static_cast<int32_t>(released_.size())) released_.resize(objects_.size());
    released_[number] = true;
}
