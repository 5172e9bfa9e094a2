#include "PDCatalog.h"

#include "PDName.h"

TvqPDCatalog::TvqPDCatalog(TvqPDDictionary* catalog, TvqPDDocument* document)
    : TvqPDElement(catalog, document, nullptr) {}

TvqPDCatalog::~TvqPDCatalog() = default;

TvqPDPageTree* TvqPDCatalog::PageTree() {
    if (!pageTree_) {
        TvqPDBaseObject* pages = Dict()->Lookup("Pages");
        pageTree_ = std::make_unique<TvqPDPageTree>(As<TvqPDDictionary>(pages), Document(), this);
    }
    return pageTree_.get();
}

void TvqPDCatalog::Flush() {
    // A repaired or new catalog is written as one.
    if (!Dict()->IsDictionaryOfType("Catalog"))
        Dict()->SetEntry("Type", std::make_unique<TvqPDName>("Catalog"));
    if (pageTree_) pageTree_->Flush();
}
