#include "PDDictionary.h"

#include <algorithm>

#include "Leafwright.h"
#include "PDName.h"
#include "PDNull.h"

namespace {

bool KeyLess(const TvqDict::Entry& a, const TvqDict::Entry& b) {
    return a.key < b.key;
}

} // namespace

void TvqDict::Add(std::string key, TvqPDObjectPtr value) {
    if (!value) throw ExMisuse("A null object was given");
    bool staysSorted =
        sortedCount_ == entries_.size() && (entries_.empty() || entries_.back().key <= key);
    entries_.push_back({std::move(key), std::move(value)});
    if (staysSorted) sortedCount_ = entries_.size();
}

void TvqDict::Sort() {
    if (sortedCount_ == entries_.size()) return;
    // With C, D, then B, C appended, the prefix is 2 and the merge gives B, C, C, D, the older C
    // first.
    auto middle = entries_.begin() + static_cast<std::ptrdiff_t>(sortedCount_);
    std::stable_sort(middle, entries_.end(), KeyLess);
    // Merging keeps the sorted prefix's entries ahead of equal keys appended
    // later, as one stable sort of the whole list would.
    std::inplace_merge(entries_.begin(), middle, entries_.end(), KeyLess);
    sortedCount_ = entries_.size();
}

int TvqDict::Find(std::string_view key) {
    Sort();
    // The search stops at the first greater key, so the entry before it is the last of its run: in
    // A, B, B, C a lookup of B stops at 3 and returns 2. The test for begin() comes first because
    // nothing precedes it.
    auto last = std::upper_bound(entries_.begin(), entries_.end(), key,
                                 [](std::string_view k, const Entry& e) { return k < e.key; });
    if (last == entries_.begin() || std::prev(last)->key != key) return -1;
    return static_cast<int>(std::prev(last) - entries_.begin());
}

void TvqDict::RemoveAt(int index) {
    if (index < 0 || index >= Count()) return;
    entries_.erase(entries_.begin() + index);
    // Removal keeps the order, so a sorted prefix that loses an entry is just one shorter.
    if (static_cast<size_t>(index) < sortedCount_) --sortedCount_;
}

TvqPDDictionary::TvqPDDictionary(TvqPDObjectResolver* document)
    : storage_(std::make_shared<TvqDict>(document)) {
    SetModified(true);
}

TvqPDDictionary::TvqPDDictionary(TvqPDObjectResolver* document, int32_t number, int32_t generation)
    : TvqPDBaseObject(number, generation), storage_(std::make_shared<TvqDict>(document)) {
    SetModified(true);
}

TvqPDDictionary::TvqPDDictionary(std::shared_ptr<TvqDict> storage, int32_t number,
                                 int32_t generation)
    : TvqPDBaseObject(number, generation), storage_(std::move(storage)) {
    if (!storage_) throw ExMisuse("A null object was given");
    SetModified(true);
}

bool TvqPDDictionary::IsDictionaryOfType(std::string_view type) {
    TvqPDBaseObject* value = LookupRaw("Type");
    // /Types counts only when /Type is absent, not when /Type has another value.
    if (!value) value = LookupRaw("Types");
    return value && value->IsNameEqual(type);
}

const std::string& TvqPDDictionary::KeyAt(int index) const {
    static const std::string kNoKey;
    const TvqDict::Entry* entry = storage_->At(index);
    return entry ? entry->key : kNoKey;
}

TvqPDBaseObject* TvqPDDictionary::RawValueAt(int index) const {
    const TvqDict::Entry* entry = storage_->At(index);
    return entry ? entry->value.get() : nullptr;
}

TvqPDBaseObject* TvqPDDictionary::ValueAt(int index) const {
    return Resolved(RawValueAt(index), Document());
}

TvqPDBaseObject* TvqPDDictionary::LookupRaw(std::string_view key) {
    // Find gives -1 for a missing key, which RawValueAt turns into nullptr.
    return RawValueAt(storage_->Find(key));
}

TvqPDBaseObject* TvqPDDictionary::Lookup(std::string_view key) {
    return Resolved(LookupRaw(key), Document());
}

TvqPDObjectPtr TvqPDDictionary::LookupCopy(std::string_view key) {
    TvqPDBaseObject* value = Lookup(key);
    return value ? value->Clone() : std::make_unique<TvqPDNull>();
}

void TvqPDDictionary::AddEntry(std::string key, TvqPDObjectPtr value) {
    storage_->Add(std::move(key), std::move(value));
    SetModified(true);
}

void TvqPDDictionary::AddNameEntry(const TvqPDBaseObject& name, TvqPDObjectPtr value) {
    if (const auto* key = name.As<TvqPDName>()) storage_->Add(key->Text(), std::move(value));
    SetModified(true);
}

void TvqPDDictionary::SetEntry(std::string key, TvqPDObjectPtr value) {
    // Removal must come first, since a lookup after the append would find and free the new entry.
    // Older duplicates stay, but the new one sorts behind them and wins.
    RemoveEntry(key);
    AddEntry(std::move(key), std::move(value));
}

void TvqPDDictionary::RemoveEntry(std::string_view key) {
    int index = storage_->Find(key);
    if (index < 0) return;
    storage_->RemoveAt(index);
    SetModified(true);
}

TvqPDObjectPtr TvqPDDictionary::Clone() const {
    auto copy = std::make_unique<TvqPDDictionary>(Document(), ObjectNumber(), Generation());
    for (int i = 0; i < Count(); ++i) {
        const TvqDict::Entry* entry = storage_->At(i);
        copy->storage_->Add(entry->key, entry->value->Clone());
    }
    copy->storage_->Sort();
    return copy;
}

void TvqPDDictionary::CopyFrom(const TvqPDBaseObject& source) {
    const auto& dictionary = SameKind<TvqPDDictionary>(source);
    TvqPDBaseObject::CopyFrom(source);
    // Counted first, so that copying a dictionary into itself ends.
    int count = dictionary.Count();
    // Entries already here stay, and a copied one with the same key wins the next lookup. Key and
    // value are copied before the append, so growth of the list cannot invalidate entry while it
    // is read.
    for (int i = 0; i < count; ++i) {
        const TvqDict::Entry* entry = dictionary.storage_->At(i);
        AddEntry(entry->key, CopyOf(*entry->value, Document()));
    }
}
