/*
 * Locates the cross-reference sections of a PDF, gathers their entries in one table and reads
 * objects through it. Load takes the offset after startxref and follows /Prev from the newest
 * section to older ones; the first dictionary met becomes the trailer. Classic tables and
 * cross-reference streams fill the same table_, and a malformed section clears success_. When the
 * sections give no usable result, or an entry leads elsewhere, Repair scans the file once and its
 * findings stand in. Fetch then turns a number into an object, directly from the file or through a
 * small cache of object streams.
 */
#include "PDXRef.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Leafwright.h"
#include "PDArray.h"
#include "PDCommand.h"
#include "PDDictionary.h"
#include "PDDocumentLink.h"
#include "PDError.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDParser.h"
#include "PDStream.h"
#include "PDXRefRepair.h"

namespace {

constexpr char kStartXref[] = "startxref";
// sizeof counts the closing NUL, so one is taken off, leaving 9.
constexpr int64_t kKeywordLength = sizeof(kStartXref) - 1;

bool IsWordByte(uint8_t b) {
    return std::isalnum(b) != 0;
}

// Position of the last whole-word, case-insensitive "startxref" in the bytes,
// or -1.
int64_t LastKeyword(const std::string& bytes) {
    // The index is signed so that bytes shorter than the keyword start below zero and give -1. The
    // edges of the given bytes count as word boundaries.
    for (int64_t i = static_cast<int64_t>(bytes.size()) - kKeywordLength; i >= 0; --i) {
        if (strncasecmp(bytes.data() + i, kStartXref, kKeywordLength) != 0) continue;
        const bool startsWord = i == 0 || !IsWordByte(static_cast<uint8_t>(bytes[i - 1]));
        const size_t after = static_cast<size_t>(i + kKeywordLength);
        const bool endsWord =
            after >= bytes.size() || !IsWordByte(static_cast<uint8_t>(bytes[after]));
        if (startsWord && endsWord) return i;
    }
    return -1;
}

std::string ReadAt(PlatformStream& platform, int64_t offset, int64_t count) {
    std::string bytes(static_cast<size_t>(std::max<int64_t>(count, 0)), '\0');
    platform.Seek(offset, SeekOrigin::soBeginning);
    // Near the end of the file fewer bytes arrive than were asked for; the string is cut to what
    // was read.
    bytes.resize(static_cast<size_t>(platform.Read(bytes.data(), count)));
    return bytes;
}

// The number after the keyword: leading NUL, TAB, LF, CR and spaces skipped,
// then everything up to NUL, TAB, LF or CR (a space does not end it), trimmed,
// as a decimal integer; 0 when it is not one.
int64_t ValueAfterKeyword(const std::string& text) {
    size_t i = 0;
    auto skippable = [](char c) { return c == 0 || c == 9 || c == 10 || c == 13 || c == 32; };
    while (i < text.size() && skippable(text[i]))
        ++i;
    size_t end = i;
    while (end < text.size() && text[end] != 0 && text[end] != 9 && text[end] != 10 &&
           text[end] != 13)
        ++end;
    std::string value = text.substr(i, end - i);
    while (!value.empty() && static_cast<uint8_t>(value.back()) <= ' ')
        value.pop_back();
    // With at most 18 characters the sum below cannot overflow 64 bits. Text such as "12 34" is
    // refused further down because the space is not a digit.
    if (value.empty() || value.size() > 18) return 0;
    size_t k = value[0] == '-' || value[0] == '+' ? 1 : 0;
    if (k == value.size()) return 0;
    int64_t result = 0;
    for (; k < value.size(); ++k) {
        if (!std::isdigit(static_cast<uint8_t>(value[k]))) return 0;
        result = result * 10 + (value[k] - '0');
    }
    return value[0] == '-' ? -result : result;
}

} // namespace

TvqPDXRef::TvqPDXRef(TvqPDDocumentLink* document, TvqStreamRef fileStream)
    : document_(document), fileStream_(std::move(fileStream)) {}

TvqPDXRef::~TvqPDXRef() = default;

bool TvqPDXRef::Fail() {
    success_ = false;
    return false;
}

// --- finding startxref ---

