#include "PDPageTree.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "Leafwright.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDReal.h"

namespace {

enum class KidKind { Page, Node, Other };

// What a kid of a node is: its /Type says. A damaged kid whose /Type is
// missing or mangled is a node when it has /Kids, and a page when it has
// contents or, as readers commonly take it, no /Type at all. A dictionary
// held in /Kids itself must show something of a page besides: one that does
// not is a fragment a repair left there, not a page.
KidKind KindOf(TvqPDDictionary& kid, bool direct) {
    if (kid.IsDictionaryOfType("Page")) return KidKind::Page;
    if (kid.IsDictionaryOfType("Pages")) return KidKind::Node;
    if (kid.Lookup("Kids")) return KidKind::Node;
    if (kid.Lookup("Contents")) return KidKind::Page;
    if (kid.Lookup("Type")) return KidKind::Other;
    if (!direct) return KidKind::Page;
    for (const char* key : {"Parent", "MediaBox", "CropBox", "Resources", "Rotate", "Annots"})
        if (kid.LookupRaw(key)) return KidKind::Page;
    return KidKind::Other;
}

} // namespace

TvqPDPageTree::TvqPDPageTree(TvqPDDictionary* root, TvqPDDocument* document, TvqPDElement* catalog)
    : TvqPDElement(root, document, catalog) {}

TvqPDPageTree::~TvqPDPageTree() = default;

TvqPDInteger* TvqPDPageTree::CountObject() {
    if (!countLooked_ && Dict()) {
        TvqPDBaseObject* count = Dict()->Lookup("Count");
        if ((countObject_ = As<TvqPDInteger>(count))) {
            claimed_ = countObject_->Value();
        } else if (const auto* real = As<TvqPDReal>(count)) {
            // A count no integer holds (the lexer keeps 9999999999 as a
            // real) stays what it claims, and the tree counts with the
            // nearest integer.
            claimed_ = static_cast<int64_t>(std::clamp(real->Value(), -9.0e18, 9.0e18));
            auto value = std::make_unique<TvqPDInteger>(
                static_cast<int32_t>(std::clamp<int64_t>(claimed_, INT32_MIN, INT32_MAX)));
            countObject_ = value.get();
            Dict()->SetEntry("Count", std::move(value));
        }
    }
    countLooked_ = true;
    return countObject_;
}

int64_t TvqPDPageTree::ClaimedPageCount() {
    CountObject();
    return claimed_;
}

int32_t TvqPDPageTree::PageCount() {
    const TvqPDInteger* count = CountObject();
    return count ? count->Value() : 0;
}

int32_t TvqPDPageTree::ListedPageCount() {
    CollectPages();
    return static_cast<int32_t>(pages_.size());
}

void TvqPDPageTree::CollectPages() {
    if (collected_) return;
    try {
        Walk();
    } catch (...) {
        // A refused tree lists no pages; every later access fails the same way.
        inherited_.clear();
        pages_.clear();
        throw;
    }
    collected_ = true;
}

// What a walk of the tree keeps: one frame per node being walked (the node,
// or for a direct node the nearest indirect one that holds it, its
// attributes, its /Kids and the next kid), and what it met so far.
struct TvqPDPageTree::WalkState {
    struct Frame {
        TvqPDDictionary* node;
        TvqPDInheritedProperty* property;
        TvqPDArray* kids;
        int next;
    };
    std::vector<Frame> stack;
    // Every node met so far, the root included, by object number (direct
    // ones by address): a node met again (through a loop, or listed twice)
    // is skipped, so each is walked once. Pages are no nodes: a page listed
    // twice is two pages, as readers show it.
    std::unordered_set<int32_t> visitedNumbers;
    std::unordered_set<const TvqPDDictionary*> visitedDirect;
    // Each /Kids array is walked once, even when nodes share it.
    std::unordered_set<const TvqArray*> walkedKids;
    std::unordered_set<int32_t> listedNumbers;
    size_t repeats = 0;

    bool FirstVisit(const TvqPDBaseObject& stored, const TvqPDDictionary& node) {
        return stored.IsIndirect() || stored.IsReference()
                   ? visitedNumbers.insert(stored.ObjectNumber()).second
                   : visitedDirect.insert(&node).second;
    }
};

