// The entries of a cross-reference table by object number, with the lowest
// and highest number it covers. Sections are read newest first, so a number
// keeps the first entry defined for it; a writer replaces entries freely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PDXRefEntry.h"

class TvqPDXRefTable {
public:
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    // The entry of a number below Count.
    const TvqPDXRefEntry& At(int32_t number) const { return entries_[static_cast<size_t>(number)]; }

    // Grows the table (doubling from 1024, never past limit) to hold count
    // entries; false when count is beyond limit.
    bool Grow(int64_t count, int64_t limit);
    // Grows the table to at least count entries.
    void EnsureSize(int32_t count);
    // Sets the entry of a number below Count unless a newer section defined
    // it already; true when it was set.
    bool Define(int32_t number, const TvqPDXRefEntry& entry);
    // Sets the entry whatever it held, growing the table when needed; a
    // negative number is ignored.
    void Set(int32_t number, const TvqPDXRefEntry& entry);
    // Forgets every entry and the numbers covered.
    void Clear();

    // How far the numbers of the table are off from the objects': a file
    // whose first subsection begins at 1, where 0 belongs, lists each object
    // one slot late (0 when the table starts right).
    int32_t NumberShift() const { return numberShift_; }
    void SetNumberShift(int32_t shift) { numberShift_ = shift; }
    int32_t HighestNumber() const { return highest_; }
    void SetHighestNumber(int32_t number) { highest_ = number; }

private:
    std::vector<TvqPDXRefEntry> entries_;
    int32_t numberShift_ = 0;
    int32_t highest_ = 0;
};
