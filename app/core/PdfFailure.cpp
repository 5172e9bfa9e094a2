#include "PdfFailure.h"

#include <fstream>

#include "FileNames.h"
#include "Leafwright.h"
#include "PDFDocument.h"
#include "PlatformStream.h"
#include "TextHelpers.h"

namespace {
// Whether the file's first kilobyte holds the PDF header, as every PDF's
// does (a few have bytes before it).
bool HasPdfHeader(const std::string& file) {
    std::ifstream in(PathOfText(file), std::ios::binary);
    std::string head(1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return head.find("%PDF-") != std::string::npos;
}
} // namespace

std::string Why(const std::exception& error) {
    if (const auto* file = dynamic_cast<const EFileOpenError*>(&error))
        return file->Cause() ? PlainCause(file->Cause()) : file->what();
    if (dynamic_cast<const ExPasswordRequired*>(&error) ||
        dynamic_cast<const ExInvalidPassword*>(&error))
        return "wrong or missing password";
    if (dynamic_cast<const ExUnsupportedEncryption*>(&error)) return "unsupported encryption";
    if (dynamic_cast<const ExInvalidPDFFile*>(&error)) return "not a PDF file";
    if (const auto* damage = dynamic_cast<const ELeafwright*>(&error)) {
        std::string text = "damaged beyond repair (" + std::string(damage->what());
        if (damage->ObjectNumber() >= 0)
            text += ", object " + std::to_string(damage->ObjectNumber());
        if (damage->Offset() >= 0) text += ", at byte " + std::to_string(damage->Offset());
        return text + ")";
    }
    if (const auto* platform = dynamic_cast<const EPlatformStream*>(&error))
        return platform->Error() != 0
                   ? PlainCause(std::error_code(platform->Error(), std::generic_category()))
                   : platform->what();
    if (dynamic_cast<const EFileNotFound*>(&error)) return "file not found";
    return error.what();
}

bool LoadPdf(TvqPDFDocument& document, const std::string& file, const std::string& password) {
    try {
        return document.OpenFile(file, password);
    } catch (const ELeafwright&) {
        if (!HasPdfHeader(file)) throw ExInvalidPDFFile();
        throw;
    }
}