void TvqPDPageTree::Walk() {
    if (!Dict()) return;
    WalkState walk;
    walk.FirstVisit(*Dict(), *Dict());
    TvqPDBaseDoc& core = *Document()->BaseDoc();
    if (!Enter(walk, Dict(), nullptr)) return;
    while (!walk.stack.empty()) {
        WalkState::Frame& frame = walk.stack.back();
        if (frame.next >= frame.kids->Count()) {
            walk.stack.pop_back();
            continue;
        }
        const int index = frame.next++;
        TvqPDInheritedProperty* const parent = frame.property;
        const TvqPDBaseObject* stored = frame.kids->RawItem(index);
        const bool reference = stored && stored->IsReference();
        const bool wasLoaded = reference && core.IsLoaded(stored->ObjectNumber());
        auto* kid = frame.kids->ItemAs<TvqPDDictionary>(index);
        if (!kid) continue;
        const KidKind kind = KindOf(*kid, !reference && !kid->IsIndirect());
        if (kind == KidKind::Page) {
            ListPage(walk, index, *kid, wasLoaded);
        } else if (kind == KidKind::Node && walk.FirstVisit(*stored, *kid)) {
            Enter(walk, kid, parent); // (a node without usable /Kids lists nothing)
        }
    }
}

bool TvqPDPageTree::Enter(WalkState& walk, TvqPDDictionary* node, TvqPDInheritedProperty* parent) {
    // Nodes below the bound are hostile, not a document's structure.
    if (walk.stack.size() >= vqLimits::kMaxPageTreeDepth)
        throw Located(ExBadPage("Page tree deeper than " +
                                std::to_string(vqLimits::kMaxPageTreeDepth) + " levels"),
                      node->ObjectNumber(), -1);
    inherited_.push_back(std::make_unique<TvqPDInheritedProperty>(node, Document(), parent));
    TvqPDInheritedProperty* property = inherited_.back().get();
    auto* kids = node->LookupAs<TvqPDArray>("Kids");
    if (!kids || !walk.walkedKids.insert(kids->Storage().get()).second) return false;
    TvqPDDictionary* holder =
        node->IsIndirect() || walk.stack.empty() ? node : walk.stack.back().node;
    walk.stack.push_back({holder, property, kids, 0});
    return true;
}

void TvqPDPageTree::ListPage(WalkState& walk, int index, TvqPDDictionary& page, bool wasLoaded) {
    WalkState::Frame& frame = walk.stack.back();
    TvqPDBaseDoc& core = *Document()->BaseDoc();
    const TvqPDBaseObject* stored = frame.kids->RawItem(index);
    const bool reference = stored && stored->IsReference();
    if (pages_.size() >= vqLimits::kMaxListedPages)
        throw Located(ExBadPage("Page tree lists more than " +
                                std::to_string(vqLimits::kMaxListedPages) + " pages"),
                      frame.node->ObjectNumber(), -1);
    // A page held in /Kids itself becomes an object of its own, which the
    // node names: every listed page then has a number, by which it is
    // written, found and copied.
    TvqPDDictionary* kid = &page;
    if (!reference && !kid->IsIndirect()) kid = Detach(*frame.node, *frame.kids, index);
    const TvqPDBaseObject& named = reference ? *stored : *kid;
    const int32_t number = named.ObjectNumber();
    const bool repeated = !walk.listedNumbers.insert(number).second;
    // Read again when the page is used.
    if (reference && !wasLoaded) core.Unload(stored->ObjectNumber());
    if (repeated && ++walk.repeats > vqLimits::kMaxRepeatedPages) {
        if (walk.repeats == vqLimits::kMaxRepeatedPages + 1)
            core.Warn("A page tree names pages again more than " +
                      std::to_string(vqLimits::kMaxRepeatedPages) +
                      " times; the further repeats are passed over");
        return;
    }
    pages_.push_back({number, named.Generation(), repeated, frame.property, nullptr, nullptr});
}

TvqPDDictionary* TvqPDPageTree::Detach(TvqPDDictionary& holder, TvqPDArray& kids, int index) {
    TvqPDBaseDoc& core = *Document()->BaseDoc();
    TvqPDObjectPtr page = kids.RawItem(index)->Clone();
    auto* dict = page->As<TvqPDDictionary>();
    const int32_t number = core.AddNewObject(std::move(page));
    kids.Replace(index, std::make_unique<TvqPDIndirectRef>(number, 0));
    // The node now names an object only this model holds: it is not let go
    // and read again.
    holder.SetModified(true);
    return dict;
}

