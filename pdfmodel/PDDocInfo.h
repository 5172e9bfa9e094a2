// The document information dictionary of an opened document. Making the
// wrapper stamps the dictionary with this program's /Producer, so every
// document carries it when written; the file's own producer stays readable.
#pragma once

#include <string>

#include "PDElement.h"

class TvqPDDocInfo final : public TvqPDElement {
public:
    static constexpr const char* kProducer = "Marvessa Paginor 5.0.0.297";

    // Wraps the core's information dictionary (made when the file has none).
    explicit TvqPDDocInfo(TvqPDDocument& document);

    // The /Producer text the dictionary held before the stamp (empty when it
    // had none).
    const std::string& Producer() const { return producer_; }

private:
    std::string producer_;
};
