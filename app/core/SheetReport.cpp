/*
 * Describes sheets as rows, sums them per format and writes them as CSV. SheetRowsOf fills in
 * source, size and format only; the output fields keep their defaults until a caller sets them.
 * The totals and the CSV both take the area from A4Equivalents.
 */
#include "SheetReport.h"

#include <algorithm>

#include "PDFDocument.h"
#include "PageFormats.h"
#include "TextHelpers.h"

namespace {
// A quote inside a quoted field is doubled: a"b becomes "a""b".
std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}
} // namespace

double SheetRow::A4Equivalents() const {
    // Uses the measured sides, not the format's: 297 x 420 gives 2, but 211 x 298, named A4, gives
    // about 1.01.
    return widthMm * heightMm / (210.0 * 297.0);
}

std::string SheetReportText(const std::vector<SheetRow>& rows) {
    // The byte-order mark makes spreadsheets read the names as UTF-8.
    std::string text =
        "\xEF\xBB\xBF"
        "source,source_page,format,width_mm,height_mm,a4_equivalents,output,output_page,turned,"
        "review_page\r\n";
    for (const SheetRow& row : rows) {
        text += Field(row.source) + "," + std::to_string(row.sourcePage) + "," + Field(row.format) +
                "," + FixedDecimals(row.widthMm, 1) + "," + FixedDecimals(row.heightMm, 1) + "," +
                FixedDecimals(row.A4Equivalents(), 2) + "," + Field(row.output) + "," +
                std::to_string(row.outputPage) + "," + (row.turned ? "1" : "0") + "," +
                std::to_string(row.reviewPage) + "\r\n";
    }
    return text;
}

std::vector<FormatTotal> FormatTotals(const std::vector<SheetRow>& rows) {
    std::vector<FormatTotal> totals;
    for (const SheetRow& row : rows) {
        auto total = std::find_if(totals.begin(), totals.end(),
                                  [&](const FormatTotal& t) { return t.format == row.format; });
        // The first row of a format fixes its place and its file; insert returns a valid iterator
        // even when the vector has moved.
        if (total == totals.end())
            total = totals.insert(totals.end(), FormatTotal{row.format, 0, 0, row.output});
        ++total->sheets;
        total->a4Equivalents += row.A4Equivalents();
    }
    return totals;
}

std::string FormatTotalLine(const FormatTotal& total) {
    // CountOf chooses the noun: 21 лист, 3 листа, 12 листов.
    return total.format + ": " + CountOf(total.sheets, "лист", "листа", "листов") + ", " +
           FixedDecimals(total.a4Equivalents, 2) + " A4";
}

std::vector<SheetRow> SheetRowsOf(TvqPDFDocument& document, const std::string& pdf) {
    const int32_t count = document.PageCount();
    std::vector<SheetRow> rows;
    // A negative count would turn into a huge size_t, hence the lower bound of 0.
    rows.reserve(size_t(std::max(count, 0)));
    for (int32_t page = 1; page <= count; ++page) {
        SheetRow row;
        row.source = pdf;
        row.sourcePage = page;
        std::tie(row.widthMm, row.heightMm) = document.PageSizeIn(page, muMM);
        row.format = FormatOf(row.widthMm, row.heightMm);
        rows.push_back(std::move(row));
    }
    return rows;
}
