// Copying pages between documents, or within one.
//
// A page is copied by a depth-first deep copy of its dictionary and of
// everything reachable from it, into new objects of the target document. The
// target remembers, for each source it takes pages from, which objects it
// copied (TvqPDImportMap, per source, by object number): a font, image or form
// that many pages use is copied once and shared by their copies, as it was in
// the source, and a reference to it is answered without reading it again.
// Within one document nothing but the page dictionary is copied: the copy
// refers to the objects the page already uses. The page's own back-pointers
// (/Parent, /P, its /B beads, /DPart) and page-tree nodes are left out of the
// copy; a key /P elsewhere is an ordinary value (an image, a glyph, an
// annotation's page, whose copy this is). Links to other pages of the source
// lead to their copies (TvqPDPageLinks); the groups of optional content the
// page uses are declared by the document written (TvqPDOptionalContent).
// Objects a page moved within its document keeps are stripped of links to
// other pages in place. A copy from another document leaves the source as it
// was, so that the source may let go of what the copy read.
//
// What hostile or unusual files could still make endless: page dictionaries
// other than the one being imported are never copied (an action's /D or an
// annotation leading to another page drops out like an unresolvable value);
// an object met again while its own copy is still being made is answered by
// a reference to that copy, so any remaining cycle closes on itself; a value
// nested deeper than the copy's bound is left out (with a warning); and the
// number of objects one page may make is bounded.
#include <unordered_map>

#include "Leafwright.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDBoolean.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNamedDestinations.h"
#include "PDNull.h"
#include "PDPage.h"
#include "PDPageLinks.h"
#include "PDReal.h"
#include "PDStream.h"
#include "PDString.h"

namespace {

bool IsContainer(const TvqPDBaseObject& object) {
    return object.IsArray() || object.IsDictionary() || object.IsStream();
}

// A second object standing for an indirect non-container (a reference to it
// where a container stores it).
TvqPDObjectPtr StandIn(const TvqPDBaseObject& object) {
    auto result = object.Clone();
    result->SetObjectNumber(object.ObjectNumber());
    result->SetGeneration(object.Generation());
    return result;
}

// Where the links of a page copy go: the target's links, the source's
// serial and the destinations the source names.
struct TvqCopiedLinks {
    TvqPDPageLinks& links;
    uint64_t source;
    TvqPDNamedDestinations names;
};

// Whether a value is a GoTo action, whose /D names a page of the same file.
bool IsGoTo(TvqPDBaseObject* value) {
    auto* action = As<TvqPDDictionary>(value);
    const TvqPDBaseObject* type = action ? action->Lookup("S") : nullptr;
    return type && type->IsNameEqual("GoTo");
}

class TvqPageCopier {
public:
    // page: the source page dictionary being imported (nil when one object is
    // copied on its own). copies: what earlier imports from the same source
    // made (nil: nothing is remembered). reuse: source and target are one
    // document, whose indirect objects the copy refers to instead of copying.
    // links: where links to other pages go (nil: links are left out).
    TvqPageCopier(TvqPDBaseDoc& target, const TvqPDBaseObject* page, TvqPDImportMap::Copies* copies,
                  bool reuse, TvqCopiedLinks* links = nullptr)
        : target_(target), page_(page), copies_(copies), reuse_(reuse && copies), links_(links) {}