TvqPDDictionary* TvqPDPageTree::OwnCopy(ListedPage& listed) {
    // A page listed again is a page of its own from here on, so that each
    // has its own /Parent and changes to one leave the other alone.
    TvqPDBaseDoc& core = *Document()->BaseDoc();
    TvqPDBaseObject* object = core.ObjectByNumber(listed.number);
    auto* original = As<TvqPDDictionary>(object);
    if (!original) return nullptr;
    const int32_t number = core.NewObjectNumber();
    // The copy's entries are its own; what they hold is shared with the page
    // it repeats (a clone of an array shares its elements, and a direct
    // dictionary its entries), so a page named many times costs little more
    // than its entries.
    auto copy = std::make_unique<TvqPDDictionary>(original->Document(), number, 0);
    for (int i = 0; i < original->Count(); ++i) {
        const TvqPDBaseObject* value = original->RawValueAt(i);
        const auto* nested = value->As<TvqPDDictionary>();
        copy->AddEntry(original->KeyAt(i),
                       nested ? std::make_unique<TvqPDDictionary>(nested->Storage(), -1, -1)
                              : value->Clone());
    }
    auto* dict = copy.get();
    core.AddObject(std::move(copy));
    listed.number = number;
    listed.generation = 0;
    listed.repeated = false;
    return dict;
}

int32_t TvqPDPageTree::IndexOf(int32_t n) {
    CollectPages();
    const auto listed = static_cast<int32_t>(pages_.size());
    // Every listed page is there, whatever a missing or short /Count says.
    if (n < 1 || n > std::max(PageCount(), listed) || pages_.empty()) return -1;
    if (n > listed) {
        n %= listed;
        if (n == 0) n = listed;
    }
    return n - 1;
}

TvqPDPage* TvqPDPageTree::Handle(ListedPage& listed) {
    if (listed.page) return listed.page.get();
    TvqPDDictionary* dict = nullptr;
    if (listed.repeated) {
        dict = OwnCopy(listed);
    } else {
        TvqPDBaseObject* object = Document()->BaseDoc()->ObjectByNumber(listed.number);
        dict = As<TvqPDDictionary>(object);
    }
    if (!dict) return nullptr;
    listed.own = std::make_unique<TvqPDInheritedProperty>(dict, Document(), listed.parent);
    listed.page = std::make_unique<TvqPDPage>(dict, Document(), this, listed.own.get());
    return listed.page.get();
}

TvqPDPage* TvqPDPageTree::PageAt(int32_t n) {
    const int32_t index = IndexOf(n);
    return index < 0 ? nullptr : Handle(pages_[size_t(index)]);
}

int32_t TvqPDPageTree::PageObjectNumber(int32_t n) {
    const int32_t index = IndexOf(n);
    return index < 0 ? 0 : pages_[size_t(index)].number;
}

TvqPDPage* TvqPDPageTree::PageByDictionary(const TvqPDBaseObject* object) {
    if (!object) return nullptr;
    const int32_t number = object->ObjectNumber();
    CollectPages();
    for (ListedPage& listed : pages_)
        if (listed.number == number) return Handle(listed);
    return nullptr;
}

void TvqPDPageTree::VisitPage(int32_t n, const std::function<void(TvqPDPage&)>& use) {
    // The nodes are read before the log starts: the tree keeps them.
    CollectPages();
    if (n < 1 || n > ListedPageCount()) throw ExBadPage();
    ListedPage& listed = pages_[size_t(n - 1)];
    if (listed.page) return use(*listed.page);
    TvqPDBaseDoc& core = *Document()->BaseDoc();
    TvqPDBaseDoc::ReadLog log(core);
    TvqPDPage* page = Handle(listed);
    if (!page) throw ExBadPage();
    auto letGo = [&] {
        listed.page.reset();
        listed.own.reset();
        core.LetGoOfReads(log, n);
    };
    try {
        use(*page);
    } catch (...) {
        letGo();
        throw;
    }
    letGo();
}

void TvqPDPageTree::DeletePage(int32_t n) {
    if (n < 1 || n > PageCount()) return;
    CollectPages();
    // /Count may claim pages the walk did not find; those cannot be deleted.
    if (n > static_cast<int32_t>(pages_.size())) return;
    pages_.erase(pages_.begin() + (n - 1));
    if (TvqPDInteger* count = CountObject()) count->SetValue(count->Value() - 1);
    changed_ = true;
}

void TvqPDPageTree::InsertPageCopy(int32_t index, TvqPDPage& sourcePage) {
    CollectPages();
    auto page = std::make_unique<TvqPDPage>(nullptr, Document(), this, nullptr);
    page->ImportFrom(sourcePage);
    page->SetRotation(sourcePage.Rotation());
    const TvqPDDictionary* dict = page->Dict();
    const auto at = static_cast<size_t>(std::clamp<int64_t>(index, 0, pages_.size()));
    pages_.insert(pages_.begin() + at, ListedPage{dict->ObjectNumber(), dict->Generation(), false,
                                                  nullptr, nullptr, std::move(page)});
}

