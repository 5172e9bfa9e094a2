// The formats of the sheets a file list holds, learned before anything is
// converted or written: only each PDF's page tree and page sizes are read,
// never a page's content, so a folder of hundreds of drawings is counted in
// moments. The rows and totals are those a joined run's sheet report gives.
#pragma once

#include <string>
#include <vector>

#include "SheetReport.h"

struct Preflight {
    // Every sheet of the PDFs that could be read, in list order; no output.
    std::vector<SheetRow> sheets;
    // KOMPAS documents: their sheets are known only once KOMPAS converted them.
    std::vector<std::string> conversions;
    // "<file>: <cause>" for each file that could not be read.
    std::vector<std::string> problems;
    // "<file>: <warning>" for what reading found wrong (a repaired file, ...).
    std::vector<std::string> warnings;

    // The table: one line per format in the order of first occurrence, the
    // total, then each KOMPAS document and each file that could not be read.
    std::vector<std::string> TableLines() const;
};

// Reads the files of a list (one path per entry, as the run takes them): a
// PDF opens with each of the passwords in turn, then with the empty one, and
// is never asked for another.
Preflight ReadSheetFormats(const std::vector<std::string>& files,
                           const std::vector<std::string>& passwords);
