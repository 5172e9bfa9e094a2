// The component's own exceptions. Errors of the document model (the
// ELeafwright family) pass through the component unchanged.
#pragma once

#include <stdexcept>
#include <string>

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

class EFileOpenError : public std::runtime_error {
public:
    EFileOpenError() : std::runtime_error("Could not create file") {}
};
