#include "PDOutline.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Leafwright.h"
#include "PDArray.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNamedDestinations.h"
#include "PDNull.h"
#include "PDReal.h"
#include "PDString.h"

namespace {

TvqPDObjectPtr RefTo(const TvqPDDictionary& dict) {
    return std::make_unique<TvqPDIndirectRef>(dict.ObjectNumber(), dict.Generation());
}

TvqPDDictionary* NewIndirectDictionary(TvqPDBaseDoc& core) {
    auto dict = std::make_unique<TvqPDDictionary>(&core, core.NewObjectNumber(), 0);
    TvqPDDictionary* made = dict.get();
    core.AddObject(std::move(dict));
    return made;
}

// A direct copy of a scalar of another document (a clone keeps the number of
// an indirect one).
TvqPDObjectPtr DirectCopy(const TvqPDBaseObject& scalar) {
    TvqPDObjectPtr copy = scalar.Clone();
    copy->SetObjectNumber(-1);
    copy->SetGeneration(-1);
    copy->SetWritten(false);
    return copy;
}

std::optional<double> NumberOf(const TvqPDBaseObject* object) {
    if (!object) return std::nullopt;
    if (const auto* integer = object->As<TvqPDInteger>()) return integer->Value();
    if (const auto* real = object->As<TvqPDReal>()) return real->Value();
    return std::nullopt;
}

// Calls visit for each child of an outline node, following /First and then
// /Next, each child once.
template <class Visit> void ForEachChild(TvqPDDictionary& node, Visit visit) {
    std::unordered_set<const TvqPDDictionary*> seen;
    for (TvqPDDictionary* item = node.LookupAs<TvqPDDictionary>("First");
         item && seen.insert(item).second; item = item->LookupAs<TvqPDDictionary>("Next"))
        visit(*item);
}

// An item's /Count; 0 when it has none that is an integer.
int64_t CountOf(TvqPDDictionary& item) {
    const TvqPDBaseObject* count = item.Lookup("Count");
    const auto* integer = As<TvqPDInteger>(count);
    return integer ? integer->Value() : 0;
}

// An item is open when its /Count is positive.
bool IsOpen(TvqPDDictionary& item) {
    return CountOf(item) > 0;
}

// The destination an outline item names: its /Dest, or /D of its GoTo
// action; nullptr when it names none.
TvqPDBaseObject* DestinationValue(TvqPDDictionary& item) {
    if (TvqPDBaseObject* value = item.Lookup("Dest")) return value;
    TvqPDDictionary* action = item.LookupAs<TvqPDDictionary>("A");
    const TvqPDBaseObject* type = action ? action->Lookup("S") : nullptr;
    return type && type->IsNameEqual("GoTo") ? action->Lookup("D") : nullptr;
}

// The target page a destination value leads to, with the destination array
// itself; none when it leads to no page that pages maps.
std::pair<TvqPDArray*, TvqPDDictionary*>
MappedPage(TvqPDBaseObject* value, const TvqPDPageMap& pages, TvqPDNamedDestinations& names) {
    TvqPDArray* source = names.Explicit(value);
    const TvqPDBaseObject* page = source ? source->RawItem(0) : nullptr;
    if (!page || !page->IsReference()) return {nullptr, nullptr};
    const auto target = pages.find(page->ObjectNumber());
    if (target == pages.end()) return {nullptr, nullptr};
    return {source, target->second};
}

// "(object 12)" for an indirect dictionary, nothing for a direct one.
std::string Where(const TvqPDDictionary& dict) {
    return dict.IsIndirect() ? " (object " + std::to_string(dict.ObjectNumber()) + ")" : "";
}

// The target page and the rest of the destination of a source outline item,
// or nullptr when the item has none that leads to a copied page.
TvqPDObjectPtr CopyDestination(TvqPDDictionary& item, TvqPDBaseDoc& core, const TvqPDPageMap& pages,
                               TvqPDNamedDestinations& names) {
    const auto [source, page] = MappedPage(DestinationValue(item), pages, names);
    if (!page) return nullptr;

    auto copy = std::make_unique<TvqPDArray>(&core);
    copy->Add(RefTo(*page));
    for (TvqPDObjectPtr& parameter : DestinationView(*source))
        copy->Add(std::move(parameter));
    return copy;
}

// A new item of the target under parent with what the source item shows:
// title, colour, flags and destination.
TvqPDDictionary* CopyItem(TvqPDDictionary& item, TvqPDDictionary& parent, TvqPDBaseDoc& core,
                          const TvqPDPageMap& pages, TvqPDNamedDestinations& names) {
    TvqPDDictionary* copy = NewIndirectDictionary(core);
    copy->AddEntry("Parent", RefTo(parent));
    const TvqPDBaseObject* title = item.Lookup("Title");
    copy->AddEntry("Title", title && title->IsString() ? DirectCopy(*title)
                                                       : std::make_unique<TvqPDString>("", false));
    if (TvqPDArray* colour = item.LookupAs<TvqPDArray>("C"); colour && colour->Count() == 3) {
        auto components = std::make_unique<TvqPDArray>(&core);
        for (int i = 0; i < 3; ++i)
            if (const std::optional<double> value = NumberOf(colour->Item(i)))
                components->Add(std::make_unique<TvqPDReal>(*value));
        if (components->Count() == 3) copy->AddEntry("C", std::move(components));
    }
    if (const TvqPDBaseObject* flags = item.Lookup("F"); flags && flags->IsInteger())
        copy->AddEntry("F", DirectCopy(*flags));
    if (TvqPDObjectPtr destination = CopyDestination(item, core, pages, names))
        copy->AddEntry("Dest", std::move(destination));
    return copy;
}

} // namespace

