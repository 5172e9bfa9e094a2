// Reads a PDF file's cross-reference data and, from then on, its objects on
// demand.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "PDBaseObject.h"
#include "PlatformStream.h"

class TvqPDDictionary;
class TvqPDDocumentLink;
class TvqPDXRef;

class TvqPDReader final : public TvqObject {
public:
    explicit TvqPDReader(TvqPDDocumentLink* document);
    ~TvqPDReader() override;

    // Reads the cross-reference sections of the file. False when an older
    // section was malformed; raises when the file's structure is unreadable.
    bool LoadFrom(PlatformStreamPtr platform);
    // The object with this number, owned by the caller, or nullptr when it
    // cannot be fetched.
    TvqPDObjectPtr GetObject(int32_t number);
    // A copy of the newest trailer, or nullptr.
    std::unique_ptr<TvqPDDictionary> Trailer() const;
    // Offset of the newest cross-reference section; nothing before LoadFrom.
    std::optional<int64_t> StartXref() const;

    TvqPDXRef* XRef() const { return xref_.get(); }
    const PlatformStreamPtr& Platform() const { return platform_; }

private:
    TvqPDDocumentLink* document_;
    PlatformStreamPtr platform_;
    std::unique_ptr<TvqPDXRef> xref_;
};
