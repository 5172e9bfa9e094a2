#pragma once

#include "CustomPDFDocument.h"

using TvqAttachmentNameChangeEvent =
    std::function<void(TvqCustomPDFDocument& Sender, std::string& AttachmentName)>;

// Adds the attachment-name event of the drawing operations.
class TvqExPDFDocument : public TvqCustomPDFDocument {
public:
    using TvqCustomPDFDocument::TvqCustomPDFDocument;

    TvqAttachmentNameChangeEvent OnAttachmentNameChange;
};
