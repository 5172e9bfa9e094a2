/*
 * Answers a page's boxes, resources and rotation from its own dictionary first, then from
 * inherited_, and writes them back for saving. The member caches hold only what came from the
 * page's own entries; inherited values are returned but never cached. GiveInherited depends on
 * that: a getter that returns a box while its cache stays null has found an inherited one. Code
 * that replaces dictionary entries directly must call EntriesChanged afterwards, or the getters go
 * on answering from the old entries.
 */
#include "PDPage.h"

#include <cmath>

#include "Leafwright.h"
#include "PDArray.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDPageTree.h"
#include "PDReal.h"

TvqPDPage::TvqPDPage(TvqPDDictionary* dict, TvqPDDocument* document, TvqPDPageTree* tree,
                     TvqPDInheritedProperty* inherited)
    : TvqPDElement(dict, document, tree), inherited_(inherited) {}

TvqPDPageTree& TvqPDPage::Tree() const {
    return *static_cast<TvqPDPageTree*>(Owner());
}

// Fills own only from a non-empty array in the page's dictionary. The inherited box is handed
// through without touching own, so the entry is looked up again on the next call.
TvqPDRect* TvqPDPage::Box(const char* key, std::unique_ptr<TvqPDRect>& own, TvqPDRect* inherited) {
    if (own) return own.get();
    TvqPDBaseObject* value = Dict() ? Dict()->Lookup(key) : nullptr;
    if (auto* array = As<TvqPDArray>(value)) {
        auto box = std::make_unique<TvqPDRect>(array);
        if (!box->IsEmpty()) {
            own = std::move(box);
            return own.get();
        }
    }
    return inherited;
}

TvqPDRect* TvqPDPage::MediaBox() {
    if (TvqPDRect* box = Box("MediaBox", mediaBox_, inherited_ ? inherited_->MediaBox() : nullptr))
        return box;
    if (!Dict()) return nullptr;
    // Shown as readers show it, and written so.
    auto letter = std::make_unique<TvqPDArray>(Dict()->Document());
    for (const int value : {0, 0, 612, 792})
        letter->Add(std::make_unique<TvqPDInteger>(value));
    // Built before the move below, which leaves letter null. Filling the cache also keeps the
    // warning from being repeated on later calls.
    mediaBox_ = std::make_unique<TvqPDRect>(letter.get());
    Dict()->SetEntry("MediaBox", std::move(letter));
    Document()->BaseDoc()->Warn("A page without a usable /MediaBox is taken as US Letter, 612 x "
                                "792 points (object " +
                                std::to_string(Dict()->ObjectNumber()) + ")");
    return mediaBox_.get();
}

TvqPDRect* TvqPDPage::CropBox() {
    return Box("CropBox", cropBox_, inherited_ ? inherited_->CropBox() : nullptr);
}

TvqPDResource* TvqPDPage::Resources() {
    if (resources_) return resources_.get();
    if (TvqPDBaseObject* value = Dict() ? Dict()->Lookup("Resources") : nullptr) {
        // Even a dictionary without entries counts as the page's own and hides the inherited
        // resources.
        if (auto* dict = value->As<TvqPDDictionary>()) {
            resources_ = std::make_unique<TvqPDResource>(dict, Document(), this);
            return resources_.get();
        }
    }
    return inherited_ ? inherited_->Resources() : nullptr;
}

// rotation_ is a borrowed pointer to the stored integer, so it must be cleared when the entry is
// replaced.
TvqPDInteger* TvqPDPage::OwnRotation() {
    if (!rotation_ && Dict()) {
        if (TvqPDBaseObject* value = Dict()->Lookup("Rotate"))
            rotation_ = value->As<TvqPDInteger>();
    }
    return rotation_;
}

int32_t TvqPDPage::Rotation() {
    if (const TvqPDInteger* own = OwnRotation()) return own->Value();
    return inherited_ ? inherited_->Rotation() : 0;
}

