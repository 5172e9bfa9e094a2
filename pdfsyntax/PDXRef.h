// The cross-reference table of a PDF file.
//
// Reading: finds "startxref", reads every section along the /Prev chain
// (classic tables, cross-reference streams, and both in hybrid files), newest
// first, so the first definition of an object number wins; keeps the newest
// trailer; fetches any object by number from its offset or out of an object
// stream. Writing: a second table over the output hands out object numbers,
// records where objects were written and writes the new section.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Limits.h"
#include "ObjectStream.h"
#include "PDBaseObject.h"
#include "PDXRefEntry.h"
#include "PDXRefScan.h"
#include "Stream.h"

class TvqPDDictionary;
class TvqPDParser;
class TvqPDDocumentLink;
class TvqPDStream;

class TvqPDXRef final : public TvqObject {
public:
    // How many parsed object streams are kept for later fetches.
    static constexpr size_t kCachedObjectStreams = 8;

    // The file stream is the reader's (or, when writing, the output's).
    TvqPDXRef(TvqPDDocumentLink* document, TvqStreamRef fileStream);
    ~TvqPDXRef() override;

    // --- reading ---
    // Reads every section; false when an older section was malformed (what
    // was read before it stays in effect, and the file is scanned for the
    // rest). A file whose newest section cannot be read is rebuilt from a
    // scan of its object headers; it raises only when the scan finds neither
    // a trailer nor a catalog.
    bool Load();
    // Offset of the newest section (found once, then cached).
    int64_t StartXref();
    // The object with this number, or a TvqPDError when it cannot be fetched.
    TvqPDObjectPtr Fetch(int32_t number);
    TvqPDDictionary* Trailer() const { return trailer_.get(); }
    bool HasXRefStream() const { return xrefStream_; }

    // --- repair ---
    // Scans the file once for its object headers, so that from then on an
    // object the table cannot deliver (undefined, or its offset holds
    // something else) is taken from where the file defines it. False when
    // the file holds no object header at all.
    bool Repair();
    // Whether anything (an object or the trailer) came from the scan.
    bool Repaired() const { return repaired_; }
    // The last object of the file that is a catalog with a /Pages
    // dictionary, found by the scan, in object streams too; -1 when there is
    // none.
    int32_t FoundCatalog();

    // --- shared and writing ---
    void EnsureSize(int32_t count);
    int32_t EntryCount() const { return static_cast<int32_t>(entries_.size()); }
    const TvqPDXRefEntry& EntryAt(int32_t index) const { return entries_.at(index); }
    void SetEntry(int32_t number, const TvqPDXRefEntry& entry);
    int32_t HighestNumber() const { return highestNumber_; }
    void SetHighestNumber(int32_t number) { highestNumber_ = number; }
    int32_t LowestNumber() const { return lowestNumber_; }
    void SetLowestNumber(int32_t number) { lowestNumber_ = number; }
    // Writes the section (when any entry was set) in the classic layout:
    // "xref", subsections of 20-byte entry lines. A full rewrite lists
    // LowestNumber to HighestNumber in one subsection; an incremental update
    // lists exactly the entries written, in runs of consecutive numbers. Its
    // offset becomes StartXref.
    void WriteSection(TvqStream& output, bool incremental);
    // Takes over the cross-reference-stream flag of the table a save reads from.
    void SetHasXRefStream(bool flag) { xrefStream_ = flag; }

    TvqPDDocumentLink* Document() const { return document_; }
    TvqStream& FileStream() const { return *fileStream_; }

private:
    // Numbers this section's table listed as free; its /XRefStm may fill them.
    using FreeInSection = std::set<int32_t>;

    // Walks the sections from startxref along /Prev.
    void ReadSections();
    bool ReadSection(int64_t& offset, const FreeInSection* fillable = nullptr);
    bool ReadTable(TvqPDParser& parser, int64_t& offset);
    bool ReadXRefStream(TvqPDStream& stream, int64_t& offset, const FreeInSection* fillable);
    bool ReadStreamEntries(TvqStream& data, const int32_t widths[3], int64_t count, int64_t first,
                           const FreeInSection* fillable);
    // Grows the list (doubling from 1024) to hold count entries; false when
    // count is beyond what the file can hold.
    bool Grow(int64_t count);
    // Whether a cross-reference section starts at the offset.
    bool LooksLikeSection(int64_t offset);
    // The parser for the object at an offset of the file.
    std::unique_ptr<TvqPDParser> ParserAt(int64_t offset, bool allowStreams);
    // The object an entry describes, or the error object; misplaced tells
    // that an in-use entry's offset holds no header of this object.
    TvqPDObjectPtr FetchEntry(int32_t number, const TvqPDXRefEntry& entry, bool& misplaced);
    // Table and trailer from the scan alone, for a file whose own
    // cross-reference data cannot be read; false when nothing usable is found.
    bool Rebuild();
    std::unique_ptr<TvqPDDictionary> ScannedTrailer();
    // Adds the objects of the scanned object streams (once, on first need:
    // an encrypted file can only read them once its key is known).
    void ScanObjectStreams();
    const TvqObjectStream& ObjectStreamNumbered(int32_t number);
    bool Fail();

    TvqPDDocumentLink* document_;
    TvqStreamRef fileStream_;
    std::vector<TvqPDXRefEntry> entries_;
    int64_t startXref_ = 0;
    // Added to every offset of the file (bytes before the header).
    int64_t shift_ = 0;
    std::unique_ptr<TvqPDDictionary> trailer_;
    bool success_ = true;
    int classicSubsections_ = 0;
    bool changed_ = false;
    bool xrefStream_ = false;
    int32_t lowestNumber_ = 0;
    int32_t highestNumber_ = 0;
    int64_t maxEntries_ = vqLimits::kMaxObjectNumber + 1;
    // Offsets of the sections read so far: a /Prev or /XRefStm that leads back
    // to one of them ends the walk instead of looping.
    std::set<int64_t> sectionsRead_;
    // Recently used object streams, most recent first.
    std::list<std::unique_ptr<TvqObjectStream>> objectStreams_;
    // Object streams being built: one that needs itself comes out empty.
    std::set<int32_t> objectStreamsBuilding_;
    // The scan of a damaged file and the entries it gives, by object number.
    std::unique_ptr<TvqPDXRefScan> scan_;
    std::unordered_map<int32_t, TvqPDXRefEntry> scanned_;
    bool objectStreamsScanned_ = false;
    // The table is known not to describe the file: every object it cannot
    // deliver is looked for in the scan.
    bool damaged_ = false;
    bool repaired_ = false;
};