TvqPDOutline TvqPDOutline::RootOf(TvqPDDocument& document) {
    TvqPDCatalog* catalog = document.Catalog();
    if (!catalog || !catalog->Dict() || !document.BaseDoc())
        throw ExMisuse("The document is not open");
    TvqPDBaseDoc* core = document.BaseDoc();
    TvqPDDictionary* found = FindRoot(document);
    if (found && found->IsIndirect()) return {found, core};

    // Items name the root as their /Parent, so it must be indirect; a direct
    // root of a file moves into a new indirect one, which its items then name.
    TvqPDDictionary* root = NewIndirectDictionary(*core);
    if (found) {
        for (int i = 0; i < found->Count(); ++i)
            root->AddEntry(found->KeyAt(i), found->RawValueAt(i)->Clone());
        ForEachChild(*root, [&](TvqPDDictionary& item) { item.SetEntry("Parent", RefTo(*root)); });
    } else {
        root->AddEntry("Type", std::make_unique<TvqPDName>("Outlines"));
    }
    catalog->Dict()->SetEntry("Outlines", RefTo(*root));
    return {root, core};
}

TvqPDDictionary* TvqPDOutline::FindRoot(TvqPDDocument& document) {
    TvqPDCatalog* catalog = document.Catalog();
    TvqPDDictionary* dict = catalog ? catalog->Dict() : nullptr;
    return dict ? dict->LookupAs<TvqPDDictionary>("Outlines") : nullptr;
}

TvqPDDictionary* TvqPDOutline::NewItem() {
    TvqPDDictionary* item = NewIndirectDictionary(*core_);
    item->AddEntry("Parent", RefTo(*dict_));
    return item;
}

TvqPDOutline TvqPDOutline::InsertItem(std::string_view title) {
    TvqPDDictionary* item = NewItem();
    item->AddEntry("Title", TvqPDString::CreateText(title));
    Prepend(*item, *item);
    return {item, core_};
}

TvqPDOutline TvqPDOutline::AddItem(std::string_view title) {
    TvqPDDictionary* item = NewItem();
    item->AddEntry("Title", TvqPDString::CreateText(title));
    TvqPDDictionary* oldLast = dict_->LookupAs<TvqPDDictionary>("Last");
    if (oldLast && oldLast->IsIndirect() && dict_->Lookup("First")) {
        oldLast->SetEntry("Next", RefTo(*item));
        item->SetEntry("Prev", RefTo(*oldLast));
    } else {
        // No children, or a /Last that cannot be linked on from: the new
        // item is all there is.
        dict_->SetEntry("First", RefTo(*item));
    }
    dict_->SetEntry("Last", RefTo(*item));
    return {item, core_};
}

void TvqPDOutline::SetDestination(TvqPDDictionary& page, std::string_view fit) {
    struct Fit {
        std::string_view name;
        int parameters;
    };
    static constexpr Fit kFits[] = {{"Fit", 0},  {"FitB", 0},  {"FitH", 1}, {"FitBH", 1},
                                    {"FitV", 1}, {"FitBV", 1}, {"XYZ", 3}};
    const Fit* chosen = &kFits[0];
    for (const Fit& known : kFits)
        if (known.name == fit) chosen = &known;
    auto destination = std::make_unique<TvqPDArray>(core_);
    destination->Add(RefTo(page));
    destination->Add(std::make_unique<TvqPDName>(chosen->name));
    // null parameters keep the viewer's position or zoom.
    for (int i = 0; i < chosen->parameters; ++i)
        destination->Add(std::make_unique<TvqPDNull>());
    dict_->SetEntry("Dest", std::move(destination));
}

void TvqPDOutline::SetStyle(double red, double green, double blue, int32_t flags) {
    auto colour = std::make_unique<TvqPDArray>(core_);
    for (double component : {red, green, blue})
        colour->Add(std::make_unique<TvqPDReal>(component));
    dict_->SetEntry("C", std::move(colour));
    dict_->SetEntry("F", std::make_unique<TvqPDInteger>(flags));
}

