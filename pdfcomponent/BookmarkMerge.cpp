// The outline a join takes over from each inserted file, and bookmarks
// given one by one.
#include "CustomPDFDocument.h"
#include "Leafwright.h"
#include "PDDocument.h"
#include "PDOutline.h"

void TvqCustomPDFDocument::MergeBookmarks(const std::string& fileName, TvqCustomPDFDocument& source,
                                          int32_t insertedPages) {
    std::string title;
    TvqPDFGoToAction action;
    TvqPDFBookmarkAttribute attribute;
    if (OnBookmarkMerge) OnBookmarkMerge(*this, fileName, title, action, attribute);
    TvqPDDocument& target = Model();
    TvqPDDocument& from = source.Model();
    if (title.empty() && !TvqPDOutline::FindRoot(from)) return;

    // The inserted pages are the first ones of this document, in the order
    // of the file's pages.
    TvqPDPageMap pages;
    for (int32_t n = 1; n <= insertedPages; ++n) {
        TvqPDPage* copied = target.PageAt(n);
        if (const int32_t original = from.PageObjectNumber(n); copied && original && copied->Dict())
            pages.emplace(original, copied->Dict());
    }

    TvqPDOutline root = TvqPDOutline::RootOf(target);
    if (title.empty()) {
        root.InsertCopiesOf(from, pages);
    } else {
        TvqPDOutline heading = root.InsertItem(title);
        TvqPDPage* first = insertedPages > 0 ? target.PageAt(1) : nullptr;
        if (first && first->Dict()) heading.SetDestination(*first->Dict(), action.Fit);
        heading.SetStyle(attribute.Red, attribute.Green, attribute.Blue,
                         (attribute.Italic ? 1 : 0) | (attribute.Bold ? 2 : 0));
        heading.InsertCopiesOf(from, pages);
        heading.Recount(attribute.Expanded);
    }
    root.Recount(true);
}

namespace {
// A new top-level item titled title in front of the others (behind them with
// last), showing page of target whole.
TvqPDOutline InsertHeading(TvqPDDocument& target, const std::string& title, int32_t page,
                           bool last = false) {
    TvqPDOutline root = TvqPDOutline::RootOf(target);
    TvqPDOutline heading = last ? root.AddItem(title) : root.InsertItem(title);
    if (TvqPDPage* shown = target.PageAt(page); shown && shown->Dict())
        heading.SetDestination(*shown->Dict(), "Fit");
    return heading;
}
} // namespace

std::string TvqCustomPDFDocument::AddBookmark(const std::string& title, int32_t page,
                                              TvqCustomPDFDocument* source,
                                              const std::vector<int32_t>& sourcePages) {
    TvqPDDocument& target = Model();
    TvqPDPageMap pages;
    std::string defect;
    if (source) {
        try {
            TvqPDDocument& from = source->Model();
            for (size_t n = 0; n < sourcePages.size(); ++n) {
                const int32_t original = from.PageObjectNumber(int32_t(n + 1));
                TvqPDPage* copied = sourcePages[n] > 0 ? target.PageAt(sourcePages[n]) : nullptr;
                if (original && copied && copied->Dict()) pages.emplace(original, copied->Dict());
            }
            defect = TvqPDOutline::DefectOf(from, pages);
        } catch (const ELeafwright& error) {
            defect = error.what();
        }
    }
    TvqPDOutline heading = InsertHeading(target, title, page, true);
    if (source && defect.empty()) heading.InsertCopiesOf(source->Model(), pages);
    heading.Recount(false);
    // Counted on, not over every heading again: a join adds one per source.
    TvqPDOutline::RootOf(target).CountAddedChild(heading);
    return defect;
}

void TvqCustomPDFDocument::InsertBookmarks(
    const std::vector<std::pair<std::string, int32_t>>& bookmarks) {
    TvqPDDocument& target = Model();
    // Each goes in front of the others, so the last one first; the root is
    // counted once, at the end.
    for (auto bookmark = bookmarks.rbegin(); bookmark != bookmarks.rend(); ++bookmark)
        InsertHeading(target, bookmark->first, bookmark->second);
    TvqPDOutline::RootOf(target).Recount(true);
}
