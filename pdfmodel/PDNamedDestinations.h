// The destinations a document names: the catalog's /Dests dictionary (keyed
// by names) and the /Dests tree of /Names (keyed by strings). The tree is
// read once, on the first lookup that needs it, so copying many items or
// links costs one walk of it. The answers point into the document and are
// good as long as its objects are.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "PDBaseObject.h"

class TvqPDArray;
class TvqPDDictionary;

// What a destination array says after its page (the fit and at most four
// numbers), as direct values of their own; a parameter that is neither a
// name nor a number becomes null.
std::vector<TvqPDObjectPtr> DestinationView(TvqPDArray& destination);

class TvqPDNamedDestinations {
public:
    explicit TvqPDNamedDestinations(TvqPDDictionary* catalog) : catalog_(catalog) {}

    // The destination array a destination value stands for: an array itself,
    // a name or string looked up, and for a dictionary its /D.
    TvqPDArray* Explicit(TvqPDBaseObject* value);

private:
    TvqPDBaseObject* Lookup(TvqPDBaseObject& key);
    // Every key of the tree with its value (the first one of a key counts);
    // each node is read once, so loops through /Kids end.
    void ReadTree();

    TvqPDDictionary* catalog_;
    std::optional<std::unordered_map<std::string, TvqPDBaseObject*>> tree_;
};
