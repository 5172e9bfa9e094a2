// The page tree of a document, read as a tree and held as a flat list.
//
// On the first page access the tree under the catalog's /Pages is walked once,
// depth first, and every page found is listed in document order; from then on
// page numbers are list positions. The list keeps each page's number and what
// its ancestors pass on; a page dictionary the walk read is let go again, and
// a page's handle (with its dictionary) is made on first access, so a
// document of many pages costs little more than its page numbers until its
// pages are used. Before a save, Flush rewrites the root's
// /Kids as the flat list of all pages, each naming the root as /Parent, so
// intermediate nodes drop out of the written file.
//
// The walk is iterative and enters every node and /Kids array at most once,
// so loops through /Kids end and deep trees cannot exhaust the call stack. A
// page named twice is two pages: the second gets a copy of the dictionary as
// its own when it is first used, or at the latest when the tree is flushed,
// so that the written file holds each page once; past
// vqLimits::kMaxRepeatedPages repeats, further ones are passed over (with a
// warning). A page held in /Kids itself is made an object of its own as it is
// listed. A kid that shows nothing of a page (a fragment a repair left) is not
// listed. A node without a usable /Kids lists nothing. A tree deeper than
// vqLimits::kMaxPageTreeDepth, or listing more than vqLimits::kMaxListedPages
// pages, is refused: the walk raises ExBadPage ("Page tree deeper than 131072
// levels") with the object number of the first node below the bound.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "PDElement.h"
#include "PDPage.h"

class TvqPDArray;
class TvqPDInteger;

class TvqPDPageTree final : public TvqPDElement {
public:
    // root is the catalog's /Pages dictionary (nil gives a tree without pages).
    TvqPDPageTree(TvqPDDictionary* root, TvqPDDocument* document, TvqPDElement* catalog);
    ~TvqPDPageTree() override;

    // The root's /Count as stored (0 without one; a count beyond 32 bits is
    // held within them); never walks the tree.
    int32_t PageCount();
    // The root's /Count as the file wrote it, beyond 32 bits too.
    int64_t ClaimedPageCount();
    // The number of pages the walk found.
    int32_t ListedPageCount();
    // Page n (1-based), or nullptr when n < 1, n > PageCount or no page was
    // found. When /Count claims more pages than were found, n counts round the
    // found pages (n mod found, 0 standing for the last).
    TvqPDPage* PageAt(int32_t n);
    // The page whose dictionary has the object's number, or nullptr.
    TvqPDPage* PageByDictionary(const TvqPDBaseObject* object);
    // The object number of page n's dictionary (as PageAt counts), without
    // reading it; 0 when there is no such page.
    int32_t PageObjectNumber(int32_t n);
    // Calls use with page n (1 <= n <= ListedPageCount, else ExBadPage). When
    // no handle of the page was held, the handle is made for the call and let
    // go after it, with every object of the file the call read that nothing
    // changed (see TvqPDBaseDoc::LetGoOfReads): use keeps no pointer to the
    // page or to what it read, and touches no other page of this document.
    void VisitPage(int32_t n, const std::function<void(TvqPDPage&)>& use);
    // Removes page n (1 <= n <= PageCount and found) and lowers /Count; other
    // numbers are ignored. The page dictionary stays in the object table.
    void DeletePage(int32_t n);
    // Page n (1 <= n <= ListedPageCount) was written away: its dictionary
    // lets go of its entries, keeping its number for the tree and for
    // destinations, and its handle starts afresh. Nothing may read the page
    // after.
    void SettlePage(int32_t n);
    // Inserts a copy of a page of any document at the 0-based index.
    void InsertPageCopy(int32_t index, TvqPDPage& sourcePage);
    // Inserts copies of count pages of source, from its page first, at the
    // 0-based position, raising /Count by one per page. Nothing happens when
    // position or the source range lies outside the page counts. Copying stops
    // at the last page the source's walk found, so a source /Count that claims
    // more pages never makes copies of copies. option has no effect.
    void InsertPagesFrom(int32_t position, TvqPDDocument& source, int32_t first, int32_t count,
                         int option);

    // Appends a copy of page n of this tree (1 <= n <= ListedPageCount) to
    // each of the trees of other documents, reading the page once (see
    // VisitPage); each target's /Count rises by one.
    void CopyPageToEach(int32_t n, const std::vector<TvqPDPageTree*>& targets);

    // Flushes every page and makes the tree flat: /Kids lists every page in
    // order and /Count is the number of pages; a root the file lost (or a
    // direct one) is replaced by a new node that the catalog names. Nothing
    // happens before the first page access.
    void Flush() override;
    // The same without flushing the pages: only the root's /Kids and /Count
    // (and the catalog's /Pages) are made anew, for pages written already.
    void FlushRoot();
    // A page was deleted, or the tree was flushed.
    bool Changed() const { return changed_; }

private:
    // A listed page: the number and generation its node names it by, whether
    // an earlier page of the list has that number too, and what its parent
    // node passes on; its handle and its own attributes once it is used.
    struct ListedPage {
        int32_t number;
        int32_t generation;
        bool repeated;
        TvqPDInheritedProperty* parent;
        std::unique_ptr<TvqPDInheritedProperty> own;
        std::unique_ptr<TvqPDPage> page;
    };

    // Walks the tree once and lists its pages (see the class comment).
    void CollectPages();
    void Walk();
    struct WalkState;
    // Walks into node below parent; false when it has no /Kids to walk (or
    // they were walked already).
    bool Enter(WalkState& walk, TvqPDDictionary* node, TvqPDInheritedProperty* parent);
    // Lists the page at index of the /Kids the walk is in.
    void ListPage(WalkState& walk, int index, TvqPDDictionary& page, bool wasLoaded);
    // Puts a page held directly in element index of a node's /Kids into an
    // object of its own, which the element then names; that object. holder is
    // the node, or the nearest indirect node that holds it: it changed.
    TvqPDDictionary* Detach(TvqPDDictionary& holder, TvqPDArray& kids, int index);
    // Gives a page listed again a dictionary of its own: a copy of the one
    // it repeats, which the entry then names; nullptr when that cannot be
    // read.
    TvqPDDictionary* OwnCopy(ListedPage& listed);
    // Inserts a copy of the page at the 0-based index and raises /Count.
    void InsertCounted(int32_t index, TvqPDPage& sourcePage);
    // The list index of page n as PageAt counts, or -1.
    int32_t IndexOf(int32_t n);
    // The handle of the listed page, made when there is none yet; nullptr
    // when its dictionary cannot be read.
    TvqPDPage* Handle(ListedPage& listed);
    TvqPDInteger* CountObject();
    // Makes a new indirect root node (taking over a direct root's entries).
    void MakeRoot();

    bool collected_ = false;
    // What every node passes on, owned here for all of them so that no chain
    // of holders frees itself recursively; a page's points into it.
    std::vector<std::unique_ptr<TvqPDInheritedProperty>> inherited_;
    std::vector<ListedPage> pages_;
    TvqPDInteger* countObject_ = nullptr;
    int64_t claimed_ = 0;
    bool countLooked_ = false;
    bool changed_ = false;
};
