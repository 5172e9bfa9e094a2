// The commands of vqpdf, each a few calls of the PDF document component:
// info, rewrite (optionally encrypted), extract, remove and join.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// A command line that names no known command or does not fit its command.
class EUsageError : public std::runtime_error {
public:
    explicit EUsageError(const std::string& message) : std::runtime_error(message) {}
};

// The usage text, one line per command.
extern const char* const kVqpdfUsage;

// Runs the command that the arguments (without the program name) give and
// returns what it prints; warnings receives what the component found wrong
// in the files it read (a repaired file, lost pages). Raises EUsageError for
// a malformed command line; errors of the component and the document model
// pass through unchanged.
std::string RunVqpdf(const std::vector<std::string>& arguments, std::vector<std::string>& warnings);
