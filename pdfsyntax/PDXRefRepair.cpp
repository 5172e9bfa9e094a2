/*
 * Turns the results of one pass over the file into table entries and, when needed, a trailer. The
 * constructor files every plain object header under its number. EntryOf answers from those first
 * and opens the object streams only for a number no header defines, while FoundCatalog opens them
 * when no plain catalog qualifies. Trailer tries the stronger sources before it makes a dictionary
 * itself. Both Trailer and FoundCatalog fetch through the reader, so the reader must be ready to
 * serve objects when they are called.
 */
#include "PDXRefRepair.h"

#include <algorithm>

#include "Limits.h"
#include "ObjectStream.h"
#include "PDDictionary.h"
#include "PDDocumentLink.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDParser.h"
#include "PDStream.h"
#include "PDXRef.h"
#include "PDXRefTable.h"

TvqPDXRefRepair::TvqPDXRefRepair(TvqPDXRef& reader, TvqPDXRefTable& table)
    : reader_(reader), table_(table), scan_(*reader.FileStream().Platform()) {
    // The scan gives positions in the file itself, while an entry holds offsets as the file counts
    // them, because the reader adds its shift again when it parses. With a shift of 10, a header
    // found at 510 is stored as 500.
    for (const auto& [number, header] : scan_.Objects())
        scanned_[number] =
            TvqPDXRefEntry{TvqPDXRefEntry::kInUse,
                           static_cast<int32_t>(header.offset - reader.Shift()), header.generation};
    // The maximum keeps a higher number the table already knew, so numbers given to new objects
    // stay above both sources.
    table_.SetHighestNumber(std::max(table_.HighestNumber(), scan_.HighestNumber()));
}

std::optional<TvqPDXRefEntry> TvqPDXRefRepair::EntryOf(int32_t number) {
    auto found = scanned_.find(number);
    if (found == scanned_.end()) {
        ScanObjectStreams();
        found = scanned_.find(number);
    }
    if (found == scanned_.end()) return std::nullopt;
    return found->second;
}

void TvqPDXRefRepair::ScanObjectStreams() {
    if (objectStreamsScanned_) return;
    // Set before the loop, so that a call coming back here while a stream is being parsed returns
    // at once instead of starting the scan again.
    objectStreamsScanned_ = true;
    for (const int32_t streamNumber : scan_.ObjectStreams()) {
        const int64_t streamAt = scan_.Objects().at(streamNumber).offset;
        const TvqObjectStream& objects = reader_.ObjectStreamNumbered(streamNumber);
        for (int32_t i = 0; i < objects.Count(); ++i) {
            const int32_t number = objects.NumberAt(i);
            if (number > vqLimits::kMaxObjectNumber) continue;
            // A header later in the file than the object stream defines the
            // object again.
            const auto direct = scan_.Objects().find(number);
            // For a stream at offset 5000, a header of the same number at 7000 keeps its entry,
            // while one at 300 is replaced by the compressed entry. Streams are visited in file
            // order, so between two streams the later one wins.
            if (direct != scan_.Objects().end() && direct->second.offset > streamAt) continue;
            scanned_[number] = TvqPDXRefEntry{TvqPDXRefEntry::kCompressed, streamNumber, i};
            table_.SetHighestNumber(std::max(table_.HighestNumber(), number));
        }
    }
}

std::unique_ptr<TvqPDDictionary> TvqPDXRefRepair::Trailer() {
    // The clone gives the caller a dictionary of its own, independent of the parsed object it was
    // found in. A dictionary without Root is passed over, and the search goes on to an older one.
    auto withRoot = [](TvqPDBaseObject* object) -> std::unique_ptr<TvqPDDictionary> {
        auto* dictionary = As<TvqPDDictionary>(object);
        if (!dictionary || !dictionary->LookupRaw("Root")) return nullptr;
        return std::unique_ptr<TvqPDDictionary>(
            static_cast<TvqPDDictionary*>(dictionary->Clone().release()));
    };
    const auto& trailers = scan_.Trailers();
    for (auto at = trailers.rbegin(); at != trailers.rend(); ++at) {
        auto object = reader_.ParserAt(*at - reader_.Shift(), false)->GetObject("", 0, 0);
        if (auto trailer = withRoot(object.get())) return trailer;
    }
    const auto& xrefStreams = scan_.XRefStreams();
    for (auto number = xrefStreams.rbegin(); number != xrefStreams.rend(); ++number) {
        auto object = reader_.Fetch(*number);
        auto* stream = object->As<TvqPDStream>();
        if (auto trailer = withRoot(stream ? stream->Dictionary() : nullptr)) return trailer;
    }
    // No trailer at all: the catalog and the information dictionary the file
    // holds stand in for it.
    const int32_t catalog = FoundCatalog();
    if (catalog < 0) return nullptr;
    auto trailer = std::make_unique<TvqPDDictionary>(reader_.Document());
    // Size is one above the highest number: 42 when the highest object is 41.
    trailer->AddEntry("Size", std::make_unique<TvqPDInteger>(table_.HighestNumber() + 1));
    const auto header = scan_.Objects().find(catalog);
    // A catalog found only in an object stream has no header in the scan, so its reference gets
    // generation 0.
    trailer->AddEntry(
        "Root", std::make_unique<TvqPDIndirectRef>(
                    catalog, header != scan_.Objects().end() ? header->second.generation : 0));
    const auto& infos = scan_.InfoDictionaries();
    for (auto number = infos.rbegin(); number != infos.rend(); ++number) {
        auto object = reader_.Fetch(*number);
        // The scan's list is only a hint, so an entry that does not fetch as a dictionary is
        // skipped for the next older one.
        if (!object->IsDictionary()) continue;
        trailer->AddEntry("Info",
                          std::make_unique<TvqPDIndirectRef>(*number, object->Generation()));
        break;
    }
    return trailer;
}

int32_t TvqPDXRefRepair::FoundCatalog() {
    auto isCatalog = [&](int32_t number) {
        auto object = reader_.Fetch(number);
        auto* catalog = object->As<TvqPDDictionary>();
        TvqPDBaseObject* pages = catalog ? catalog->Lookup("Pages") : nullptr;
        return catalog && catalog->IsDictionaryOfType("Catalog") && pages && pages->IsDictionary();
    };
    const auto& catalogs = scan_.Catalogs();
    for (auto number = catalogs.rbegin(); number != catalogs.rend(); ++number)
        if (isCatalog(*number)) return *number;
    // A catalog kept in an object stream, the newest first: a file cut
    // short has lost the cross-reference stream that named it.
    ScanObjectStreams();
    const auto& streams = scan_.ObjectStreams();
    for (auto stream = streams.rbegin(); stream != streams.rend(); ++stream) {
        const TvqObjectStream& objects = reader_.ObjectStreamNumbered(*stream);
        for (int32_t i = objects.Count() - 1; i >= 0; --i) {
            const int32_t number = objects.NumberAt(i);
            const auto entry = scanned_.find(number);
            // The number counts only if its winning entry still points into this stream; otherwise
            // a later definition elsewhere has replaced this copy.
            if (entry == scanned_.end() || entry->second.EntryType != TvqPDXRefEntry::kCompressed ||
                entry->second.Offset != *stream)
                continue;
            if (isCatalog(number)) return number;
        }
    }
    return -1;
}
