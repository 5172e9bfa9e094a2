// What the serialisation tests share: an output over memory with its own
// cross-reference table, as a save has.
#pragma once

#include <memory>
#include <string>

#include "PDBaseObject.h"
#include "PDDocumentLink.h"
#include "PDOutputXRef.h"
#include "PlatformStream.h"
#include "Stream.h"

struct MemoryOutput {
    explicit MemoryOutput(TvqPDDocumentLink* document = nullptr)
        : platform(std::make_shared<PlatformMemoryStream>()),
          stream(MakeStream<TvqMemoryStream>(platform, 0, 0, false)), xref(document) {}

    // Serialises the object and gives everything written so far.
    const std::string& Write(TvqPDBaseObject& object, bool incremental = false) {
        object.Serialize(*stream, incremental, xref);
        return platform->Bytes();
    }
    const std::string& Bytes() const { return platform->Bytes(); }

    std::shared_ptr<PlatformMemoryStream> platform;
    TvqStreamRef stream;
    TvqPDOutputXRef xref;
};
