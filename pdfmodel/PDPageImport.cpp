// Copying pages between documents, or within one.
//
// A page is copied by a depth-first deep copy of its dictionary and of
// everything reachable from it, into new objects of the target document.
// There is deliberately no table from source objects to their copies: an
// object reached twice is copied twice, and two pages sharing a font each get
// their own. Back-pointers that would lead the copy round in circles are
// removed from the source first (/Parent, /P, a page's /B beads) or skipped
// (/Dest, /DPart, page-tree nodes).
//
// What hostile or unusual files could still make endless: page dictionaries
// other than the one being imported are never copied (an action's /D or an
// annotation leading to another page drops out like an unresolvable value);
// an object met again while its own copy is still being made is answered by
// a reference to that copy, so any remaining cycle closes on itself; and the
// depth of the copy and the number of objects one page may make are bounded.
#include <unordered_map>

#include "Limits.h"
#include "Leafwright.h"
#include "PDArray.h"
#include "PDBoolean.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDPage.h"
#include "PDReal.h"
#include "PDStream.h"
#include "PDString.h"

namespace {


// A clone of a direct dictionary, else a reference to it.
TvqPDObjectPtr ValueOrReference(const TvqPDDictionary& dictionary) {
    if (!dictionary.IsIndirect()) return dictionary.Clone();
    return std::make_unique<TvqPDIndirectRef>(dictionary.ObjectNumber(), dictionary.Generation());
}

class TvqPageCopier {
public:
    // page is the source page dictionary being imported (nil when one object
    // is copied on its own).
    TvqPageCopier(TvqPDBaseDoc& target, const TvqPDBaseObject* page) : target_(target), page_(page) {}

    TvqPDObjectPtr Copy(TvqPDBaseObject* object) {
        if (!object) return nullptr;
        if (++copied_ > vqLimits::kMaxCopiedObjects) throw ExCopyTooLarge();
        switch (object->Kind()) {
        case okBoolean:
            return Scalar(*object, std::make_unique<TvqPDBoolean>(object->As<TvqPDBoolean>()->Value()));
        case okInteger:
            return Scalar(*object, std::make_unique<TvqPDInteger>(object->As<TvqPDInteger>()->Value()));
        case okReal:
            return Scalar(*object, std::make_unique<TvqPDReal>(object->As<TvqPDReal>()->Value()));
        case okString: {
            const auto* string = object->As<TvqPDString>();
            return Scalar(*object, std::make_unique<TvqPDString>(string->RawText(), string->IsHex()));
        }
        case okName:
            return Scalar(*object, std::make_unique<TvqPDName>(object->As<TvqPDName>()->Text()));
        case okNull:
            return Scalar(*object, std::make_unique<TvqPDNull>());
        case okArray:
            return Nested(*object, [&] { return CopyArray(*object->As<TvqPDArray>()); });
        case okDictionary:
            return Nested(*object, [&] { return CopyDictionary(*object->As<TvqPDDictionary>()); });
        case okStream:
            return Nested(*object, [&] { return CopyStream(*object->As<TvqPDStream>()); });
        default:
            return nullptr;
        }
    }

private:
    // The copy of a non-container: itself when direct; registered and
    // returned as the object itself when indirect.
    TvqPDObjectPtr Scalar(const TvqPDBaseObject& source, TvqPDObjectPtr copy) {
        if (!source.IsIndirect()) return copy;
        TvqPDBaseObject* registered = Register(std::move(copy));
        // The table owns it; hand back a second object standing for it.
        auto result = registered->Clone();
        result->SetObjectNumber(registered->ObjectNumber());
        result->SetGeneration(0);
        return result;
    }

    template <class CopyFn> TvqPDObjectPtr Nested(TvqPDBaseObject& source, CopyFn copy) {
        if (source.IsIndirect()) {
            auto found = inProgress_.find(&source);
            if (found != inProgress_.end())
                return found->second > 0 ? std::make_unique<TvqPDIndirectRef>(found->second, 0) : nullptr;
        }
        if (depth_ >= vqLimits::kMaxCopyDepth) throw ExCopyTooLarge();
        if (source.IsIndirect()) inProgress_.emplace(&source, 0);
        ++depth_;
        TvqPDObjectPtr result = copy();
        --depth_;
        if (source.IsIndirect()) inProgress_.erase(&source);
        return result;
    }

