/*
 * Carries the layer settings of source documents over to the catalog of a target. Note reads a
 * source's settings once through Read and ReadOrder, then records with each call which groups have
 * a copy by now. WriteInto turns that record into references, translating group numbers through
 * the copied map and leaving out groups without a copy. The two sides share sources_, where a
 * source stays after Forget, so its groups are still written.
 */
#include "PDOptionalContent.h"

#include "Limits.h"
#include "PDArray.h"
#include "PDDictionary.h"
#include "PDIndirectRef.h"
#include "PDName.h"
#include "PDString.h"

namespace {

// The numbers of the groups an array names by reference.
std::vector<int32_t> GroupsIn(TvqPDArray* array) {
    std::vector<int32_t> groups;
    // A missing array and one over the limit both give an empty list.
    if (!array || size_t(array->Count()) > vqLimits::kMaxLayers) return groups;
    // RawItem leaves the reference unresolved; its number is the key by which Note finds the copy.
    for (int i = 0; i < array->Count(); ++i)
        if (const TvqPDBaseObject* item = array->RawItem(i); item && item->IsReference())
            groups.push_back(item->ObjectNumber());
    return groups;
}

// The dictionary's entry as an array of its own, made when missing.
TvqPDArray& ArrayEntry(TvqPDDictionary& dictionary, const std::string& key) {
    if (TvqPDArray* array = dictionary.LookupAs<TvqPDArray>(key)) return *array;
    dictionary.SetEntry(key, std::make_unique<TvqPDArray>(dictionary.Document()));
    return *dictionary.Lookup(key)->As<TvqPDArray>();
}

TvqPDDictionary& DictionaryEntry(TvqPDDictionary& dictionary, const std::string& key) {
    if (TvqPDDictionary* entry = dictionary.LookupAs<TvqPDDictionary>(key)) return *entry;
    dictionary.SetEntry(key, std::make_unique<TvqPDDictionary>(dictionary.Document()));
    return *dictionary.Lookup(key)->As<TvqPDDictionary>();
}

} // namespace

void TvqPDOptionalContent::Note(uint64_t source, TvqPDDictionary* sourceCatalog,
                                const TvqPDImportMap::Copies& copies) {
    // The index is the size before the push below, so it names the new element. A serial that was
    // forgotten gets a second Source here, and its earlier one keeps its own copies.
    auto [open, first] = open_.try_emplace(source, sources_.size());
    if (first) sources_.push_back(Read(sourceCatalog));
    Source& groups = sources_[open->second];
    // Nothing is left to find once each group has its copy; a source without groups stops here too
    // (0 == 0).
    if (groups.copied.size() == groups.groups.size()) return;
    for (const int32_t group : groups.groups) {
        const auto copy = copies.find(group);
        // A group without a positive number yet is passed over, and a later call can still record
        // it.
        if (copy != copies.end() && copy->second.number > 0)
            groups.copied.emplace(group, copy->second.number);
    }
}

// Appends on each call without looking for groups already listed, so call it once for a catalog.
void TvqPDOptionalContent::WriteInto(TvqPDDictionary& catalog) {
    bool any = false;
    for (const Source& source : sources_)
        any = any || !source.copied.empty();
    // Leaves before the calls below would create an empty /OCProperties.
    if (!any) return;
    TvqPDDictionary& properties = DictionaryEntry(catalog, "OCProperties");
    TvqPDArray& groups = ArrayEntry(properties, "OCGs");
    TvqPDDictionary& shown = DictionaryEntry(properties, "D");
    // A configuration that starts from all groups off lists those shown.
    const TvqPDBaseObject* base = shown.Lookup("BaseState");
    // This is the target's own base state, which may differ from the source's; off was worked out
    // by Read without regard to it.
    const bool offByDefault = base && base->IsNameEqual("OFF");
    for (const Source& source : sources_) {
        if (source.copied.empty()) continue;
        for (const int32_t group : source.groups) {
            const auto copy = source.copied.find(group);
            if (copy == source.copied.end()) continue;
            groups.Add(std::make_unique<TvqPDIndirectRef>(copy->second, 0));
            const bool off = source.off.count(group) != 0;
            // Only a state that differs from the target's default needs an entry. With a base of
            // OFF, a shown group goes into /ON and a hidden one into neither list.
            if (off != offByDefault)
                ArrayEntry(shown, off ? "OFF" : "ON")
                    .Add(std::make_unique<TvqPDIndirectRef>(copy->second, 0));
        }
        if (source.ordered) AddOrder(source.order, source, ArrayEntry(shown, "Order"));
    }
}

