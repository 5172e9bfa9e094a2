// The component's own exceptions. Errors of the document model (the
// ELeafwright family) pass through the component unchanged; all derive from
// EFailure.
#pragma once

#include <string>
#include <system_error>

#include "Failure.h"

// A page number or page-range text that names no pages of the document.
class EInvalidPageError : public EFailure {
public:
    explicit EInvalidPageError(const std::string& message)
        : EFailure(FailureKind::fkPages, message) {}
};

class EFileNotFound : public EFailure {
public:
    explicit EFileNotFound(std::string fileName = {})
        : EFailure(FailureKind::fkMissing, "File Not Found", std::move(fileName)) {}
};

// An output file that could not be created. FileName and Cause tell which
// file and why, when known (Cause is empty otherwise); what() stays the
// component's own text.
class EFileOpenError : public EFailure {
public:
    EFileOpenError(std::string fileName, std::error_code cause,
                   const std::string& message = "Could not create file")
        : EFailure(FailureKind::fkIO, message, std::move(fileName), cause) {}
};

// An output file that was created but could not be written whole (a full
// disk, a quota, a failing device); nothing is left under its name.
class EFileWriteError : public EFileOpenError {
public:
    EFileWriteError(std::string fileName, std::error_code cause)
        : EFileOpenError(std::move(fileName), cause, "Could not write file") {}
};
