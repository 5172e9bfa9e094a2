// The sheet report of a joined run: one row per sheet of the merged document,
// in its order, saying where the sheet came from, its format and size, and
// the file and page it was written to.
#pragma once

#include <string>
#include <vector>

#include "RunReport.h"

class TvqPDFDocument;

struct SheetRow {
    std::string source; // the listed file (or the conversion output) the sheet came from
    int sourcePage = 0;
    std::string format; // the format name, or the size key of a size no format matches
    double widthMm = 0; // as drawn: as seen in its source, after its rotation
    double heightMm = 0;
    std::string output;
    int outputPage = 0;
    bool turned = false; // turned by a quarter in its format's file
    int reviewPage = 0;  // its page in the review set; 0 without one
    size_t joined = 0;   // which of the run's joined files the sheet was copied from

    // The sheet's area in A4 sheets.
    double A4Equivalents() const;
};

// The sheet rows of the loaded document of pdf, page 1 first: its source,
// page, size as seen and format.
std::vector<SheetRow> SheetRowsOf(TvqPDFDocument& document, const std::string& pdf);

// The report as CSV text in UTF-8, after its byte-order mark: a header row,
// then one row per sheet; fields are comma-separated and quoted when they hold
// a comma, a quote or a line break; rows end with CR LF. The columns after
// output_page came later: readers of the first ones need not know them.
std::string SheetReportText(const std::vector<SheetRow>& rows);

// Sheets and A4 equivalents per format, formats in the order they first occur.
std::vector<FormatTotal> FormatTotals(const std::vector<SheetRow>& rows);

// One format's line of the run's summary: "A4: 12 листов, 12.00 A4".
std::string FormatTotalLine(const FormatTotal& total);