    // Gives an indirect copy its number, registers it and marks its source as
    // being copied (so a way back to it ends in a reference to the copy).
    TvqPDBaseObject* Register(TvqPDObjectPtr copy, const TvqPDBaseObject* source = nullptr) {
        copy->SetObjectNumber(target_.NewObjectNumber());
        copy->SetGeneration(0);
        TvqPDBaseObject* registered = copy.get();
        target_.AddObject(std::move(copy));
        if (source) inProgress_[source] = registered->ObjectNumber();
        return registered;
    }

    // A container's copy as its container holds it: itself when direct, a
    // reference when indirect.
    static TvqPDObjectPtr Handle(TvqPDObjectPtr direct, const TvqPDBaseObject* indirect) {
        if (direct) return direct;
        return std::make_unique<TvqPDIndirectRef>(indirect->ObjectNumber(), 0);
    }

    // Adds an element or entry value: when the source stored a reference and
    // its copy is an indirect non-container, a reference to that copy.
    static TvqPDObjectPtr Stored(const TvqPDBaseObject* raw, TvqPDObjectPtr copy) {
        if (copy && raw && raw->IsReference() && !copy->IsReference() && copy->IsIndirect())
            return std::make_unique<TvqPDIndirectRef>(copy->ObjectNumber(), 0);
        return copy;
    }

    TvqPDObjectPtr CopyArray(TvqPDArray& source) {
        auto owned = std::make_unique<TvqPDArray>(&target_);
        TvqPDArray* array = owned.get();
        if (source.IsIndirect()) Register(std::move(owned), &source);
        for (int i = 0; i < source.Count(); ++i)
            if (auto copy = Stored(source.RawItem(i), Copy(source.Item(i)))) array->Add(std::move(copy));
        return Handle(std::move(owned), array);
    }

    TvqPDObjectPtr CopyDictionary(TvqPDDictionary& source) {
        if (source.IsDictionaryOfType("Pages")) return nullptr;
        if (&source != page_ && source.IsIndirect() && source.IsDictionaryOfType("Page")) return nullptr;
        TakeParentResources(source);
        if (source.Count() == 0) return nullptr;
        auto owned = std::make_unique<TvqPDDictionary>(&target_);
        TvqPDDictionary* dictionary = owned.get();
        if (source.IsIndirect()) Register(std::move(owned), &source);
        if (source.IsDictionaryOfType("Page")) source.RemoveEntry("B");
        source.RemoveEntry("P");
        source.RemoveEntry("Parent");
        for (int i = 0; i < source.Count(); ++i) {
            const std::string& key = source.KeyAt(i);
            if (key == "Dest" || key == "DPart") continue;
            if (auto copy = Stored(source.RawValueAt(i), Copy(source.ValueAt(i))))
                dictionary->AddEntry(key, std::move(copy));
        }
        return Handle(std::move(owned), dictionary);
    }

    // A dictionary without /Resources whose parent's /Resources has /XObject
    // takes that /Resources along.
    static void TakeParentResources(TvqPDDictionary& source) {
        if (source.LookupRaw("Resources")) return;
        auto* parent = source.Lookup("Parent");
        auto* parentDictionary = parent ? parent->As<TvqPDDictionary>() : nullptr;
        if (!parentDictionary) return;
        auto* resources = parentDictionary->Lookup("Resources");
        auto* resourceDictionary = resources ? resources->As<TvqPDDictionary>() : nullptr;
        if (!resourceDictionary || !resourceDictionary->LookupRaw("XObject")) return;
        source.AddEntry("Resources", ValueOrReference(*resourceDictionary));
    }

