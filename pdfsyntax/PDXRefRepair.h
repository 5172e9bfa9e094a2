// The repair of a file whose cross-reference data does not describe it: the
// file is scanned once for its object headers (TvqPDXRefScan), and from then
// on the reader takes what its table cannot deliver from where the file
// defines it. For a file whose own cross-reference data cannot be read at
// all, it makes the trailer from what the scan found.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "PDXRefEntry.h"
#include "PDXRefScan.h"

class TvqPDDictionary;
class TvqPDXRef;
class TvqPDXRefTable;

class TvqPDXRefRepair {
public:
    // Scans the reader's file; the table's highest number grows to the
    // highest the file holds.
    TvqPDXRefRepair(TvqPDXRef& reader, TvqPDXRefTable& table);

    // Whether the scan found any object header.
    bool Found() const { return !scanned_.empty(); }
    // Where the file itself defines the object (the object streams are
    // scanned on first need: an encrypted file can only read them once its
    // key is known); nothing when it does not.
    std::optional<TvqPDXRefEntry> EntryOf(int32_t number);
    // The newest trailer of the file, else the dictionary of its newest
    // cross-reference stream, else one made from the catalog and the
    // information dictionary found; nullptr when there is no catalog either.
    std::unique_ptr<TvqPDDictionary> Trailer();
    // The last object of the file that is a catalog with a /Pages
    // dictionary, in object streams too; -1 when there is none.
    int32_t FoundCatalog();

private:
    void ScanObjectStreams();

    TvqPDXRef& reader_;
    TvqPDXRefTable& table_;
    TvqPDXRefScan scan_;
    // The entries the scan gives, by object number.
    std::unordered_map<int32_t, TvqPDXRefEntry> scanned_;
    bool objectStreamsScanned_ = false;
};
