/*
 * A pass-through layer that inherits its base's constructors and adds nothing.
 */
#pragma once

#include "ExPDFDocument.h"

class TvqExProPDFDocument : public TvqExPDFDocument {
public:
    using TvqExPDFDocument::TvqExPDFDocument;
};
