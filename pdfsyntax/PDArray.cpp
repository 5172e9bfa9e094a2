#include "PDArray.h"

#include <algorithm>

#include "Leafwright.h"
#include "PDNull.h"

void TvqArray::Add(TvqPDObjectPtr object) {
    if (!object) throw ExMisuse("A null object was given");
    items_.push_back(std::move(object));
}

void TvqArray::Insert(TvqPDObjectPtr object, int index) {
    if (!object) throw ExMisuse("A null object was given");
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, std::move(object));
}

void TvqArray::Replace(int index, TvqPDObjectPtr object) {
    if (!object) throw ExMisuse("A null object was given");
    if (index >= 0 && index < Count()) items_[static_cast<size_t>(index)] = std::move(object);
}

TvqPDArray::TvqPDArray(TvqPDObjectResolver* document)
    : storage_(std::make_shared<TvqArray>(document)) {}

TvqPDArray::TvqPDArray(TvqPDObjectResolver* document, int32_t number, int32_t generation)
    : TvqPDBaseObject(number, generation), storage_(std::make_shared<TvqArray>(document)) {}

TvqPDArray::TvqPDArray(std::shared_ptr<TvqArray> storage, int32_t number, int32_t generation)
    : TvqPDBaseObject(number, generation), storage_(std::move(storage)) {
    if (!storage_) throw ExMisuse("A null object was given");
}

TvqPDBaseObject* TvqPDArray::Item(int index) const {
    return Resolved(storage_->At(index), storage_->Document());
}

TvqPDObjectPtr TvqPDArray::ItemCopy(int index) const {
    TvqPDBaseObject* item = Item(index);
    return item ? item->Clone() : std::make_unique<TvqPDNull>();
}

void TvqPDArray::Add(TvqPDObjectPtr object) {
    storage_->Add(std::move(object));
    SetModified(true);
}

void TvqPDArray::Insert(TvqPDObjectPtr object, int index) {
    storage_->Insert(std::move(object), index);
    SetModified(true);
}

void TvqPDArray::Replace(int index, TvqPDObjectPtr object) {
    storage_->Replace(index, std::move(object));
    SetModified(true);
}

TvqPDObjectPtr TvqPDArray::Clone() const {
    auto copy = std::make_unique<TvqPDArray>(storage_, ObjectNumber(), Generation());
    // The flag belongs to the wrapper and not to the shared storage, so it is carried over by
    // hand.
    copy->SetModified(Modified());
    return copy;
}

void TvqPDArray::CopyFrom(const TvqPDBaseObject& source) {
    const auto& array = SameKind<TvqPDArray>(source);
    TvqPDBaseObject::CopyFrom(source);
    // Counted first: copying an array into itself (or into an array on the
    // same storage) must not keep finding the elements it appends.
    int count = array.Count();
    // RawItem keeps a reference a reference; following it would copy the target and could run in
    // circles. An array of three copied into itself ends with six elements.
    for (int i = 0; i < count; ++i)
        Add(CopyOf(*array.RawItem(i), Document()));
}
