// The links of copied pages that lead to pages of their own source (a link
// annotation's /Dest, the /D of a GoTo action). In the copy such a link leads
// to the copy of its page when that page is copied into the same document
// too; otherwise it loses its destination or action and keeps its
// appearance, since a destination naming a page of another file is
// malformed and a viewer would follow it nowhere. A link whose page is not
// copied yet is held back, unwritten, until that page comes or its source
// goes: a document written page by page may meet the page only later.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "PDBaseObject.h"

class TvqPDBaseDoc;
class TvqPDDictionary;

class TvqPDPageLinks {
public:
    // Where a link leads in its source: the page's object number and what
    // the destination says after the page (the fit and its numbers), copied.
    struct Destination {
        int32_t page = 0;
        std::vector<TvqPDObjectPtr> view;
    };

    // The link of a copied dictionary under key ("Dest", or "A" for a GoTo
    // action): placed at once when the page's copy is known (copy > 0), else
    // held back when the holder is an object of its own, else left out.
    void Add(uint64_t source, TvqPDDictionary& holder, std::string key, Destination destination,
             int32_t copy);
    // The number of the copy of a page of source, 0 when none was made.
    int32_t CopyOf(uint64_t source, int32_t page) const;
    // A page of source was copied: the links held back for it are placed.
    void PageCopied(uint64_t source, int32_t page, int32_t copy, TvqPDBaseDoc& target);
    // No more pages of source come: its links held back go without their
    // destinations.
    void Forget(uint64_t source, TvqPDBaseDoc& target);
    void ForgetAll(TvqPDBaseDoc& target);
    // Whether the object is a holder held back, which a write must not let go.
    bool IsHeld(int32_t number) const { return holds_.count(number) != 0; }
    // The holders no longer held back since the last call, to be written.
    std::vector<int32_t> TakeSettled();
    void Clear();

private:
    struct Held {
        int32_t holder;
        std::string key;
        Destination destination;
    };
    static void Place(TvqPDDictionary& holder, const std::string& key, int32_t copy,
                      Destination& destination);
    // The holder goes without this link; written when it holds no other.
    void Release(int32_t holder, TvqPDBaseDoc& target);

    // By source serial: the source page's number to its first copy's.
    std::unordered_map<uint64_t, std::unordered_map<int32_t, int32_t>> copies_;
    // By source serial: the links held back, by the source page they lead to.
    std::unordered_map<uint64_t, std::unordered_multimap<int32_t, Held>> held_;
    // How many links each holder held back waits for.
    std::unordered_map<int32_t, int> holds_;
    std::vector<int32_t> settled_;
};
