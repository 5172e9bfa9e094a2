/*
 * Opens PDFs and puts the errors raised on the way into short causes. LoadPdf looks for the PDF
 * header only after OpenFile has raised an error, to tell a broken PDF from some other file, and
 * Why words the exception that results. The run log's table matches these English phrases
 * literally, so a wording changed here must change there too.
 */
#include "PdfFailure.h"

#include <fstream>

#include "Failure.h"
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
    // Cut to the bytes really read, since the file may hold fewer than 1024.
    head.resize(static_cast<size_t>(in.gcount()));
    return head.find("%PDF-") != std::string::npos;
}
} // namespace

std::string Why(const EFailure& error) {
    switch (error.Kind()) {
    case FailureKind::fkPassword:
        return "wrong or missing password";
    case FailureKind::fkEncryption:
        return "unsupported encryption";
    case FailureKind::fkNotPdf:
        return "not a PDF file";
    case FailureKind::fkDamaged:
    case FailureKind::fkLimit:
    case FailureKind::fkFault: {
        // A fault is the program's, or the system's: the file is not to blame.
        std::string text =
            error.Kind() == FailureKind::fkFault ? "internal error (" : "damaged beyond repair (";
        text += error.what();
        // A negative object number or offset is left out; offset 0 is still shown.
        if (error.ObjectNumber() >= 0) text += ", object " + std::to_string(error.ObjectNumber());
        if (error.Offset() >= 0) text += ", at byte " + std::to_string(error.Offset());
        return text + ")";
    }
    case FailureKind::fkIO:
        // PlainCause lowers a leading capital, so "No space left on device" becomes the form the
        // run log's table knows.
        return error.Cause() ? PlainCause(error.Cause()) : error.what();
    case FailureKind::fkMissing:
        return "file not found";
    case FailureKind::fkPages:
    case FailureKind::fkAutomation:
    case FailureKind::fkUsage:
        break;
    }
    return error.what();
}

bool LoadPdf(TvqPDFDocument& document, const std::string& file, const std::string& password) {
    try {
        return document.OpenFile(file, password);
    } catch (const ELeafwright&) {
        if (!HasPdfHeader(file)) throw ExInvalidPDFFile();
        // Rethrows the original exception, so its kind, object number and offset reach Why.
        throw;
    }
}
