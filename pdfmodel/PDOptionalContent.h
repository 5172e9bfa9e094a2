// The optional-content groups (layers) that copied pages bring along. A page
// copy takes the groups its content names with it like any other object;
// whether a group is shown, though, is said once for the whole file, in the
// catalog's /OCProperties. This keeps, for each source, which of its groups
// were copied and how the source showed them (the order of its layer list
// and which groups are off), so that the document written declares each
// copied group with its default state: without that, a layer that is off
// would be drawn in every copy. Groups of different sources stay distinct.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "PDImportMap.h"

class TvqPDArray;
class TvqPDDictionary;

class TvqPDOptionalContent {
public:
    // A page of source was copied; copies is what the copies from it made
    // so far, sourceCatalog its catalog (read at the first page).
    void Note(uint64_t source, TvqPDDictionary* sourceCatalog,
              const TvqPDImportMap::Copies& copies);
    // Later copies from source are other objects, and so other groups.
    void Forget(uint64_t source) { open_.erase(source); }
    // Declares the copied groups in the catalog's /OCProperties, after the
    // groups it declares itself.
    void WriteInto(TvqPDDictionary& catalog);
    void Clear();

private:
    // An entry of a layer list: a group, a label, or a nested list.
    struct Entry {
        int32_t group = 0;
        bool isLabel = false;
        std::string label;
        bool labelIsHex = false;
        std::vector<Entry> list;
    };
    struct Source {
        // The source's groups in the order of its /OCGs, and which are off.
        std::vector<int32_t> groups;
        std::unordered_set<int32_t> off;
        std::vector<Entry> order;
        bool ordered = false;
        // The source group's number to its copy's.
        std::unordered_map<int32_t, int32_t> copied;
    };
    static Source Read(TvqPDDictionary* catalog);
    static std::vector<Entry> ReadOrder(TvqPDArray& list, int depth);
    // The list with only the copied groups, and the labels of what stays.
    static void AddOrder(const std::vector<Entry>& entries, const Source& source, TvqPDArray& into);

    std::vector<Source> sources_;
    // The sources still copied from, by serial, to their index.
    std::unordered_map<uint64_t, size_t> open_;
};