int64_t TvqPDXRef::StartXref() {
    PlatformStream& platform = *fileStream_->Platform();
    const int64_t size = platform.Size();
    if (size == 0) throw ExInvalidPDFFile();
    // Zero means that nothing was found yet, which is why a value of 0 in the file is treated as a
    // missing startxref below.
    if (startXref_ != 0) return startXref_;

    // The keyword nearest the end counts: in a file with an incremental update
    // the last kilobyte may hold the old keyword before the new one.
    int64_t found = -1;
    for (int64_t i = 1; i <= 1024 && found < 0; ++i) {
        // The windows end 0, 964, 1958 and so on bytes before the end of the file. Neighbours
        // overlap by at least 30 bytes, so a keyword cut by the edge of one window is whole in the
        // other.
        const int64_t back = i == 1 ? 1024 : 994 * i;
        if (i > 1 && back >= size) break;
        const int64_t from = std::max<int64_t>(0, size - back);
        const int64_t at = LastKeyword(ReadAt(platform, from, 1024));
        if (at >= 0) found = from + at;
        if (from == 0) break;
    }
    // The windows reach back about a million bytes at most and stop short of the start of the
    // file; what they leave is covered by one read of the whole file.
    if (found < 0) {
        const int64_t at = LastKeyword(ReadAt(platform, 0, size));
        if (at >= 0) found = at;
    }
    int64_t value = 0;
    if (found >= 0) value = ValueAfterKeyword(ReadAt(platform, found + kKeywordLength, 64));
    if (value == 0) throw ExStartXrefNotFound();
    // Writers end the file with it; bytes after it were added or left over.
    if (found < size - 1024 && document_)
        document_->Warn("startxref found " + std::to_string(size - found) +
                        " bytes before the end of the file; what follows it was ignored");
    startXref_ = value;
    return startXref_;
}

// --- walking the sections ---

bool TvqPDXRef::Load() {
    PlatformStream& platform = *fileStream_->Platform();
    // Ties the table size to the file size, so that a small file naming a huge object number
    // cannot claim a huge table: 10000 bytes allow at most 11024 entries.
    maxEntries_ = std::min<int64_t>(vqLimits::kMaxObjectNumber + 1, platform.Size() + 1024);
    // A file whose newest section cannot be read, or gives no trailer, is
    // rebuilt from its object headers; only when that finds nothing does the
    // reading error stand.
    std::exception_ptr failure;
    // Only these three errors lead to a rebuild; others, such as ExInvalidPDFFile for an empty
    // file, go straight to the caller.
    try {
        ReadSections();
    } catch (const ExStartXrefNotFound&) {
        failure = std::current_exception();
    } catch (const ExImproperCrossRefTableOrStream&) {
        failure = std::current_exception();
    } catch (const ExInvalidStream&) {
        failure = std::current_exception();
    }
    // An error raised in an older section leads to Rebuild as well, even though the newest one has
    // already given a trailer. A section that merely failed through Fail does not.
    if (trailer_ && !failure) {
        // What the older sections would have listed is looked for in the file.
        if (!success_) Repair();
        return success_;
    }
    if (Rebuild()) return true;
    if (failure) std::rethrow_exception(failure);
    // Reached when reading ended without an error but gave no trailer; -1 is passed when no
    // positive offset is known.
    throw Damage(ExImproperCrossRefTableOrStream(), startXref_ > 0 ? startXref_ : -1);
}

void TvqPDXRef::ReadSections() {
    PlatformStream& platform = *fileStream_->Platform();
    int64_t offset = StartXref();
    // Some writers put bytes before "%PDF-" and count every offset from the
    // header. When startxref leads to no section but does so counted from the
    // header, all offsets of the file are read that way.
    const size_t header = ReadAt(platform, 0, 1024).find("%PDF-");
    if (header != std::string::npos && header > 0 && !LooksLikeSection(offset)) {
        // LooksLikeSection reads through ParserAt, which adds shift_, so the shift must be set
        // before the second try. With 20 bytes before the header and startxref 5000, that try
        // looks at 5020; if it fails too, offsets count from the start of the file again.
        shift_ = static_cast<int64_t>(header);
        if (!LooksLikeSection(offset)) shift_ = 0;
    }
    // ReadSection replaces offset with the section's /Prev when it returns true.
    while (ReadSection(offset)) {
    }
}

