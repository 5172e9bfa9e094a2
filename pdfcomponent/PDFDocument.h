// The component the batch run places on its window.
#pragma once

#include "ExProPDFDocument.h"

class TvqPDFDocument final : public TvqExProPDFDocument {
public:
    using TvqExProPDFDocument::TvqExProPDFDocument;
};
