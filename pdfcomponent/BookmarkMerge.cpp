// The outline a join takes over from each inserted file.
#include "CustomPDFDocument.h"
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
        TvqPDPage* original = from.PageAt(n);
        if (copied && original && copied->Dict() && original->Dict())
            pages.emplace(original->Dict()->ObjectNumber(), copied->Dict());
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
