// One entry of a cross-reference table.
#pragma once

#include <cstdint>

struct TvqPDXRefEntry {
    enum : uint8_t { kFree = 0, kInUse = 1, kCompressed = 2 };

    // 0 free, 1 in use, 2 compressed (stored in an object stream).
    uint8_t EntryType = kFree;
    // Type 1: byte offset of the object header; type 2: number of the object
    // stream; -1 while no section has defined the entry.
    int32_t Offset = -1;
    // Type 1: generation; type 2: index inside the object stream.
    int32_t StoredGeneration = 65535;

    bool Defined() const { return Offset != -1; }
    // The stored generation, with anything above 65534 (taken as unsigned)
    // read as 65535.
    int32_t EntryGeneration() const {
        return static_cast<uint32_t>(StoredGeneration) > 65534u ? 65535 : StoredGeneration;
    }
};
