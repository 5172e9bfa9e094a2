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

TvqPDDictionary* DictionaryOf(TvqPDBaseObject* object) {
    return object ? object->As<TvqPDDictionary>() : nullptr;
}

TvqPDArray* ArrayOf(TvqPDBaseObject* object) {
    return object ? object->As<TvqPDArray>() : nullptr;
}

} // namespace

std::vector<TvqPDObjectPtr> DestinationView(TvqPDArray& destination) {
    std::vector<TvqPDObjectPtr> view;
    const int last = std::min(destination.Count() - 1, kMaxDestinationParameters);
    for (int i = 1; i <= last; ++i) {
        const TvqPDBaseObject* parameter = destination.Item(i);
        if (parameter && (parameter->IsName() || parameter->IsNumber())) {
            TvqPDObjectPtr copy = parameter->Clone();
            copy->SetObjectNumber(-1);
            copy->SetGeneration(-1);
            copy->SetWritten(false);
            view.push_back(std::move(copy));
        } else {
            view.push_back(std::make_unique<TvqPDNull>());
        }
    }
    return view;
}

TvqPDArray* TvqPDNamedDestinations::Explicit(TvqPDBaseObject* value) {
    if (value && (value->IsName() || value->IsString())) value = Lookup(*value);
    if (TvqPDDictionary* dict = DictionaryOf(value)) value = dict->Lookup("D");
    return ArrayOf(value);
}

TvqPDBaseObject* TvqPDNamedDestinations::Lookup(TvqPDBaseObject& key) {
    const auto* name = key.As<TvqPDName>();
    const std::string text = name ? name->Text() : key.As<TvqPDString>()->Bytes();
    if (TvqPDDictionary* dests = catalog_ ? DictionaryOf(catalog_->Lookup("Dests")) : nullptr)
        if (TvqPDBaseObject* value = dests->Lookup(text)) return value;
    if (!tree_) ReadTree();
    const auto found = tree_->find(text);
    return found == tree_->end() ? nullptr : found->second;
}

void TvqPDNamedDestinations::ReadTree() {
    tree_.emplace();
    TvqPDDictionary* names = catalog_ ? DictionaryOf(catalog_->Lookup("Names")) : nullptr;
    TvqPDDictionary* root = names ? DictionaryOf(names->Lookup("Dests")) : nullptr;
    if (!root) return;
    std::unordered_set<const TvqPDDictionary*> seen{root};
    std::vector<TvqPDDictionary*> pending{root};
    while (!pending.empty()) {
        TvqPDDictionary* node = pending.back();
        pending.pop_back();
        if (TvqPDArray* pairs = ArrayOf(node->Lookup("Names"))) {
            for (int i = 0; i + 1 < pairs->Count(); i += 2) {
                const TvqPDBaseObject* key = pairs->Item(i);
                const auto* string = key ? key->As<TvqPDString>() : nullptr;
                TvqPDBaseObject* value = pairs->Item(i + 1);
                if (string && value) tree_->emplace(string->Bytes(), value);
            }
        }
        if (TvqPDArray* kids = ArrayOf(node->Lookup("Kids"))) {
            for (int i = kids->Count() - 1; i >= 0; --i) {
                TvqPDDictionary* kid = DictionaryOf(kids->Item(i));
                if (kid && seen.insert(kid).second) pending.push_back(kid);
            }
        }
    }
}
