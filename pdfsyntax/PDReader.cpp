/*
 * Keeps the opened file and its cross-reference table, and answers requests for objects, the
 * trailer and the start offset from that table. Until LoadFrom has made the table, these requests
 * yield nothing.
 */
#include "PDReader.h"

#include "PDDictionary.h"
#include "PDXRef.h"

TvqPDReader::TvqPDReader(TvqPDDocumentLink* document) : document_(document) {}

TvqPDReader::~TvqPDReader() = default;

bool TvqPDReader::LoadFrom(PlatformStreamPtr platform) {
    platform_ = std::move(platform);
    xref_ =
        std::make_unique<TvqPDXRef>(document_, MakeStream<TvqFileStream>(platform_, 0, 0, false));
    return xref_->Load();
}

TvqPDObjectPtr TvqPDReader::GetObject(int32_t number) {
    if (!xref_) return nullptr;
    auto object = xref_->Fetch(number);
    if (object->IsError()) return nullptr;
    // Cleared because a save passes over an indirect object that is already marked Written.
    object->SetWritten(false);
    return object;
}

std::unique_ptr<TvqPDDictionary> TvqPDReader::Trailer() const {
    if (!xref_ || !xref_->Trailer()) return nullptr;
    return std::unique_ptr<TvqPDDictionary>(
        static_cast<TvqPDDictionary*>(xref_->Trailer()->Clone().release()));
}

std::optional<int64_t> TvqPDReader::StartXref() const {
    if (!xref_) return std::nullopt;
    return xref_->StartXref();
}