// --- repair ---

bool TvqPDXRef::Rebuild() {
    // Entries, trailer and failure state from the sections read so far are dropped first, so that
    // they do not mix with what the scan finds.
    table_.Clear();
    classicSubsections_ = 0;
    success_ = true;
    trailer_.reset();
    // The offsets the scan finds are the file's own.
    shift_ = 0;
    if (!Repair()) return false;
    trailer_ = repair_->Trailer();
    if (!trailer_) return false;
    trailer_->SetDocument(document_);
    repaired_ = true;
    return true;
}

bool TvqPDXRef::Repair() {
    // The scan runs once and is kept, even when it found nothing, so later calls only ask for its
    // result.
    if (repair_) return repair_->Found();
    damaged_ = true;
    repair_ = std::make_unique<TvqPDXRefRepair>(*this, table_);
    return repair_->Found();
}

// Asking for the catalog starts the scan if none has run, which also sets damaged_. The file
// counts as repaired only when a catalog was found.
int32_t TvqPDXRef::FoundCatalog() {
    if (!Repair()) return -1;
    const int32_t catalog = repair_->FoundCatalog();
    if (catalog >= 0) repaired_ = true;
    return catalog;
}

bool TvqPDXRef::LooksLikeSection(int64_t offset) {
    // Recognises "xref" or the "number generation obj" that opens a cross-reference stream,
    // without reading any entries or changing the table.
    auto parser = ParserAt(offset, false);
    if (parser->Current().IsCommandEqual("xref")) return true;
    if (!parser->Current().IsInteger() || !parser->Next().IsInteger()) return false;
    parser->Shift();
    parser->Shift();
    return parser->Current().IsCommandEqual("obj");
}

std::unique_ptr<TvqPDParser> TvqPDXRef::ParserAt(int64_t offset, bool allowStreams) {
    auto* base = fileStream_->InnermostSource();
    // The shift is added here and nowhere else, so callers pass offsets as the file states them.
    return std::make_unique<TvqPDParser>(document_, allowStreams,
                                         base->SubStream(offset + shift_, 0, false));
}

bool TvqPDXRef::ReadSection(int64_t& offset, const FreeInSection* fillable) {
    // Each offset is read once, which ends the walk when /Prev entries form a loop.
    if (offset < 0 || !sectionsRead_.insert(offset).second) return false;
    auto parser = ParserAt(offset, true);
    bool result = false;
    // Any command token is passed on; ReadTable itself fails on one that is neither "xref" nor
    // "trailer".
    if (parser->Current().IsCommand()) {
        result = ReadTable(*parser, offset);
    } else if (parser->Current().IsInteger()) {
        parser->Shift();
        if (!parser->Current().IsInteger()) return Fail();
        parser->Shift();
        if (parser->Current().IsInteger()) {
            // "first count" and an entry: a table whose "xref" keyword the
            // offset skips.
            auto table = ParserAt(offset, true);
            result = ReadTable(*table, offset);
        } else {
            if (!parser->Current().IsCommandEqual("obj")) return Fail();
            parser->Shift();
            auto object = parser->GetObject("", 0, 0);
            auto* stream = object->As<TvqPDStream>();
            if (!stream) return Fail();
            result = ReadXRefStream(*stream, offset, fillable);
        }
    }
    // Only the first section can end here without a trailer; a failure in an older one leaves the
    // newer trailer in place.
    if (!trailer_) throw Damage(ExImproperCrossRefTableOrStream(), offset);
    trailer_->SetDocument(document_);
    return result;
}

bool TvqPDXRef::Grow(int64_t count) {
    return table_.Grow(count, maxEntries_);
}

