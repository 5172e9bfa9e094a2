// How the last batch run ended, for fronts that report more than the status
// label (the console front turns it into its exit code and its error stream).
#pragma once

#include <string>
#include <vector>

enum class RunEnd {
    reNothing,     // the list was empty or no line passed validation
    reNoKompas,    // "Ошибка загрузки Компаса"
    reNoConverter, // "Ошибка конвертации" before any entry was processed
    reSummary,     // the run went through and showed its summary
    reWriteFailed  // the merged file, a format file or the report could not be written
};

// The sheets of one paper format in the joined document.
struct FormatTotal {
    std::string format;
    int sheets = 0;
    double a4Equivalents = 0;
};

struct RunReport {
    RunEnd end = RunEnd::reNothing;
    int markedLines = 0;       // lines the validation marked with "--- "
    int failedConversions = 0; // documents KOMPAS did not convert
    int failedFiles = 0;       // PDFs that could not be opened or processed (marked too)
    // One text per failure and per warning, each naming the file and the
    // cause; no password ever appears in them.
    std::vector<std::string> problems;
    std::vector<std::string> warnings;
    // Sheets per format of the joined document, in the order of the report.
    std::vector<FormatTotal> formats;
    // The sheet report written beside the merged file; empty when none.
    std::string reportFile;
};

// The exit code of a program whose last run ended as run tells, the same for
// every front: 0 the run showed its summary and processed every line; 3 it
// showed its summary, but lines were marked "--- " (missing, unreadable or
// unprocessable files) or conversions failed (or no line could be processed
// at all); 1 KOMPAS could not be loaded, it gave no converter, or an output
// could not be written; 2 there was no file to process.
int RunExitCode(const RunReport& run);