    TvqPDObjectPtr CopyStream(TvqPDStream& source) {
        // Bytes are shared, not copied: the target reads them from the
        // source's data when it is written.
        TvqPDObjectPtr dictionaryCopy = source.Dictionary() ? Copy(source.Dictionary()) : nullptr;
        std::shared_ptr<TvqPDDictionary> dictionary;
        if (auto* direct = dictionaryCopy ? dictionaryCopy->As<TvqPDDictionary>() : nullptr) {
            dictionaryCopy.release();
            dictionary.reset(direct);
        } else {
            dictionary = std::make_shared<TvqPDDictionary>(&target_);
        }
        auto stream = std::make_unique<TvqPDStream>(TvqStreamRef::Share(source.Data()), std::move(dictionary));
        TvqPDBaseObject* registered = Register(std::move(stream));
        return std::make_unique<TvqPDIndirectRef>(registered->ObjectNumber(), 0);
    }

    TvqPDBaseDoc& target_;
    const TvqPDBaseObject* page_;
    // Indirect source containers whose copies are being made, with the copy's
    // number (0 while a stream's number is not taken yet).
    std::unordered_map<const TvqPDBaseObject*, int32_t> inProgress_;
    int depth_ = 0;
    int64_t copied_ = 0;
};

}  // namespace

void TvqPDPage::ImportFrom(TvqPDPage& source) {
    TvqPDDictionary* sourceDict = source.Dict();
    if (!sourceDict) throw ExBadPage();
    TvqPDBaseDoc& target = *Document()->BaseDoc();
    // What the page inherits travels with it: without its resources the copy
    // would show its content without fonts or images, and without an
    // inherited crop box it would show more than the page did.
    source.MakeInheritedOwn();

    TvqPDObjectPtr copy = TvqPageCopier(target, sourceDict).Copy(sourceDict);
    if (copy && copy->IsDictionary()) {
        // A page stored directly in /Kids: its copy becomes an object of its own.
        copy->SetObjectNumber(target.NewObjectNumber());
        copy->SetGeneration(0);
        const int32_t number = copy->ObjectNumber();
        target.AddObject(std::move(copy));
        copy = std::make_unique<TvqPDIndirectRef>(number, 0);
    }
    auto* dict = copy ? target.ObjectByNumber(copy->ObjectNumber()) : nullptr;
    SetDict(dict ? dict->As<TvqPDDictionary>() : nullptr);
    if (!Dict()) throw ExBadPage();
}

TvqPDObjectPtr TvqPDPage::CopyObject(TvqPDBaseObject* object) {
    return TvqPageCopier(*Document()->BaseDoc(), nullptr).Copy(object);
}

void TvqPDDocument::AppendPageFrom(TvqPDDocument& source, int32_t first, int32_t count, int option) {
    InsertPagesFrom(PageCount(), source, first, count, option);
}

void TvqPDDocument::InsertPagesFrom(int32_t position, TvqPDDocument& source, int32_t first,
                                    int32_t count, int option) {
    TvqPDPageTree* tree = PageTree();
    if (!tree || !source.Catalog()) return;
    tree->InsertPagesFrom(position, source, first, count, option);
    // Copied widgets keep their appearance requests only through the form's
    // /NeedAppearances; no field is copied into the form.
    TvqPDDictionary* catalog = catalog_->Dict();
    TvqPDDictionary* sourceCatalog = source.catalog_->Dict();
    auto* sourceForm = sourceCatalog ? sourceCatalog->Lookup("AcroForm") : nullptr;
    auto* form = sourceForm ? sourceForm->As<TvqPDDictionary>() : nullptr;
    TvqPDBaseObject* needAppearances = form ? form->Lookup("NeedAppearances") : nullptr;
    if (!needAppearances || !catalog || catalog->LookupRaw("AcroForm")) return;
    auto newForm = std::make_unique<TvqPDDictionary>(catalog->Document());
    auto value = needAppearances->Clone();
    value->SetObjectNumber(-1);
    value->SetGeneration(-1);
    newForm->AddEntry("NeedAppearances", std::move(value));
    catalog->AddEntry("AcroForm", std::move(newForm));
}
