// Opens a document from arbitrary bytes and walks what an opened document
// offers: the catalog, the information dictionary, the page tree, every
// page's boxes, size, rotation and resources, then flattens the tree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Leafwright.h"
#include "PDDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TvqPDDocument document;
    try {
        document.OpenFrom(std::make_shared<PlatformMemoryStream>(
            std::string(reinterpret_cast<const char*>(data), size)));
        document.DocInfo()->Producer();
        document.BaseDoc()->InfoDictionary();
        // /Count may claim billions of pages; past the found ones PageAt
        // counts round them, so a bounded walk sees every page.
        const int32_t pages = std::min(document.PageCount(), 20000);
        for (int32_t n = 1; n <= pages; ++n) {
            TvqPDPage* page = document.PageAt(n);
            if (!page) continue;
            try {
                page->PageSize();
                page->MediaBox();
            } catch (const ExBadPage&) {
            }
            page->Rotation();
            page->Resources();
        }
        if (TvqPDPage* last = document.PageAt(pages)) document.PageByDictionary(last->Dict());
        if (document.PageCount() > 1) document.DeletePage(1);
        document.Catalog()->Flush();
    } catch (const ELeafwright&) {
    }
    return 0;
}
