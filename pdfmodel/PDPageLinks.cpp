/*
 * Sets the destinations of copied links, whichever of link and page is copied first. Add places a
 * link at once or parks it in held_ by source and page; PageCopied later places it, while Forget
 * drops it. Both then call Release, which counts down holds_ and moves a holder to settled_ once
 * it waits for nothing more, for TakeSettled to hand out.
 */
#include "PDPageLinks.h"

#include "PDArray.h"
#include "PDBaseDoc.h"
#include "PDIndirectRef.h"
#include "PDName.h"

void TvqPDPageLinks::Add(uint64_t source, TvqPDDictionary& holder, std::string key,
                         Destination destination, int32_t copy) {
    if (copy > 0) return Place(holder, key, copy, destination);
    if (!holder.IsIndirect()) return;
    // Marked written, the holder is left out of what the pages reach until
    // it is settled; references to it name its number meanwhile.
    holder.SetWritten(true);
    // Counted per link: a holder parked under two keys stands at 2 and stays held until both are
    // released.
    ++holds_[holder.ObjectNumber()];
    const int32_t page = destination.page;
    held_[source].emplace(page,
                          Held{holder.ObjectNumber(), std::move(key), std::move(destination)});
}

int32_t TvqPDPageLinks::CopyOf(uint64_t source, int32_t page) const {
    const auto pages = copies_.find(source);
    if (pages == copies_.end()) return 0;
    const auto copy = pages->second.find(page);
    return copy == pages->second.end() ? 0 : copy->second;
}

void TvqPDPageLinks::PageCopied(uint64_t source, int32_t page, int32_t copy, TvqPDBaseDoc& target) {
    // A page copied twice: links lead to its first copy.
    if (!copies_[source].emplace(page, copy).second) return;
    const auto links = held_.find(source);
    if (links == held_.end()) return;
    auto [first, last] = links->second.equal_range(page);
    for (auto link = first; link != last; ++link) {
        TvqPDBaseObject* holder = target.ObjectByNumber(link->second.holder);
        if (auto* dictionary = As<TvqPDDictionary>(holder))
            Place(*dictionary, link->second.key, copy, link->second.destination);
        // Released after placing, so a settled holder already has its entry, and released even
        // when no dictionary was found, so the count still goes down.
        Release(link->second.holder, target);
    }
    links->second.erase(first, last);
}

void TvqPDPageLinks::Forget(uint64_t source, TvqPDBaseDoc& target) {
    copies_.erase(source);
    const auto links = held_.find(source);
    if (links == held_.end()) return;
    for (const auto& [page, link] : links->second)
        Release(link.holder, target);
    held_.erase(links);
}

void TvqPDPageLinks::ForgetAll(TvqPDBaseDoc& target) {
    // Forget erases the source's entry in held_, so the loop takes the first one afresh each time
    // rather than keep an iterator.
    while (!held_.empty())
        Forget(held_.begin()->first, target);
    copies_.clear();
}

std::vector<int32_t> TvqPDPageLinks::TakeSettled() {
    return std::exchange(settled_, {});
}

void TvqPDPageLinks::Clear() {
    copies_.clear();
    held_.clear();
    holds_.clear();
    settled_.clear();
}

void TvqPDPageLinks::Place(TvqPDDictionary& holder, const std::string& key, int32_t copy,
                           Destination& destination) {
    auto array = std::make_unique<TvqPDArray>(holder.Document());
    array->Add(std::make_unique<TvqPDIndirectRef>(copy, 0));
    // The view's values are moved out, so a destination can be placed only once.
    for (TvqPDObjectPtr& value : destination.view)
        array->Add(std::move(value));
    if (key != "A") return holder.SetEntry(key, std::move(array));
    auto action = std::make_unique<TvqPDDictionary>(holder.Document());
    action->AddEntry("S", std::make_unique<TvqPDName>("GoTo"));
    action->AddEntry("D", std::move(array));
    holder.SetEntry(key, std::move(action));
}

void TvqPDPageLinks::Release(int32_t holder, TvqPDBaseDoc& target) {
    const auto hold = holds_.find(holder);
    if (hold == holds_.end() || --hold->second > 0) return;
    holds_.erase(hold);
    // With the mark cleared the holder counts as unwritten again; its number is listed as settled
    // even if the object is not found.
    if (TvqPDBaseObject* object = target.ObjectByNumber(holder)) object->SetWritten(false);
    settled_.push_back(holder);
}
