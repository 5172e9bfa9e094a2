// Copying pages between documents.
#include "Leafwright.h"
#include "PDPage.h"

void TvqPDPage::ImportFrom(TvqPDPage&) {
    // The deep copy of a page and what it reaches is not part of this library
    // yet; inserting pages from another document is refused until it is.
    throw ExNotSupported();
}
