// The one root of every failure the program raises: the PDF layers, the
// files under them, the KOMPAS link and the command lines. A failure carries
// its kind, which is what a front words its report from, the file it is
// about and the place in that file, when the raiser knows them. what() is
// the exact message text alone; fronts add the file and the place when they
// report it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>

enum class FailureKind {
    fkPassword,   // a missing or refused password
    fkEncryption, // an encryption the library does not read
    fkNotPdf,     // no PDF file at all
    fkDamaged,    // a file damaged beyond repair
    fkLimit,      // a file beyond one of the library's bounds (Limits.h)
    fkFault,      // a fault of the program or of the system, not of the file
    fkIO,         // the system refused to open, create or write a file
    fkMissing,    // a file that is not there
    fkPages,      // page numbers or a page range naming no pages
    fkAutomation, // an automation call that failed
    fkUsage,      // a command line that does not fit its command
};

class EFailure : public std::runtime_error {
public:
    EFailure(FailureKind kind, const std::string& message, std::string fileName = {},
             std::error_code cause = {})
        : std::runtime_error(message), kind_(kind), fileName_(std::move(fileName)), cause_(cause) {}

    FailureKind Kind() const { return kind_; }
    // The file the failure is about; empty when the raiser does not know it.
    const std::string& FileName() const { return fileName_; }
    // Why the system refused, for I/O failures; empty when the refusal is ours.
    std::error_code Cause() const { return cause_; }

    // Where the file is broken, when the raiser knows it: the object being read
    // and the byte offset in the file; -1 when unknown.
    int32_t ObjectNumber() const { return objectNumber_; }
    int64_t Offset() const { return offset_; }
    void SetPlace(int32_t objectNumber, int64_t offset) {
        if (objectNumber >= 0) objectNumber_ = objectNumber;
        if (offset >= 0) offset_ = offset;
    }

private:
    FailureKind kind_;
    std::string fileName_;
    std::error_code cause_;
    int32_t objectNumber_ = -1;
    int64_t offset_ = -1;
};

// The failure with its place set, keeping its own type:
// throw Located(ExInvalidObject(), number, offset);
template <class E> E Located(E error, int32_t objectNumber, int64_t offset) {
    error.SetPlace(objectNumber, offset);
    return error;
}
