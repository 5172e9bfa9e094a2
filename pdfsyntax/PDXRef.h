// The reader of a PDF file's cross-reference data: finds "startxref", reads
// every section along the /Prev chain (classic tables, cross-reference
// streams, and both in hybrid files), newest first, into its table; keeps the
// newest trailer; fetches any object by number from its offset or out of an
// object stream, keeping the last object streams parsed. Where the table does
// not describe the file, its repair (PDXRefRepair.h) answers.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <set>

#include "Limits.h"
#include "ObjectStream.h"
#include "PDBaseObject.h"
#include "PDXRefTable.h"
#include "Stream.h"

class TvqPDDictionary;
class TvqPDParser;
class TvqPDDocumentLink;
class TvqPDStream;
class TvqPDXRefRepair;

class TvqPDXRef final : public TvqObject {
public:
    // How many parsed object streams are kept for later fetches.
    static constexpr size_t kCachedObjectStreams = 8;

    TvqPDXRef(TvqPDDocumentLink* document, TvqStreamRef fileStream);
    ~TvqPDXRef() override;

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

    const TvqPDXRefTable& Table() const { return table_; }
    // The highest object number of the file; a document that adds objects
    // numbers them above it.
    int32_t HighestNumber() const { return table_.HighestNumber(); }
    void SetHighestNumber(int32_t number) { table_.SetHighestNumber(number); }

    TvqPDDocumentLink* Document() const { return document_; }
    TvqStream& FileStream() const { return *fileStream_; }
    // Added to every offset of the file (bytes before the header).
    int64_t Shift() const { return shift_; }
    // The parser for the object at an offset of the file.
    std::unique_ptr<TvqPDParser> ParserAt(int64_t offset, bool allowStreams);
    // The parsed object stream with this number, from the cache or parsed now.
    const TvqObjectStream& ObjectStreamNumbered(int32_t number);

private:
    // A failure of the file's structure, placed at offset (as the file counts
    // offsets; -1 when unknown), so that the report says where it is broken.
    template <class E> E Damage(E error, int64_t offset) const {
        return Located(std::move(error), -1, offset < 0 ? -1 : offset + shift_);
    }

    // Numbers this section's table listed as free; its /XRefStm may fill them.
    using FreeInSection = std::set<int32_t>;

    // Walks the sections from startxref along /Prev.
    void ReadSections();
    bool ReadSection(int64_t& offset, const FreeInSection* fillable = nullptr);
    bool ReadTable(TvqPDParser& parser, int64_t& offset);
    bool ReadXRefStream(TvqPDStream& stream, int64_t& offset, const FreeInSection* fillable);
    bool ReadStreamEntries(TvqStream& data, const int32_t widths[3], int64_t count, int64_t first,
                           const FreeInSection* fillable);
    // Grows the table to hold count entries; false when count is beyond what
    // the file can hold.
    bool Grow(int64_t count);
    // Whether a cross-reference section starts at the offset.
    bool LooksLikeSection(int64_t offset);
    // The object an entry describes, or the error object; misplaced tells
    // that an in-use entry's offset holds no header of this object.
    TvqPDObjectPtr FetchEntry(int32_t number, const TvqPDXRefEntry& entry, bool& misplaced);
    // Table and trailer from the scan alone, for a file whose own
    // cross-reference data cannot be read; false when nothing usable is found.
    bool Rebuild();
    bool Fail();

    TvqPDDocumentLink* document_;
    TvqStreamRef fileStream_;
    TvqPDXRefTable table_;
    int64_t startXref_ = 0;
    int64_t shift_ = 0;
    std::unique_ptr<TvqPDDictionary> trailer_;
    bool success_ = true;
    int classicSubsections_ = 0;
    bool xrefStream_ = false;
    int64_t maxEntries_ = vqLimits::kMaxObjectNumber + 1;
    // Offsets of the sections read so far: a /Prev or /XRefStm that leads back
    // to one of them ends the walk instead of looping.
    std::set<int64_t> sectionsRead_;
    // Recently used object streams, most recent first.
    std::list<std::unique_ptr<TvqObjectStream>> objectStreams_;
    // Object streams being built: one that needs itself comes out empty.
    std::set<int32_t> objectStreamsBuilding_;
    // Made on the first need of a repair.
    std::unique_ptr<TvqPDXRefRepair> repair_;
    // The table is known not to describe the file: every object it cannot
    // deliver is looked for in the scan.
    bool damaged_ = false;
    bool repaired_ = false;
};
