// How the last batch run ended, for fronts that report more than the status
// label: the console front turns it into its exit code and its error stream,
// and a window closed by "Автозакрытие программы" ends its process with the
// same code.
#pragma once

#include <string>
#include <vector>

enum class RunEnd {
    reNothing,       // the list was empty or no line passed validation
    reNoKompas,      // "Ошибка загрузки Компаса"
    reNoConverter,   // "Ошибка конвертации" before any entry was processed
    reSummary,       // the run went through and showed its summary
    reWriteFailed,   // the merged file, a format file or the report could not be written
    reNothingJoined, // joining or distribution was on, but no file gave pages to join
    // The folder the outputs go to (the output folder, or the program's with
    // "Сохранять в папку программы") cannot be written: told before anything is
    reFolderUnwritable,
    reError // an error escaped the run (the window showed it in its error box)
};

// The sheets of one paper format in the joined document.
struct FormatTotal {
    std::string format;
    int sheets = 0;
    double a4Equivalents = 0;
    std::string file; // the file its sheets went to (the merged file when not sorted)
};

// What became of one line of the list.
struct LineOutcome {
    std::string line;       // as the run found it, before any mark
    bool accepted = false;  // it passed validation
    bool processed = false; // it went through
    std::string converted;  // the PDF KOMPAS wrote for it
    int pages = 0;          // the sheets of its PDF, when the run read it
    int sheetFiles = 0;     // the sheet files it was split into
    int joinedSheets = 0;   // its sheets in the joined files
    std::string why;        // why it was left out (its line was marked)
};

// A file the run wrote and kept.
struct WrittenFile {
    std::string file;
    int pages = 0; // 0: no PDF (the sheet report)
};

struct RunReport {
    RunEnd end = RunEnd::reNothing;
    int markedLines = 0;       // lines the validation marked with "--- "
    int failedConversions = 0; // documents KOMPAS did not convert (marked too)
    int failedFiles = 0;       // PDFs that could not be opened, processed or joined (marked too)
    // One text per failure and per warning, each naming the file and the
    // cause; no password ever appears in them.
    std::vector<std::string> problems;
    std::vector<std::string> warnings;
    // Sheets per format of the joined document, in the order of the report.
    std::vector<FormatTotal> formats;
    // The sheet report written beside the merged file, and the reduced review
    // set; empty when none.
    std::string reportFile;
    std::string reviewFile;
    // The run log: every line of the list, every file written, the last
    // status shown ("Обработка прервана: " and the message when an error
    // ended the run), and the folder the outputs went to (empty when none).
    std::vector<LineOutcome> lines;
    std::vector<WrittenFile> written;
    std::string status;
    std::string folder;
};

// The exit code of a run, the same for every front: 0 the summary was shown
// and every line processed; 3 the summary was shown, but lines were marked
// (missing or unreadable files, failed conversions, files left out of the
// join) or an input was repaired, or the run found no line it could take;
// 1 KOMPAS could not be loaded, it gave no converter, there was nothing to
// join, the outputs' folder cannot be written, an output could not be written,
// or an error escaped the run; 2 the list was empty.
int RunExitCode(const RunReport& run);