bool TvqPDXRef::ReadTable(TvqPDParser& parser, int64_t& offset) {
    FreeInSection freeHere;
    for (;;) {
        TvqPDBaseObject& token = parser.Current();
        if (token.IsCommandEqual("trailer")) break;
        if (token.IsCommandEqual("xref")) {
            parser.Shift();
            continue;
        }
        const auto* first = token.As<TvqPDInteger>();
        const auto* count = parser.Next().As<TvqPDInteger>();
        if (!first || !count) return Fail();
        const int64_t from = first->Value(), n = count->Value();
        // The sum is formed in 64 bits, so two large 32-bit values cannot wrap round to a small
        // size.
        if (from < 0 || n < 0 || !Grow(from + n)) return Fail();
        parser.Shift();
        parser.Shift();
        // A first subsection starting at 1 is taken to be numbered one too high: object 3 is then
        // looked up in slot 4 by Fetch. A later subsection that starts at 0 takes the shift back.
        if (from == 1 && classicSubsections_ == 0) table_.SetNumberShift(1);
        ++classicSubsections_;
        if (from < table_.NumberShift()) table_.SetNumberShift(static_cast<int32_t>(from));
        if (n > 0 && from + n - 1 > table_.HighestNumber())
            table_.SetHighestNumber(static_cast<int32_t>(from + n - 1));
        for (int64_t k = 0; k < n; ++k) {
            // Entries are read as tokens and not as lines of fixed length, so unusual spacing or
            // line ends do no harm.
            const auto* offsetToken = parser.Current().As<TvqPDInteger>();
            const auto* generationToken = parser.Next().As<TvqPDInteger>();
            if (!offsetToken || !generationToken) return Fail();
            const int32_t entryOffset = offsetToken->Value();
            const int32_t generation = generationToken->Value();
            parser.Shift();
            parser.Shift();
            const bool inUse = parser.Current().IsCommandEqual("n");
            if (!inUse && !parser.Current().IsCommandEqual("f")) return Fail();
            parser.Shift();
            const auto number = static_cast<int32_t>(from + k);
            const TvqPDXRefEntry entry{inUse ? TvqPDXRefEntry::kInUse : TvqPDXRefEntry::kFree,
                                       entryOffset, generation};
            // ReadStreamEntries may overwrite any number in this set, so a free entry goes in only
            // when Define returns true.
            if (table_.Define(number, entry) && !inUse) freeHere.insert(number);
        }
    }
    parser.Shift();
    auto object = parser.GetObject("", 0, 0);
    auto* dictionary = object->As<TvqPDDictionary>();
    if (!dictionary) return Fail();
    bool result = false;
    if (const auto* prev = As<TvqPDInteger>(dictionary->LookupRaw("Prev"))) {
        offset = prev->Value();
        result = true;
    }
    // The walk starts at the newest section, so the first trailer is kept. It is cloned because
    // the parsed object ends with this call.
    if (!trailer_) trailer_.reset(static_cast<TvqPDDictionary*>(dictionary->Clone().release()));
    if (const auto* xrefStm = As<TvqPDInteger>(dictionary->LookupRaw("XRefStm"))) {
        // The stream of a hybrid file lists what the table cannot express
        // (objects in object streams). Writers list those numbers as free in
        // the table or leave them out; either way the stream fills them.
        int64_t streamOffset = xrefStm->Value();
        ReadSection(streamOffset, &freeHere); // its /Prev is not followed
        if (!success_) return false;
    }
    return result;
}

