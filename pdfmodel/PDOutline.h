// The outline of a document (its bookmarks): the catalog's /Outlines
// dictionary and the items below it, linked by /First, /Last, /Next, /Prev and
// /Parent. /Count of an open node is the number of items visible below it; a
// closed item stores the negative of what would be visible when opened.
//
// An outline handle names one node, the root or an item, of one document; it
// owns nothing (the document's object table owns every dictionary).
//
// Outlines of files are untrusted: chains may loop through /Next or /First,
// nest deeply or claim huge counts. Every walk here keeps its own stack and
// visits each item at most once, and a stored /Count is only read for the
// open or closed state of an item.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class TvqPDBaseDoc;
class TvqPDDictionary;
class TvqPDDocument;

// The object number of a source page dictionary -> the page dictionary of the
// target it was copied to.
using TvqPDPageMap = std::unordered_map<int32_t, TvqPDDictionary*>;

class TvqPDOutline final {
public:
    // The outline root of an opened document, the catalog's /Outlines; a
    // document without one gets a new, empty root.
    static TvqPDOutline RootOf(TvqPDDocument& document);
    // The outline root of an opened document, or nullptr when it has none.
    static TvqPDDictionary* FindRoot(TvqPDDocument& document);

    TvqPDDictionary* Dict() const { return dict_; }

    // Puts a new item with the title (UTF-8) in front of this node's children
    // and gives it back; its /Count is left to Recount.
    TvqPDOutline InsertItem(std::string_view title);
    // The same behind the children.
    TvqPDOutline AddItem(std::string_view title);
    // Makes this item go to the page with a fit: "Fit", "FitB", "FitH",
    // "FitBH", "FitV", "FitBV" or "XYZ" (the position left as it is); any
    // other fit gives "Fit".
    void SetDestination(TvqPDDictionary& page, std::string_view fit);
    // Colour (/C, components 0 to 1) and style flags (/F: 1 italic, 2 bold).
    void SetStyle(double red, double green, double blue, int32_t flags);
    // Puts copies of the items of the source document's outline, with their
    // titles, colours, flags, open states and children, in front of this
    // node's children. A destination (/Dest, or /D of a GoTo action; an
    // explicit array, or a name or string looked up in the source catalog's
    // /Dests or its /Names /Dests tree) is pointed at the page that pages maps
    // its page to; a copy whose destination cannot be mapped has none.
    void InsertCopiesOf(TvqPDDocument& source, const TvqPDPageMap& pages);
    // Why the outline of source cannot be copied whole with pages mapped as
    // pages says: an item reached twice (a loop through /Next or /First), a
    // node that claims children (/Last, or a /Count other than 0) without a
    // /First, or a destination whose page pages does not map. Empty when
    // there is nothing wrong, or no outline.
    static std::string DefectOf(TvqPDDocument& source, const TvqPDPageMap& pages);
    // Sets /Count from the children and their own /Count, positive when the
    // node is open (the root always is), negative when it is closed; a node
    // without children has none.
    void Recount(bool open);
    // Counts a child just added last into this item's /Count as Recount
    // would (one more item shown, and the child's own when it is open),
    // without going over the other children; a closed item stays closed.
    void CountAddedChild(TvqPDOutline& child);

private:
    TvqPDOutline(TvqPDDictionary* dict, TvqPDBaseDoc* core) : dict_(dict), core_(core) {}

    // A new, empty item of this node's document.
    TvqPDDictionary* NewItem();
    // Links the chain first...last of new items, which already name this node
    // as /Parent, in front of this node's children.
    void Prepend(TvqPDDictionary& first, TvqPDDictionary& last);

    TvqPDDictionary* dict_;
    TvqPDBaseDoc* core_;
};
