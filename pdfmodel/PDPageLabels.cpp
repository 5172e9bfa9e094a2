/*
 * Turns a list of page ranges into one flat /Nums array, in which each range's first page is
 * followed by its label dictionary. The tree is built apart and handed to the catalog last, so a
 * list refused midway leaves the catalog's labels as they were.
 */
#include "PDPageLabels.h"

#include <array>

#include "Leafwright.h"
#include "PDArray.h"
#include "PDDictionary.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDString.h"

namespace {
// The /S name of each style, in the order of TvqPDPageLabelStyle.
constexpr std::array<const char*, 6> kStyleNames = {nullptr, "D", "R", "r", "A", "a"};
} // namespace

void TvqPDPageLabels::WriteInto(TvqPDDictionary& catalog,
                                const std::vector<TvqPDPageLabelRange>& ranges) {
    if (ranges.empty()) {
        catalog.RemoveEntry("PageLabels");
        return;
    }
    auto nums = std::make_unique<TvqPDArray>(catalog.Document());
    // At -1 no range has been seen, which holds the first one to page 0. After that, first pages
    // 0, 4, 4 throw at the second 4, since 4 <= 4.
    int32_t last = -1;
    for (const TvqPDPageLabelRange& range : ranges) {
        // A viewer finds a page's range by a search that needs the order.
        if (range.firstPage <= last || (last < 0 && range.firstPage != 0))
            throw ExMisuse("Page label ranges must start at page 0 and ascend");
        last = range.firstPage;
        auto label = std::make_unique<TvqPDDictionary>(catalog.Document());
        if (const char* style = kStyleNames[size_t(range.style)])
            label->AddEntry("S", std::make_unique<TvqPDName>(style));
        if (!range.prefix.empty()) label->AddEntry("P", TvqPDString::CreateText(range.prefix));
        label->AddEntry("St", std::make_unique<TvqPDInteger>(range.start));
        nums->Add(std::make_unique<TvqPDInteger>(range.firstPage));
        nums->Add(std::move(label));
    }
    auto tree = std::make_unique<TvqPDDictionary>(catalog.Document());
    tree->AddEntry("Nums", std::move(nums));
    catalog.SetEntry("PageLabels", std::move(tree));
}
