// The commands of vqpdf, each a few calls of the PDF document component:
// info, rewrite (optionally encrypted), extract, remove and join.
#pragma once

#include <string>
#include <vector>

#include "Failure.h"

// A command line that names no known command or does not fit its command.
class EUsageError : public EFailure {
public:
    explicit EUsageError(const std::string& message) : EFailure(FailureKind::fkUsage, message) {}
};

// The usage text, one line per command.
extern const char* const kVqpdfUsage;

// What a command found on its way, beside what it prints.
struct VqpdfReport {
    // What the component found wrong in the files it read (a repaired
    // file, lost pages).
    std::vector<std::string> warnings;
    // The file the command was reading or writing last: the one an error
    // is about.
    std::string file;
};

// Runs the command that the arguments (without the program name) give and
// returns what it prints. Raises EUsageError for a malformed command line;
// errors of the component and the document model pass through unchanged,
// with report.file naming the file they are about.
std::string RunVqpdf(const std::vector<std::string>& arguments, VqpdfReport& report);
