/*
 * Resolves a destination value of a PDF to its array and copies the part behind the page. Explicit
 * sends names and strings through Lookup, which asks the catalog's /Dests first and then a map
 * that ReadTree fills from the /Names tree. The map holds plain pointers to values of the
 * document, while DestinationView returns clones that belong to the caller.
 */
#include "PDNamedDestinations.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "PDArray.h"
#include "PDDictionary.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDString.h"

namespace {

// After its page a destination array holds the fit and at most four numbers
// (FitR).
constexpr int kMaxDestinationParameters = 5;

} // namespace

std::vector<TvqPDObjectPtr> DestinationView(TvqPDArray& destination) {
    std::vector<TvqPDObjectPtr> view;
    // Item 0 is the page. An array of 9 items gives min(8, 5) = 5, and an empty one gives -1, so
    // the loop does not run.
    const int last = std::min(destination.Count() - 1, kMaxDestinationParameters);
    for (int i = 1; i <= last; ++i) {
        const TvqPDBaseObject* parameter = destination.Item(i);
        if (parameter && (parameter->IsName() || parameter->IsNumber())) {
            TvqPDObjectPtr copy = parameter->Clone();
            // The clone of an indirect parameter still carries the number of its source object,
            // which would be wrong for a direct value in another array.
            copy->SetObjectNumber(-1);
            copy->SetGeneration(-1);
            copy->SetWritten(false);
            view.push_back(std::move(copy));
        } else {
            // The null holds the place, so later parameters keep their positions.
            view.push_back(std::make_unique<TvqPDNull>());
        }
    }
    return view;
}

TvqPDArray* TvqPDNamedDestinations::Explicit(TvqPDBaseObject* value) {
    if (value && (value->IsName() || value->IsString())) value = Lookup(*value);
    // Tested after the lookup, because a name may stand for a dictionary whose /D holds the array.
    // A /D that is itself a name is not looked up again and gives nullptr.
    if (TvqPDDictionary* dict = As<TvqPDDictionary>(value)) value = dict->Lookup("D");
    return As<TvqPDArray>(value);
}

TvqPDBaseObject* TvqPDNamedDestinations::Lookup(TvqPDBaseObject& key) {
    const auto* name = key.As<TvqPDName>();
    // Explicit passes names and strings alone, so a key that is no name is a string here.
    const std::string text = name ? name->Text() : key.As<TvqPDString>()->Bytes();
    if (TvqPDDictionary* dests = catalog_ ? catalog_->LookupAs<TvqPDDictionary>("Dests") : nullptr)
        if (TvqPDBaseObject* value = dests->Lookup(text)) return value;
    if (!tree_) ReadTree();
    const auto found = tree_->find(text);
    return found == tree_->end() ? nullptr : found->second;
}

void TvqPDNamedDestinations::ReadTree() {
    // Set before the early return below: an empty map marks the tree as read even when the
    // document has none.
    tree_.emplace();
    TvqPDDictionary* names = catalog_ ? catalog_->LookupAs<TvqPDDictionary>("Names") : nullptr;
    TvqPDDictionary* root = names ? names->LookupAs<TvqPDDictionary>("Dests") : nullptr;
    if (!root) return;
    std::unordered_set<const TvqPDDictionary*> seen{root};
    std::vector<TvqPDDictionary*> pending{root};
    while (!pending.empty()) {
        TvqPDDictionary* node = pending.back();
        pending.pop_back();
        if (TvqPDArray* pairs = node->LookupAs<TvqPDArray>("Names")) {
            // A last key without a value is dropped: 5 items give the pairs at 0 and 2.
            for (int i = 0; i + 1 < pairs->Count(); i += 2) {
                const TvqPDBaseObject* key = pairs->Item(i);
                const auto* string = As<TvqPDString>(key);
                TvqPDBaseObject* value = pairs->Item(i + 1);
                if (string && value) tree_->emplace(string->Bytes(), value);
            }
        }
        if (TvqPDArray* kids = node->LookupAs<TvqPDArray>("Kids")) {
            // Pushed from last to first so that the stack hands the kids back in file order, which
            // decides the value emplace keeps for a repeated key.
            for (int i = kids->Count() - 1; i >= 0; --i) {
                TvqPDDictionary* kid = kids->ItemAs<TvqPDDictionary>(i);
                if (kid && seen.insert(kid).second) pending.push_back(kid);
            }
        }
    }
}