bool TvqPDXRef::ReadXRefStream(TvqPDStream& stream, int64_t& offset,
                               const FreeInSection* fillable) {
    xrefStream_ = true;
    TvqPDDictionary& dictionary = *stream.Dictionary();
    const auto* size = dictionary.LookupAs<TvqPDInteger>("Size");
    auto* widthsArray = dictionary.LookupAs<TvqPDArray>("W");
    if (!size || !widthsArray || widthsArray->Count() <= 2) return Fail();
    int32_t widths[3];
    for (int i = 0; i < 3; ++i) {
        const auto* w = widthsArray->ItemAs<TvqPDInteger>(i);
        // A field wider than 8 bytes cannot hold a meaningful number; treat the
        // section as malformed rather than read gigabytes for it.
        if (!w || w->Value() < 0 || w->Value() > 8) return Fail();
        widths[i] = w->Value();
    }
    if (size->Value() < 0 || !Grow(size->Value())) return Fail();
    // Rewind raises ExInvalidStream when the stream has no data, so it must come before Data is
    // dereferenced.
    stream.Rewind();
    TvqStream& data = *stream.Data();
    auto* index = dictionary.LookupAs<TvqPDArray>("Index");
    if (index) {
        // The rows of all ranges follow one another in the data, so the pairs must be taken in
        // order: [0 1 10 2] gives rows for 0, 10 and 11. An odd last number is ignored.
        for (int i = 0; i + 1 < index->Count(); i += 2) {
            const auto* first = index->ItemAs<TvqPDInteger>(i);
            const auto* count = index->ItemAs<TvqPDInteger>(i + 1);
            if (!first || !count || first->Value() < 0 || count->Value() < 0) return Fail();
            if (!ReadStreamEntries(data, widths, count->Value(), first->Value(), fillable))
                return Fail();
        }
    } else if (!ReadStreamEntries(data, widths, size->Value(), 0, fillable)) {
        return Fail();
    }
    bool result = false;
    if (const auto* prev = As<TvqPDInteger>(dictionary.LookupRaw("Prev"))) {
        offset = prev->Value();
        result = true;
    }
    if (!trailer_) trailer_.reset(static_cast<TvqPDDictionary*>(dictionary.Clone().release()));
    return result;
}

bool TvqPDXRef::ReadStreamEntries(TvqStream& data, const int32_t widths[3], int64_t count,
                                  int64_t first, const FreeInSection* fillable) {
    const int64_t end = first + count;
    if (!Grow(end)) return false;
    if (first < table_.NumberShift()) table_.SetNumberShift(static_cast<int32_t>(first));
    if (end - 1 > table_.HighestNumber()) table_.SetHighestNumber(static_cast<int32_t>(end - 1));
    const int rowLength = widths[0] + widths[1] + widths[2];
    std::vector<uint8_t> row(static_cast<size_t>(std::max(rowLength, 1)));
    for (int64_t k = 0; k < count; ++k) {
        // Bytes past the end of the data read as 255.
        const int got = rowLength > 0 ? data.ReadBytes(row.data(), rowLength) : 0;
        // Where a type field is present, a missing row thus reads as type 255, and the section
        // fails unless its number is already settled.
        std::fill(row.begin() + std::max(got, 0), row.end(), 0xFF);
        const uint8_t* p = row.data();
        uint64_t fields[3];
        for (int f = 0; f < 3; ++f) {
            uint64_t value = 0;
            for (int b = 0; b < widths[f]; ++b)
                value = (value << 8) | *p++;
            fields[f] = value;
        }
        // Without a type field, every row describes an object in use.
        if (widths[0] == 0) fields[0] = 1;
        const auto number = static_cast<int32_t>(first + k);
        // The row has been read by now even if it is skipped, which keeps the data in step with
        // the numbers. Newer sections came first, so a defined number stays unless the hybrid
        // table listed it as free.
        const bool mayFill = !table_.At(number).Defined() || (fillable && fillable->count(number));
        if (!mayFill) continue;
        if (fields[0] > 2) return false;
        // For type 2 the second field is the number of the object stream and the third the index
        // in it. Only the low 32 bits are kept; an in-use offset that turns negative is answered
        // with an error object by FetchEntry.
        table_.Set(number, TvqPDXRefEntry{static_cast<uint8_t>(fields[0]),
                                          static_cast<int32_t>(static_cast<uint32_t>(fields[1])),
                                          static_cast<int32_t>(static_cast<uint32_t>(fields[2]))});
    }
    return true;
}

// --- fetching ---

TvqPDObjectPtr TvqPDXRef::Fetch(int32_t number) {
    if (!fileStream_) throw ExInvalidStream();
    if (number < 0) return std::make_unique<TvqPDError>();
    // The table may be numbered one too high, see ReadTable; the entries of the scan are asked for
    // by the plain number instead.
    const int64_t slot = static_cast<int64_t>(number) + table_.NumberShift();
    bool misplaced = false;
    TvqPDObjectPtr object =
        slot < table_.Count() ? FetchEntry(number, table_.At(static_cast<int32_t>(slot)), misplaced)
                              : std::make_unique<TvqPDError>();
    // An entry that points elsewhere tells that the table does not describe
    // the file; from then on the file's own headers answer for what the
    // table cannot deliver.
    if (object->IsError() && (misplaced || damaged_) && Repair()) {
        if (const std::optional<TvqPDXRefEntry> entry = repair_->EntryOf(number)) {
            bool ignored = false;
            object = FetchEntry(number, *entry, ignored);
            if (!object->IsError()) repaired_ = true;
        }
    }
    return object;
}

