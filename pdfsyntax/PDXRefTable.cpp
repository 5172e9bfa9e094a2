/*
 * Stores entries in a vector indexed by object number, where a default entry marks a number nobody
 * has defined. Define keeps what is there and needs the table grown first; Set overwrites and
 * grows by itself.
 */
#include "PDXRefTable.h"

#include <algorithm>

bool TvqPDXRefTable::Grow(int64_t count, int64_t limit) {
    if (count > limit) return false;
    if (count <= Count()) return true;
    // A count of 3000 on an empty table goes 1024, 2048, 4096; with a limit of 3500 the table ends
    // at 3500.
    int64_t size = entries_.empty() ? 1024 : Count();
    while (size < count)
        size *= 2;
    entries_.resize(static_cast<size_t>(std::min(size, limit)));
    return true;
}

void TvqPDXRefTable::EnsureSize(int32_t count) {
    if (count > Count()) entries_.resize(static_cast<size_t>(count));
}

bool TvqPDXRefTable::Define(int32_t number, const TvqPDXRefEntry& entry) {
    TvqPDXRefEntry& held = entries_[static_cast<size_t>(number)];
    if (held.Defined()) return false;
    held = entry;
    return true;
}

void TvqPDXRefTable::Set(int32_t number, const TvqPDXRefEntry& entry) {
    if (number < 0) return;
    if (number >= Count()) entries_.resize(static_cast<size_t>(number) + 1024);
    entries_[static_cast<size_t>(number)] = entry;
}

void TvqPDXRefTable::Clear() {
    entries_.clear();
    numberShift_ = 0;
    highest_ = 0;
}
