// The document catalog: the way to the page tree.
#pragma once

#include <memory>

#include "PDElement.h"
#include "PDPageTree.h"

class TvqPDCatalog final : public TvqPDElement {
public:
    TvqPDCatalog(TvqPDDictionary* catalog, TvqPDDocument* document);
    ~TvqPDCatalog() override;

    // The tree under the catalog's /Pages, made on first use.
    TvqPDPageTree* PageTree();

    // Gives the catalog its /Type and flushes the page tree when it was made.
    void Flush() override;

private:
    std::unique_ptr<TvqPDPageTree> pageTree_;
};
