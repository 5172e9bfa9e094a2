#include "PDCollection.h"

#include <utility>

#include "Leafwright.h"

TvqPDObjectPtr TvqPDCollection::Put(TvqPDObjectPtr object) {
    if (!object) throw ExInvalidObject();
    int32_t number = object->ObjectNumber();
    if (number < 0 || number > vqLimits::kMaxObjectNumber) throw ExInvalidObject();
    if (number >= Size()) objects_.resize(static_cast<size_t>(number) + 1);
    return std::exchange(objects_[number], std::move(object));
}