void TvqPDPageTree::InsertPagesFrom(int32_t position, TvqPDDocument& source, int32_t first,
                                    int32_t count, int) {
    CollectPages();
    // The ranges are those of the pages the trees hold: a /Count that is
    // missing or short must not hide pages that are there.
    TvqPDPageTree& sourceTree = *source.Catalog()->PageTree();
    const int64_t sourcePages = sourceTree.ListedPageCount();
    if (position < 0 || position > ListedPageCount() || first < 1 || first > sourcePages ||
        int64_t{first} + count - 1 > sourcePages)
        return;
    // Past the listed pages the insertion point is the end of the list.
    const auto start = static_cast<int32_t>(std::min<int64_t>(position, pages_.size()));
    for (int32_t i = 0; i < count && first + i <= sourceTree.ListedPageCount(); ++i) {
        // Within one document the copy refers to the objects it reads, so
        // they stay.
        if (&sourceTree == this) {
            TvqPDPage* page = PageAt(first + i);
            if (!page) throw ExBadPage();
            InsertCounted(start + i, *page);
        } else {
            sourceTree.VisitPage(first + i,
                                 [&](TvqPDPage& page) { InsertCounted(start + i, page); });
        }
    }
}

void TvqPDPageTree::InsertCounted(int32_t index, TvqPDPage& sourcePage) {
    InsertPageCopy(index, sourcePage);
    if (TvqPDInteger* pageCount = CountObject()) pageCount->SetValue(pageCount->Value() + 1);
}

void TvqPDPageTree::CopyPageToEach(int32_t n, const std::vector<TvqPDPageTree*>& targets) {
    VisitPage(n, [&](TvqPDPage& page) {
        for (TvqPDPageTree* target : targets)
            if (target != this) target->InsertCounted(target->ListedPageCount(), page);
    });
}

void TvqPDPageTree::Flush() {
    if (!collected_) return;
    // A root that the file lost, or that is no object of its own, is made
    // anew: the written tree holds exactly the pages listed.
    if (!Dict() || !Dict()->IsIndirect()) MakeRoot();
    for (int32_t n = 1; n <= ListedPageCount(); ++n)
        if (TvqPDPage* page = PageAt(n)) page->Flush();
    FlushRoot();
}

void TvqPDPageTree::SettlePage(int32_t n) {
    if (n < 1 || n > ListedPageCount()) return;
    ListedPage& listed = pages_[size_t(n - 1)];
    TvqPDDictionary* dict = listed.page ? listed.page->Dict() : nullptr;
    if (!dict) return;
    listed.page = std::make_unique<TvqPDPage>(dict, Document(), this, nullptr);
    listed.own.reset();
    listed.parent = nullptr;
    dict->RemoveAll();
}

void TvqPDPageTree::FlushRoot() {
    if (!collected_) return;
    if (!Dict() || !Dict()->IsIndirect()) MakeRoot();
    changed_ = true;
    // A page listed twice is written twice, each time as an object of its own.
    for (ListedPage& listed : pages_)
        if (listed.repeated && !listed.page) OwnCopy(listed);
    if (!Dict()->IsDictionaryOfType("Pages"))
        Dict()->SetEntry("Type", std::make_unique<TvqPDName>("Pages"));
    auto kids = std::make_unique<TvqPDArray>(Dict()->Document());
    for (const ListedPage& listed : pages_)
        kids->Add(std::make_unique<TvqPDIndirectRef>(listed.number, listed.generation));
    Dict()->RemoveEntry("Kids");
    Dict()->AddEntry("Kids", std::move(kids));
    auto pageCount = std::make_unique<TvqPDInteger>(static_cast<int32_t>(pages_.size()));
    countObject_ = pageCount.get();
    countLooked_ = true;
    Dict()->RemoveEntry("Count");
    Dict()->AddEntry("Count", std::move(pageCount));
    // The catalog names the root that was flushed.
    TvqPDDictionary& catalog = *Owner()->Dict();
    const TvqPDBaseObject* named = catalog.LookupRaw("Pages");
    if (!named || !named->IsReference() || named->ObjectNumber() != Dict()->ObjectNumber())
        catalog.SetEntry("Pages", std::make_unique<TvqPDIndirectRef>(Dict()->ObjectNumber(),
                                                                     Dict()->Generation()));
}

void TvqPDPageTree::MakeRoot() {
    TvqPDBaseDoc& core = *Document()->BaseDoc();
    const int32_t number = core.NewObjectNumber();
    auto root = std::make_unique<TvqPDDictionary>(&core, number, 0);
    // A direct root passes on what its pages inherit.
    if (Dict())
        for (int i = 0; i < Dict()->Count(); ++i)
            root->AddEntry(Dict()->KeyAt(i), Dict()->RawValueAt(i)->Clone());
    SetDict(root.get());
    core.AddObject(std::move(root));
}
