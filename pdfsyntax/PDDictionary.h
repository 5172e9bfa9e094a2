// A PDF dictionary and its entry storage.
//
// Key order: entries live in one list of (key, value) pairs. AddEntry appends
// at the end, so KeyAt gives insertion order until the next lookup (LookupRaw,
// Lookup, LookupCopy, IsDictionaryOfType, SetEntry, RemoveEntry), which orders
// the whole list by key, ascending, by byte comparison and stably (entries with
// the same key keep their order). A lookup returns the last entry of a run of
// identical keys. The storage remembers how long its sorted prefix is, so a
// lookup on a sorted list is a binary search and entries appended since the
// last sort are sorted and merged in, not the whole list again.
//
// Sharing: the entries live in a TvqDict held by std::shared_ptr, freed with
// the last dictionary that holds it. A Clone is deep: a new storage with a
// clone of every value.
#pragma once

#include <string>
#include <vector>

#include "PDBaseObject.h"

class TvqPDIndirectRef;
class TvqPDObjectResolver;

// The owned entries of a dictionary, with the document its references resolve
// through.
class TvqDict final : public TvqObject {
public:
    struct Entry {
        std::string key;
        TvqPDObjectPtr value;
    };

    explicit TvqDict(TvqPDObjectResolver* document) : document_(document) {}

    TvqPDObjectResolver* Document() const { return document_; }
    void SetDocument(TvqPDObjectResolver* document) { document_ = document; }
    int Count() const { return static_cast<int>(entries_.size()); }
    // Entry index in the list's current order; nullptr out of range.
    const Entry* At(int index) const {
        return index >= 0 && index < Count() ? &entries_[index] : nullptr;
    }
    // Appends without looking for the key.
    void Add(std::string key, TvqPDObjectPtr value);
    // Sorts, then gives the index of the last entry with this key, or -1.
    int Find(std::string_view key);
    // Removes and frees entry index.
    void RemoveAt(int index);
    // Orders the list by key (stable); cheap when it is already ordered.
    void Sort();

private:
    TvqPDObjectResolver* document_;
    std::vector<Entry> entries_;
    // The first sortedCount_ entries are in key order.
    size_t sortedCount_ = 0;
};

class TvqPDDictionary final : public TvqPDBaseObject {
public:
    // Dictionaries start out Modified.
    explicit TvqPDDictionary(TvqPDObjectResolver* document);
    TvqPDDictionary(TvqPDObjectResolver* document, int32_t number, int32_t generation);
    TvqPDDictionary(std::shared_ptr<TvqDict> storage, int32_t number, int32_t generation);

    static bool Matches(const TvqPDBaseObject& object) { return object.IsDictionary(); }
    bool IsDictionary() const override { return true; }
    TvqPDObjectKind Kind() const override { return okDictionary; }
    bool IsDictionaryOfType(std::string_view type) override;

    const std::shared_ptr<TvqDict>& Storage() const { return storage_; }
    TvqPDObjectResolver* Document() const { return storage_->Document(); }
    void SetDocument(TvqPDObjectResolver* document) { storage_->SetDocument(document); }

    int Count() const { return storage_->Count(); }
    // Key of entry index (without slash); empty out of range.
    const std::string& KeyAt(int index) const;
    // Value of entry index as stored; nullptr out of range.
    TvqPDBaseObject* RawValueAt(int index) const;
    // Like RawValueAt, with a reference resolved through the document.
    TvqPDBaseObject* ValueAt(int index) const;
    // Value of the key as stored; nullptr when absent.
    TvqPDBaseObject* LookupRaw(std::string_view key);
    // Like LookupRaw, with a reference resolved through the document.
    TvqPDBaseObject* Lookup(std::string_view key);
    // Lookup(key) as a T; nullptr when absent or of another kind.
    template <class T> T* LookupAs(std::string_view key) { return ::As<T>(Lookup(key)); }
    // A clone of Lookup(key), or a new null when there is none.
    TvqPDObjectPtr LookupCopy(std::string_view key);

    // Appends the entry (nullptr raises ExMisuse); sets Modified.
    void AddEntry(std::string key, TvqPDObjectPtr value);
    // AddEntry under the name's text when name is a name (the value is freed
    // otherwise); sets Modified in any case.
    void AddNameEntry(const TvqPDBaseObject& name, TvqPDObjectPtr value);
    // Removes one entry of the key, then appends the new one.
    void SetEntry(std::string key, TvqPDObjectPtr value);
    // Removes and frees the entry a lookup of the key finds; sets Modified
    // when there was one.
    void RemoveEntry(std::string_view key);
    // Lets go of every entry, for a dictionary written away whose number is
    // all that is needed of it from then on.
    void RemoveAll() { storage_ = std::make_shared<TvqDict>(storage_->Document()); }

    // Appends every reference among the values, descending into nested arrays
    // and dictionaries, in entry order.
    void CollectReferences(std::vector<TvqPDIndirectRef*>& list) const {
        CollectReferencesOf(*this, list);
    }

    // A deep copy: new storage on the same document with a clone of every
    // value, sorted; Modified.
    TvqPDObjectPtr Clone() const override;
    // Copies number and generation, then appends a copy of every entry of the
    // source in its current order (containers on this dictionary's document).
    void CopyFrom(const TvqPDBaseObject& source) override;

private:
    std::shared_ptr<TvqDict> storage_;
};