void TvqPDOutline::Prepend(TvqPDDictionary& first, TvqPDDictionary& last) {
    TvqPDDictionary* oldFirst = dict_->LookupAs<TvqPDDictionary>("First");
    if (oldFirst && oldFirst->IsIndirect()) {
        last.SetEntry("Next", RefTo(*oldFirst));
        oldFirst->SetEntry("Prev", RefTo(last));
    } else {
        // No children, or a /First that cannot be linked back to: the new
        // chain is all there is.
        dict_->SetEntry("Last", RefTo(last));
    }
    dict_->SetEntry("First", RefTo(first));
}

void TvqPDOutline::InsertCopiesOf(TvqPDDocument& source, const TvqPDPageMap& pages) {
    TvqPDDictionary* sourceRoot = FindRoot(source);
    if (!sourceRoot) return;
    TvqPDNamedDestinations names(source.Catalog()->Dict());

    // One level of the walk: the source items still to copy there and the
    // copies made so far, linked as they are made.
    struct Level {
        TvqPDDictionary* next;
        // The copy whose children they become; nullptr for this node.
        TvqPDDictionary* parent;
        TvqPDDictionary* first = nullptr;
        TvqPDDictionary* last = nullptr;
    };
    std::unordered_set<const TvqPDDictionary*> seen{sourceRoot};
    std::vector<Level> levels{{sourceRoot->LookupAs<TvqPDDictionary>("First"), nullptr}};
    // Copies in the order made (parents before children), with the open
    // state of their source item.
    std::vector<std::pair<TvqPDDictionary*, bool>> copies;
    while (!levels.empty()) {
        Level& level = levels.back();
        TvqPDDictionary* item = level.next;
        if (!item || !seen.insert(item).second) {
            if (level.first && level.parent) {
                level.parent->SetEntry("First", RefTo(*level.first));
                level.parent->SetEntry("Last", RefTo(*level.last));
            } else if (level.first) {
                Prepend(*level.first, *level.last);
            }
            levels.pop_back();
            continue;
        }
        level.next = item->LookupAs<TvqPDDictionary>("Next");
        TvqPDDictionary* copy =
            CopyItem(*item, level.parent ? *level.parent : *dict_, *core_, pages, names);
        if (level.last) {
            level.last->AddEntry("Next", RefTo(*copy));
            copy->AddEntry("Prev", RefTo(*level.last));
        } else {
            level.first = copy;
        }
        level.last = copy;
        copies.emplace_back(copy, IsOpen(*item));
        levels.push_back({item->LookupAs<TvqPDDictionary>("First"), copy});
    }
    // Children are counted before their parents.
    for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy)
        TvqPDOutline(copy->first, core_).Recount(copy->second);
}

std::string TvqPDOutline::DefectOf(TvqPDDocument& source, const TvqPDPageMap& pages) {
    TvqPDDictionary* root = FindRoot(source);
    if (!root) return {};
    TvqPDNamedDestinations names(source.Catalog()->Dict());
    // Each item is visited once: the walk ends however the file links them.
    std::unordered_set<const TvqPDDictionary*> seen{root};
    std::vector<TvqPDDictionary*> nodes{root};
    while (!nodes.empty()) {
        TvqPDDictionary* node = nodes.back();
        nodes.pop_back();
        TvqPDDictionary* first = node->LookupAs<TvqPDDictionary>("First");
        if (!first) {
            if (node->Lookup("Last") || CountOf(*node) != 0)
                return "an outline entry has children but no /First" + Where(*node);
            continue;
        }
        for (TvqPDDictionary* item = first; item; item = item->LookupAs<TvqPDDictionary>("Next")) {
            if (!seen.insert(item).second) return "the outline loops" + Where(*item);
            if (TvqPDBaseObject* value = DestinationValue(*item);
                value && !MappedPage(value, pages, names).second)
                return "a bookmark leads to a page that is not copied" + Where(*item);
            nodes.push_back(item);
        }
    }
    return {};
}

void TvqPDOutline::Recount(bool open) {
    int64_t visible = 0;
    ForEachChild(
        *dict_, [&](TvqPDDictionary& item) { visible += 1 + std::max<int64_t>(CountOf(item), 0); });
    if (visible == 0) {
        dict_->RemoveEntry("Count");
        return;
    }
    const auto count =
        static_cast<int32_t>(std::min<int64_t>(visible, std::numeric_limits<int32_t>::max()));
    dict_->SetEntry("Count", std::make_unique<TvqPDInteger>(open ? count : -count));
}

void TvqPDOutline::CountAddedChild(TvqPDOutline& child) {
    const int64_t shown = 1 + std::max<int64_t>(CountOf(*child.dict_), 0);
    const int64_t before = CountOf(*dict_);
    const int64_t after = std::clamp<int64_t>(before < 0 ? before - shown : before + shown,
                                              -std::numeric_limits<int32_t>::max(),
                                              std::numeric_limits<int32_t>::max());
    dict_->SetEntry("Count", std::make_unique<TvqPDInteger>(static_cast<int32_t>(after)));
}