    TvqPDObjectPtr Copy(TvqPDBaseObject* object) {
        if (!object) return nullptr;
        if (object != page_ && object->IsIndirect() && copies_) {
            if (reuse_) return Reuse(*object);
            if (auto known = copies_->find(object->ObjectNumber()); known != copies_->end())
                if (auto copy = Known(known->second)) return copy;
        }
        return Make(object);
    }

private:
    // A new copy of the object, whatever earlier imports made of it.
    TvqPDObjectPtr Make(TvqPDBaseObject* object) {
        if (!object) return nullptr;
        if (++copied_ > vqLimits::kMaxCopiedObjects) throw ExCopyTooLarge();
        switch (object->Kind()) {
        case okBoolean:
            return Scalar(*object,
                          std::make_unique<TvqPDBoolean>(object->As<TvqPDBoolean>()->Value()));
        case okInteger:
            return Scalar(*object,
                          std::make_unique<TvqPDInteger>(object->As<TvqPDInteger>()->Value()));
        case okReal:
            return Scalar(*object, std::make_unique<TvqPDReal>(object->As<TvqPDReal>()->Value()));
        case okString: {
            const auto* string = object->As<TvqPDString>();
            return Scalar(*object,
                          std::make_unique<TvqPDString>(string->RawText(), string->IsHex()));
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

    // What an earlier import made of the source: a reference to a
    // container's copy, a stand-in for a non-container's; nil when the copy
    // is gone from the target.
    TvqPDObjectPtr Known(const TvqPDImportMap::Copy& known) {
        if (known.container) return std::make_unique<TvqPDIndirectRef>(known.number, 0);
        const TvqPDBaseObject* copy = target_.ObjectByNumber(known.number);
        return copy ? StandIn(*copy) : nullptr;
    }

    // The copy of a stored element or entry value; a reference to an object
    // copied before is answered from the map, without reading the object.
    template <class ResolveFn> TvqPDObjectPtr CopyStored(TvqPDBaseObject* raw, ResolveFn resolve) {
        if (!raw || !raw->IsReference() || !copies_ || reuse_) return Stored(raw, Copy(resolve()));
        // Looked up once, by the reference: the object is read only when new.
        if (auto known = copies_->find(raw->ObjectNumber()); known != copies_->end())
            if (auto copy = Known(known->second)) return Stored(raw, std::move(copy));
        return Stored(raw, Make(resolve()));
    }

    // The copy of a non-container: itself when direct; registered and
    // returned as a stand-in when indirect.
    TvqPDObjectPtr Scalar(const TvqPDBaseObject& source, TvqPDObjectPtr copy) {
        if (!source.IsIndirect()) return copy;
        return StandIn(*Register(std::move(copy), source));
    }

    template <class CopyFn> TvqPDObjectPtr Nested(TvqPDBaseObject& source, CopyFn copy) {
        if (source.IsIndirect()) {
            auto found = inProgress_.find(&source);
            if (found != inProgress_.end())
                return found->second > 0 ? std::make_unique<TvqPDIndirectRef>(found->second, 0)
                                         : nullptr;
        }
        if (depth_ >= vqLimits::kMaxCopyDepth) return TooDeep();
        if (source.IsIndirect()) inProgress_.emplace(&source, 0);
        ++depth_;
        TvqPDObjectPtr result = copy();
        --depth_;
        if (source.IsIndirect()) inProgress_.erase(&source);
        return result;
    }

    // Nothing in place of a value nested too deep (through containers and
    // references): the page is copied without it, and the document says so.
    TvqPDObjectPtr TooDeep() {
        target_.Warn("A value nested deeper than " + std::to_string(vqLimits::kMaxCopyDepth) +
                     " levels was left out of a copied page");
        return nullptr;
    }

    // Gives an indirect copy its number, registers it and remembers it as
    // the copy of its source (so a way back to it, now or in a later import
    // from the same source, ends in a reference to the copy).
    TvqPDBaseObject* Register(TvqPDObjectPtr copy, const TvqPDBaseObject& source) {
        TvqPDBaseObject* registered = copy.get();
        const int32_t number = target_.AddNewObject(std::move(copy));
        if (inProgress_.count(&source)) inProgress_[&source] = number;
        if (copies_ && &source != page_)
            (*copies_)[source.ObjectNumber()] = {number, IsContainer(source)};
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
            return std::make_unique<TvqPDIndirectRef>(copy->ObjectNumber(), copy->Generation());
        return copy;
    }

    // A page dictionary other than the one imported, or a page-tree node.
    bool IsOtherPage(TvqPDDictionary& dictionary) const {
        if (dictionary.IsDictionaryOfType("Pages")) return true;
        return &dictionary != page_ && dictionary.IsIndirect() &&
               dictionary.IsDictionaryOfType("Page");
    }

    TvqPDObjectPtr CopyArray(TvqPDArray& source) {
        auto owned = std::make_unique<TvqPDArray>(&target_);
        TvqPDArray* array = owned.get();
        if (source.IsIndirect()) Register(std::move(owned), source);
        // Elements keep their places: what the copy leaves out stands as a null.
        for (int i = 0; i < source.Count(); ++i) {
            auto copy = CopyStored(source.RawItem(i), [&] { return source.Item(i); });
            array->Add(copy ? std::move(copy) : std::make_unique<TvqPDNull>());
        }
        return Handle(std::move(owned), array);
    }

    TvqPDObjectPtr CopyDictionary(TvqPDDictionary& source) {
        if (IsOtherPage(source)) return nullptr;
        TvqPDDictionary* parentResources = ParentResources(source);
        auto owned = std::make_unique<TvqPDDictionary>(&target_);
        TvqPDDictionary* dictionary = owned.get();
        if (source.IsIndirect()) Register(std::move(owned), source);
        const bool page = &source == page_;
        for (int i = 0; i < source.Count(); ++i) {
            const std::string& key = source.KeyAt(i);
            if (key == "DPart" || (page && (key == "P" || key == "Parent" || key == "B"))) continue;
            if (key == "Dest" || (key == "A" && IsGoTo(source.ValueAt(i)))) {
                CopyLink(*dictionary, key, source.ValueAt(i));
                continue;
            }
            if (auto copy = CopyStored(source.RawValueAt(i), [&] { return source.ValueAt(i); }))
                dictionary->AddEntry(key, std::move(copy));
        }
        if (parentResources)
            if (auto copy = Copy(parentResources))
                dictionary->AddEntry("Resources", std::move(copy));
        return Handle(std::move(owned), dictionary);
    }

    // A link to a page of the source leads to that page's copy: at once when
    // it is this page or one copied before, else when the page comes. A
    // destination that names no page of the source is left out.
    void CopyLink(TvqPDDictionary& holder, const std::string& key, TvqPDBaseObject* value) {
        if (!links_) return;
        if (key == "A") value = value->As<TvqPDDictionary>()->Lookup("D");
        TvqPDArray* destination = links_->names.Explicit(value);
        const TvqPDBaseObject* page = destination ? destination->RawItem(0) : nullptr;
        if (!page || !page->IsReference()) return;
        TvqPDPageLinks::Destination leads{page->ObjectNumber(), DestinationView(*destination)};
        int32_t copy = links_->links.CopyOf(links_->source, leads.page);
        if (page_ && page_->IsIndirect() && leads.page == page_->ObjectNumber())
            if (const auto own = inProgress_.find(page_); own != inProgress_.end())
                copy = own->second;
        links_->links.Add(links_->source, holder, key, std::move(leads), copy);
    }

    // The /Resources of the dictionary's parent, when the dictionary has
    // none and the parent's names XObjects: the copy takes it along.
    static TvqPDDictionary* ParentResources(TvqPDDictionary& source) {
        if (source.LookupRaw("Resources")) return nullptr;
        auto* parent = source.Lookup("Parent");
        auto* parentDictionary = As<TvqPDDictionary>(parent);
        if (!parentDictionary) return nullptr;
        auto* resources = parentDictionary->Lookup("Resources");
        auto* resourceDictionary = As<TvqPDDictionary>(resources);
        if (!resourceDictionary || !resourceDictionary->LookupRaw("XObject")) return nullptr;
        return resourceDictionary;
    }

    TvqPDObjectPtr CopyStream(TvqPDStream& source) {
        // Bytes are shared, not copied: the target reads them from the
        // source's data when it is written.
        TvqPDObjectPtr dictionaryCopy = source.Dictionary() ? Copy(source.Dictionary()) : nullptr;
        std::shared_ptr<TvqPDDictionary> dictionary;
        if (auto* direct = As<TvqPDDictionary>(dictionaryCopy.get())) {
            dictionaryCopy.release();
            dictionary.reset(direct);
        } else {
            dictionary = std::make_shared<TvqPDDictionary>(&target_);
        }
        auto stream = std::make_unique<TvqPDStream>(TvqStreamRef::Share(source.Data()),
                                                    std::move(dictionary));
        stream->SetDoubtful(source.Doubtful());
        TvqPDBaseObject* registered = Register(std::move(stream), source);
        return std::make_unique<TvqPDIndirectRef>(registered->ObjectNumber(), 0);
    }

    // --- within one document ---

    // The object itself, rid in place of what a copy would leave out: a
    // reference to a container, a stand-in for a non-container; nil for what
    // a copy leaves out altogether. Each object is seen to once per map.
    TvqPDObjectPtr Reuse(TvqPDBaseObject& object) {
        auto [found, first] =
            copies_->try_emplace(object.ObjectNumber(),
                                 TvqPDImportMap::Copy{object.ObjectNumber(), IsContainer(object)});
        if (first) {
            auto* dictionary = object.As<TvqPDDictionary>();
            const bool dropped = object.IsReference() || object.IsCommand() || object.IsError() ||
                                 object.IsEOF() || (dictionary && IsOtherPage(*dictionary));
            if (dropped)
                found->second.number = 0;
            else
                Strip(object);
        }
        if (found->second.number == 0) return nullptr;
        if (IsContainer(object))
            return std::make_unique<TvqPDIndirectRef>(object.ObjectNumber(), object.Generation());
        return StandIn(object);
    }

    void Strip(TvqPDBaseObject& object) {
        // What lies deeper keeps its back-pointers; they lead nowhere a
        // save could loop on.
        if (depth_ >= vqLimits::kMaxCopyDepth) return;
        ++depth_;
        if (auto* stream = object.As<TvqPDStream>()) {
            if (stream->Dictionary()) Strip(*stream->Dictionary());
        } else if (auto* dictionary = object.As<TvqPDDictionary>()) {
            for (const char* key : {"Dest", "DPart"})
                dictionary->RemoveEntry(key);
            // A /P or /Parent that leads to a page or a page-tree node goes;
            // under another value /P is an ordinary key.
            for (const char* key : {"P", "Parent"}) {
                auto* value = dictionary->Lookup(key);
                auto* led = As<TvqPDDictionary>(value);
                if (led && (led->IsDictionaryOfType("Page") || led->IsDictionaryOfType("Pages")))
                    dictionary->RemoveEntry(key);
            }
            for (int i = 0; i < dictionary->Count();)
                if (Keeps(dictionary->RawValueAt(i), [&] { return dictionary->ValueAt(i); }))
                    ++i;
                else
                    dictionary->RemoveEntry(std::string(dictionary->KeyAt(i)));
        } else if (auto* array = object.As<TvqPDArray>()) {
            for (int i = 0; i < array->Count(); ++i)
                if (!Keeps(array->RawItem(i), [&] { return array->Item(i); }))
                    array->Replace(i, std::make_unique<TvqPDNull>());
        }
        --depth_;
    }

    // Whether a stored value stays where it is: a direct value does (its own
    // elements are stripped), a reference when its target stays or cannot be
    // resolved (it is written as null).
    template <class ResolveFn> bool Keeps(TvqPDBaseObject* raw, ResolveFn resolve) {
        if (!raw) return true;
        if (!raw->IsReference()) {
            if (raw->IsArray() || raw->IsDictionary()) Strip(*raw);
            return true;
        }
        TvqPDBaseObject* target = resolve();
        return !target || Reuse(*target) != nullptr;
    }

    TvqPDBaseDoc& target_;
    const TvqPDBaseObject* page_;
    TvqPDImportMap::Copies* copies_;
    bool reuse_;
    TvqCopiedLinks* links_;
    // Indirect source containers whose copies are being made, with the copy's
    // number (0 while a stream's number is not taken yet).
    std::unordered_map<const TvqPDBaseObject*, int32_t> inProgress_;
    int depth_ = 0;
    int64_t copied_ = 0;
};

} // namespace

void TvqPDPage::ImportFrom(TvqPDPage& source) {
    TvqPDDictionary* sourceDict = source.Dict();
    if (!sourceDict) throw ExBadPage();
    TvqPDBaseDoc& target = *Document()->BaseDoc();
    // A page without a usable media box is given one before it is copied.
    source.MediaBox();

    TvqPDBaseDoc& sourceCore = *source.Document()->BaseDoc();
    TvqPDDocument& document = *Document();
    TvqPDDictionary* sourceCatalog =
        source.Document()->Catalog() ? source.Document()->Catalog()->Dict() : nullptr;
    const bool within = &sourceCore == &target;
    try {
        TvqPDImportMap::Copies& copies = document.Imports().For(sourceCore, target);
        TvqCopiedLinks links{document.Links(), sourceCore.Serial(),
                             TvqPDNamedDestinations(sourceCatalog)};
        TvqPageCopier copier(target, sourceDict, &copies, within, within ? nullptr : &links);
        TvqPDObjectPtr copy = copier.Copy(sourceDict);
        if (copy && copy->IsDictionary()) {
            // A page stored directly in /Kids: its copy becomes an object of its own.
            const int32_t number = target.AddNewObject(std::move(copy));
            copy = std::make_unique<TvqPDIndirectRef>(number, 0);
        }
        auto* dict = copy ? target.ObjectByNumber(copy->ObjectNumber()) : nullptr;
        SetDict(As<TvqPDDictionary>(dict));
        if (!Dict()) throw ExBadPage();
        // What the page inherits travels with it: without its resources the
        // copy would show its content without fonts or images, and without an
        // inherited crop box it would show more than the page did.
        source.GiveInherited(*Dict(),
                             [&](TvqPDDictionary& resources) { return copier.Copy(&resources); });
        if (within) return;
        if (sourceDict->IsIndirect())
            document.Links().PageCopied(sourceCore.Serial(), sourceDict->ObjectNumber(),
                                        Dict()->ObjectNumber(), target);
        document.OptionalContent().Note(sourceCore.Serial(), sourceCatalog, copies);
    } catch (...) {
        // Copies left half made must not serve later pages.
        document.ForgetImportsOf(sourceCore);
        throw;
    }
}

TvqPDObjectPtr TvqPDPage::CopyObject(TvqPDBaseObject* object) {
    return TvqPageCopier(*Document()->BaseDoc(), nullptr, nullptr, false).Copy(object);
}

void TvqPDDocument::AppendPageFrom(TvqPDDocument& source, int32_t first, int32_t count,
                                   int option) {
    InsertPagesFrom(PageCount(), source, first, count, option);
}

void TvqPDDocument::InsertPagesFrom(int32_t position, TvqPDDocument& source, int32_t first,
                                    int32_t count, int option) {
    TvqPDPageTree* tree = PageTree();
    if (!tree || !source.Catalog()) return;
    tree->InsertPagesFrom(position, source, first, count, option);
    TakeAppearanceRequest(source);
}

void TvqPDDocument::CopyPageToEach(int32_t n, const std::vector<TvqPDDocument*>& targets) {
    TvqPDPageTree* tree = PageTree();
    if (!tree) throw ExBadPage();
    std::vector<TvqPDPageTree*> trees;
    for (TvqPDDocument* target : targets)
        if (TvqPDPageTree* targetTree = target->PageTree()) trees.push_back(targetTree);
    tree->CopyPageToEach(n, trees);
    for (TvqPDDocument* target : targets)
        target->TakeAppearanceRequest(*this);
}

void TvqPDDocument::TakeAppearanceRequest(TvqPDDocument& source) {
    // Copied widgets keep their appearance requests only through the form's
    // /NeedAppearances; no field is copied into the form.
    TvqPDDictionary* catalog = catalog_ ? catalog_->Dict() : nullptr;
    TvqPDDictionary* sourceCatalog = source.catalog_ ? source.catalog_->Dict() : nullptr;
    auto* sourceForm = sourceCatalog ? sourceCatalog->Lookup("AcroForm") : nullptr;
    auto* form = As<TvqPDDictionary>(sourceForm);
    TvqPDBaseObject* needAppearances = form ? form->Lookup("NeedAppearances") : nullptr;
    if (!needAppearances || !catalog || catalog->LookupRaw("AcroForm")) return;
    auto newForm = std::make_unique<TvqPDDictionary>(catalog->Document());
    auto value = needAppearances->Clone();
    value->SetObjectNumber(-1);
    value->SetGeneration(-1);
    newForm->AddEntry("NeedAppearances", std::move(value));
    catalog->AddEntry("AcroForm", std::move(newForm));
}