TvqPDObjectPtr TvqPDXRef::FetchEntry(int32_t number, const TvqPDXRefEntry& entry, bool& misplaced) {
    TvqPDObjectPtr object;
    if (entry.EntryType == TvqPDXRefEntry::kInUse) {
        if (entry.Offset < 0) return std::make_unique<TvqPDError>();
        // Set before the header is checked and cleared only once number, generation and "obj" all
        // match, so each early return in between reports a wrong position. An error in the
        // object's own body does not.
        misplaced = true;
        auto parser = ParserAt(entry.Offset, true);
        // One command token before the number is passed over, for instance the endobj of the
        // object before.
        if (parser->Current().IsCommand()) parser->Shift();
        const auto* n = parser->Current().As<TvqPDInteger>();
        if (!n || n->Value() != number) return std::make_unique<TvqPDError>();
        parser->Shift();
        const auto* g = parser->Current().As<TvqPDInteger>();
        if (!g || g->Value() != entry.EntryGeneration()) return std::make_unique<TvqPDError>();
        parser->Shift();
        if (!parser->Current().IsCommandEqual("obj")) return std::make_unique<TvqPDError>();
        misplaced = false;
        parser->Shift();
        const bool encrypted = document_ && document_->IsEncrypted();
        object = parser->GetObject(encrypted ? "Crpt" : "", entry.EntryGeneration(), number);
    } else if (entry.EntryType == TvqPDXRefEntry::kCompressed) {
        // The fields have another meaning here: Offset holds the object stream's number and
        // StoredGeneration the index within it, which is why the generation is set to 0 below.
        object = ObjectStreamNumbered(entry.Offset).ObjectAt(entry.StoredGeneration, number);
    } else {
        return std::make_unique<TvqPDError>();
    }
    if (object->IsError()) return object;
    object->SetObjectNumber(number);
    object->SetGeneration(entry.EntryType == TvqPDXRefEntry::kInUse ? entry.EntryGeneration() : 0);
    // An object just read from the file is not a change. A stream's dictionary has flags of its
    // own and would otherwise make the stream count as Modified.
    object->SetModified(false);
    object->SetWritten(false);
    if (auto* stream = object->As<TvqPDStream>()) {
        stream->Dictionary()->SetModified(false);
        stream->Dictionary()->SetWritten(false);
    }
    return object;
}

// The returned reference lasts only until the stream is pushed out of the cache, so it should be
// used at once and not kept across another fetch.
const TvqObjectStream& TvqPDXRef::ObjectStreamNumbered(int32_t number) {
    for (auto it = objectStreams_.begin(); it != objectStreams_.end(); ++it) {
        if ((*it)->StreamNumber() != number) continue;
        // Moves the stream to the front, so that the one unused for longest is at the back, where
        // it is dropped first.
        objectStreams_.splice(objectStreams_.begin(), objectStreams_, it);
        return *objectStreams_.front();
    }
    // An object stream that (through others) contains itself stays empty.
    static const TvqObjectStream kEmpty(-1);
    if (!objectStreamsBuilding_.insert(number).second) return kEmpty;
    std::unique_ptr<TvqObjectStream> built;
    try {
        built = std::make_unique<TvqObjectStream>(*this, number);
    } catch (...) {
        // Without this a failed build would stay marked, and later calls would get the empty
        // stream instead of the error.
        objectStreamsBuilding_.erase(number);
        throw;
    }
    objectStreamsBuilding_.erase(number);
    // Added only after building, since building may itself fetch objects and change the list.
    objectStreams_.push_front(std::move(built));
    if (objectStreams_.size() > kCachedObjectStreams) objectStreams_.pop_back();
    return *objectStreams_.front();
}
