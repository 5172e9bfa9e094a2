// A PDF array and its element storage.
//
// Sharing: the elements live in a TvqArray held by std::shared_ptr. A Clone of
// an array wraps the same storage, so an element added through one array is
// seen through the other; the storage and its elements are freed with the last
// array that holds it. CopyFrom, by contrast, copies every element.
#pragma once

#include <vector>

#include "PDBaseObject.h"

class TvqPDIndirectRef;
class TvqPDObjectResolver;

// The owned elements of one or more arrays, with the document their
// references resolve through.
class TvqArray final : public TvqObject {
public:
    explicit TvqArray(TvqPDObjectResolver* document) : document_(document) {}

    TvqPDObjectResolver* Document() const { return document_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TvqPDBaseObject* At(int index) const {
        return index >= 0 && index < Count() ? items_[index].get() : nullptr;
    }
    void Add(TvqPDObjectPtr object);
    // Inserts before index, clamped to 0..Count.
    void Insert(TvqPDObjectPtr object, int index);
    // Puts the object in place of element index (0..Count-1).
    void Replace(int index, TvqPDObjectPtr object);

private:
    TvqPDObjectResolver* document_;
    std::vector<TvqPDObjectPtr> items_;
};

class TvqPDArray final : public TvqPDBaseObject {
public:
    explicit TvqPDArray(TvqPDObjectResolver* document);
    TvqPDArray(TvqPDObjectResolver* document, int32_t number, int32_t generation);
    TvqPDArray(std::shared_ptr<TvqArray> storage, int32_t number, int32_t generation);

    static bool Matches(const TvqPDBaseObject& object) { return object.IsArray(); }
    bool IsArray() const override { return true; }
    TvqPDObjectKind Kind() const override { return okArray; }

    const std::shared_ptr<TvqArray>& Storage() const { return storage_; }
    TvqPDObjectResolver* Document() const { return storage_->Document(); }

    int Count() const { return storage_->Count(); }
    // Element index; a reference comes back as the document's object of that
    // number (nullptr when there is none). nullptr outside 0..Count-1.
    TvqPDBaseObject* Item(int index) const;
    // Item(index) as a T; nullptr when absent or of another kind.
    template <class T> T* ItemAs(int index) const { return ::As<T>(Item(index)); }
    // Element index as stored; nullptr outside 0..Count-1.
    TvqPDBaseObject* RawItem(int index) const { return storage_->At(index); }
    // A clone of Item(index), or a new null when there is none.
    TvqPDObjectPtr ItemCopy(int index) const;
    // Appends the object (nullptr raises ExMisuse) and sets Modified.
    void Add(TvqPDObjectPtr object);
    // Inserts the object before index (clamped to 0..Count); sets Modified.
    void Insert(TvqPDObjectPtr object, int index);
    // Puts the object in place of element index; outside 0..Count-1 nothing
    // happens. Sets Modified.
    void Replace(int index, TvqPDObjectPtr object);

    // Appends every reference among the elements, descending into nested
    // arrays and dictionaries, in element order.
    void CollectReferences(std::vector<TvqPDIndirectRef*>& list) const {
        CollectReferencesOf(*this, list);
    }

    // A new array on the same storage: the two share their elements.
    TvqPDObjectPtr Clone() const override;
    // Copies number and generation, then appends a copy of every element of
    // the source (containers on this array's document).
    void CopyFrom(const TvqPDBaseObject& source) override;

private:
    std::shared_ptr<TvqArray> storage_;
};