// Both go together, because open_ holds indexes into sources_.
void TvqPDOptionalContent::Clear() {
    sources_.clear();
    open_.clear();
}

TvqPDOptionalContent::Source TvqPDOptionalContent::Read(TvqPDDictionary* catalog) {
    Source source;
    TvqPDDictionary* properties =
        catalog ? catalog->LookupAs<TvqPDDictionary>("OCProperties") : nullptr;
    if (!properties) return source;
    source.groups = GroupsIn(properties->LookupAs<TvqPDArray>("OCGs"));
    TvqPDDictionary* shown = properties->LookupAs<TvqPDDictionary>("D");
    if (!shown) return source;
    const TvqPDBaseObject* base = shown->Lookup("BaseState");
    if (base && base->IsNameEqual("OFF")) {
        const std::vector<int32_t> on = GroupsIn(shown->LookupAs<TvqPDArray>("ON"));
        const std::unordered_set<int32_t> shownGroups(on.begin(), on.end());
        // Everything not listed in /ON is off: groups 4, 5 and 6 with 5 in /ON give off = {4, 6}.
        for (const int32_t group : source.groups)
            if (shownGroups.count(group) == 0) source.off.insert(group);
    } else {
        for (const int32_t group : GroupsIn(shown->LookupAs<TvqPDArray>("OFF")))
            source.off.insert(group);
    }
    if (TvqPDArray* order = shown->LookupAs<TvqPDArray>("Order")) {
        // Kept apart from the list itself, since an /Order that is empty still counts as present.
        source.ordered = true;
        source.order = ReadOrder(*order, 0);
    }
    return source;
}

std::vector<TvqPDOptionalContent::Entry> TvqPDOptionalContent::ReadOrder(TvqPDArray& list,
                                                                         int depth) {
    std::vector<Entry> entries;
    // The depth limit ends a list that contains itself. A list cut off here comes back empty, and
    // AddOrder drops it when it is nested.
    if (depth >= vqLimits::kMaxLayerOrderDepth || size_t(list.Count()) > vqLimits::kMaxLayers)
        return entries;
    for (int i = 0; i < list.Count(); ++i) {
        Entry entry;
        const TvqPDBaseObject* raw = list.RawItem(i);
        if (raw && raw->IsReference()) {
            entry.group = raw->ObjectNumber();
            // A list stored as an object of its own is a nested list, not a
            // group.
            if (TvqPDArray* nested = list.ItemAs<TvqPDArray>(i)) {
                // AddOrder tells a group from a list by a number other than 0, so the number of
                // the list object must not stay.
                entry.group = 0;
                entry.list = ReadOrder(*nested, depth + 1);
            }
        } else if (TvqPDArray* nested = list.ItemAs<TvqPDArray>(i)) {
            entry.list = ReadOrder(*nested, depth + 1);
        } else if (const auto* label = As<TvqPDString>(raw)) {
            entry.isLabel = true;
            // The raw text and the hex flag belong together: AddOrder builds the new string from
            // both.
            entry.label = label->RawText();
            entry.labelIsHex = label->IsHex();
        } else {
            // Any other item, such as a number, leaves no entry.
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void TvqPDOptionalContent::AddOrder(const std::vector<Entry>& entries, const Source& source,
                                    TvqPDArray& into) {
    for (const Entry& entry : entries) {
        // The order of the tests matters: an entry that is neither a label nor a group is taken as
        // a list, even an empty one.
        if (entry.isLabel) {
            into.Add(std::make_unique<TvqPDString>(entry.label, entry.labelIsHex));
        } else if (entry.group != 0) {
            if (const auto copy = source.copied.find(entry.group); copy != source.copied.end())
                into.Add(std::make_unique<TvqPDIndirectRef>(copy->second, 0));
        } else {
            auto list = std::make_unique<TvqPDArray>(into.Document());
            // Filled before it is judged, so inner lists that came to nothing are already gone.
            AddOrder(entry.list, source, *list);
            // A list left with nothing but its label says nothing.
            bool groups = false;
            // Looks for anything but a string. A label followed by group 7 shrinks to the label
            // when 7 was not copied, and the list is dropped; a nested list that stayed keeps its
            // parent. The outermost entries go straight into /Order without this test, so labels
            // there remain.
            for (int i = 0; i < list->Count() && !groups; ++i)
                groups = !list->RawItem(i)->IsString();
            if (groups) into.Add(std::move(list));
        }
    }
}
