#include "Preflight.h"

#include "FileNames.h"
#include "Leafwright.h"
#include "PDFDocument.h"
#include "PageFormats.h"
#include "PasswordOffer.h"
#include "PdfFailure.h"

namespace {
// Adds the sheets of pdf to preflight; raises why it cannot be read.
void ReadPdf(const std::string& pdf, const std::vector<std::string>& passwords,
             Preflight& preflight) {
    TvqPDFDocument document;
    const TvqPasswordOffer offer(passwords);
    document.OnPassword = [&offer](TvqCustomPDFDocument&, std::string& password, bool& go,
                                   int32_t tries) { go = offer.Answer(tries, password); };
    document.OnWarning = [&](TvqCustomPDFDocument&, const std::string& warning) {
        preflight.warnings.push_back(pdf + ": " + warning);
    };
    if (!LoadPdf(document, pdf, offer.First())) throw ExPasswordRequired();
    const int32_t count = document.PageCount();
    if (count == 0) {
        preflight.problems.push_back(pdf + ": no pages");
        return;
    }
    std::vector<SheetRow> rows = SheetRowsOf(document, pdf);
    preflight.sheets.insert(preflight.sheets.end(), std::make_move_iterator(rows.begin()),
                            std::make_move_iterator(rows.end()));
}
} // namespace

Preflight ReadSheetFormats(const std::vector<std::string>& files,
                           const std::vector<std::string>& passwords) {
    Preflight preflight;
    for (const std::string& file : files) {
        if (const std::string why = WhyNoFile(file); !why.empty()) {
            preflight.problems.push_back(file + ": " + why);
        } else if (!IsPdfFile(file)) {
            preflight.conversions.push_back(file);
        } else {
            try {
                ReadPdf(file, passwords, preflight);
            } catch (const EFailure& error) {
                preflight.problems.push_back(file + ": " + Why(error));
            }
        }
    }
    return preflight;
}

std::vector<std::string> Preflight::TableLines() const {
    std::vector<std::string> lines;
    FormatTotal all{"Всего", 0, 0};
    for (const FormatTotal& total : FormatTotals(sheets)) {
        lines.push_back(FormatTotalLine(total));
        all.sheets += total.sheets;
        all.a4Equivalents += total.a4Equivalents;
    }
    lines.push_back(FormatTotalLine(all));
    for (const std::string& file : conversions)
        lines.push_back(file + ": needs conversion");
    for (const std::string& problem : problems)
        lines.push_back("--- " + problem);
    return lines;
}