void TvqPDPage::SetRotation(int32_t rotation) {
    // The remainder keeps its sign: 450 becomes 90 and -450 becomes -90.
    rotation %= 360;
    if (TvqPDInteger* own = OwnRotation()) {
        own->SetValue(rotation);
    } else if (Dict()) {
        auto value = std::make_unique<TvqPDInteger>(rotation);
        // Taken before the move empties value; the integer itself stays at the same address.
        rotation_ = value.get();
        Dict()->SetEntry("Rotate", std::move(value));
    }
}

void TvqPDPage::EntriesChanged() {
    mediaBox_.reset();
    cropBox_.reset();
    rotation_ = nullptr;
    resources_.reset();
}

TvqPDPageSize TvqPDPage::PageSize() {
    const TvqPDRect* box = CropBox();
    if (!box) box = MediaBox();
    if (!box) return {};
    // The absolute difference makes corner order irrelevant: left 612 and right 0 still give a
    // width of 612.
    return {std::fabs(box->Right() - box->Left()), std::fabs(box->Top() - box->Bottom())};
}

namespace {

// A new direct array of the rectangle's four values as reals.
TvqPDObjectPtr RectArray(TvqPDObjectResolver* document, const TvqPDRect& rect) {
    auto array = std::make_unique<TvqPDArray>(document);
    for (double value : {rect.Left(), rect.Bottom(), rect.Right(), rect.Top()})
        array->Add(std::make_unique<TvqPDReal>(value));
    return array;
}

} // namespace

// Each getter must run before its cache is tested, since the call is what fills the cache. The US
// Letter default sets mediaBox_ too, so it is not written a second time here.
void TvqPDPage::GiveInherited(TvqPDDictionary& copy,
                              const std::function<TvqPDObjectPtr(TvqPDDictionary&)>& resources) {
    TvqPDDictionary* dict = Dict();
    if (!dict || !inherited_) return;
    // A box the page shows but does not hold (inherited, or in place of an
    // unusable own one) becomes the copy's own.
    if (const TvqPDRect* box = MediaBox(); box && !mediaBox_)
        copy.SetEntry("MediaBox", RectArray(copy.Document(), *box));
    if (const TvqPDRect* box = CropBox(); box && !cropBox_)
        copy.SetEntry("CropBox", RectArray(copy.Document(), *box));
    if (!dict->LookupRaw("Resources"))
        if (TvqPDResource* inherited = inherited_->Resources(); inherited && inherited->Dict())
            if (TvqPDObjectPtr value = resources(*inherited->Dict()))
                copy.SetEntry("Resources", std::move(value));
}

void TvqPDPage::MakeInheritedOwn() {
    TvqPDDictionary* dict = Dict();
    if (!dict || !inherited_) return;
    // The value stays within one document, so an indirect dictionary is shared by reference and a
    // direct one is cloned.
    GiveInherited(*dict, [](TvqPDDictionary& value) -> TvqPDObjectPtr {
        if (!value.IsIndirect()) return value.Clone();
        return std::make_unique<TvqPDIndirectRef>(value.ObjectNumber(), value.Generation());
    });
    // An own /Rotate of 0 still overrides the ancestors. An inherited 0 needs no entry, as 0 is
    // the default.
    if (!OwnRotation() && inherited_->Rotation() != 0) SetRotation(inherited_->Rotation());
}

void TvqPDPage::Flush() {
    if (!Dict()) return;
    const TvqPDInheritedProperty* parent = inherited_ ? inherited_->Parent() : nullptr;
    if (parent && parent->Dict() != Tree().Dict()) MakeInheritedOwn();
    Dict()->SetModified(true);
    Dict()->SetWritten(false);
    // Asked for after MakeInheritedOwn, so resources just made the page's own are the ones
    // flushed.
    if (TvqPDResource* resources = Resources()) resources->Flush();
    // A damaged page listed without its /Type is written with it.
    if (!Dict()->IsDictionaryOfType("Page"))
        Dict()->SetEntry("Type", std::make_unique<TvqPDName>("Page"));
    const TvqPDDictionary* root = Tree().Dict();
    // Removed first so that the dictionary ends with a single /Parent, the root.
    Dict()->RemoveEntry("Parent");
    Dict()->AddEntry("Parent",
                     std::make_unique<TvqPDIndirectRef>(root->ObjectNumber(), root->Generation()));
}
