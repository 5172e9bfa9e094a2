// The formats of the sheets a file list holds, learned before anything is
// converted or written: only each PDF's page tree and page sizes are read,
// never a page's content, so a folder of hundreds of drawings is counted in
// moments. The rows and totals are those a joined run's sheet report gives.
#pragma once

#include <string>
#include <vector>

#include "SheetReport.h"

// A file that could not be read, and why.
struct UnreadFile {
    std::string file;
    std::string cause;

    // "<file>: <cause>".
    std::string Text() const { return file + ": " + cause; }
};

struct Preflight {
    // Every sheet of the PDFs that could be read, in list order; no output.
    std::vector<SheetRow> sheets;
    // KOMPAS documents: their sheets are known only once KOMPAS converted them.
    std::vector<std::string> conversions;
    // Each file that could not be read.
    std::vector<UnreadFile> problems;
    // "<file>: <warning>" for what reading found wrong (a repaired file, ...).
    std::vector<std::string> warnings;

    // The table: one line per format in the order of first occurrence, the
    // total, then each KOMPAS document and each file that could not be read.
    std::vector<std::string> TableLines() const;
    // The same table as one JSON object, for scripts: "formats" (an array of
    // objects with "format", "sheets" and "a4_equivalents", in the table's
    // order), "total" (with "sheets" and "a4_equivalents"), "conversions" (the
    // KOMPAS documents) and "unread" (objects with "file" and "cause"). A4
    // equivalents have the table's two decimals; a name that is not valid
    // UTF-8 has its stray bytes given as U+FFFD. Ends with a line break.
    std::string JsonText() const;
};

// Reads the files of a list (one path per entry, as the run takes them): a
// PDF opens with each of the passwords in turn, then with the empty one, and
// is never asked for another.
Preflight ReadSheetFormats(const std::vector<std::string>& files,
                           const std::vector<std::string>& passwords);
