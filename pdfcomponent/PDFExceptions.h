// The component's own exceptions. Errors of the document model (the
// ELeafwright family) pass through the component unchanged.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

class EPDFException : public std::runtime_error {
public:
    explicit EPDFException(const std::string& message) : std::runtime_error(message) {}
};

// A page number or page-range text that names no pages of the document.
class EInvalidPageError : public EPDFException {
public:
    explicit EInvalidPageError(const std::string& message) : EPDFException(message) {}
};

class EFileNotFound : public std::runtime_error {
public:
    EFileNotFound() : std::runtime_error("File Not Found") {}
};

// An output file that could not be created. FileName and Cause tell which
// file and why, when known (Cause is empty otherwise); what() stays the
// component's own text.
class EFileOpenError : public std::runtime_error {
public:
    EFileOpenError() : std::runtime_error("Could not create file") {}
    EFileOpenError(std::string fileName, std::error_code cause,
                   const std::string& message = "Could not create file")
        : std::runtime_error(message), fileName_(std::move(fileName)), cause_(cause) {}

    const std::string& FileName() const { return fileName_; }
    std::error_code Cause() const { return cause_; }

private:
    std::string fileName_;
    std::error_code cause_;
};

// An output file that was created but could not be written whole (a full
// disk, a quota, a failing device); nothing is left under its name.
class EFileWriteError : public EFileOpenError {
public:
    EFileWriteError(std::string fileName, std::error_code cause)
        : EFileOpenError(std::move(fileName), cause, "Could not write file") {}
};
