/*
 * Counts the sheets of a file list per format and gives the result as text lines or as JSON.
 * ReadSheetFormats sorts each file into problems, conversions or PDFs to read, and ReadPdf adds a
 * PDF's rows and warnings to the shared Preflight. TableLines and JsonText then compute their
 * totals from those rows through FormatTotals, so both show the same figures. Neither prints the
 * warnings; a caller takes them from the field.
 */
#include "Preflight.h"

#include "FileNames.h"
#include "Leafwright.h"
#include "PDFDocument.h"
#include "PageFormats.h"
#include "PasswordOffer.h"
#include "PdfFailure.h"
#include "TextHelpers.h"

namespace {
// Adds the sheets of pdf to preflight; raises why it cannot be read.
void ReadPdf(const std::string& pdf, const std::vector<std::string>& passwords,
             Preflight& preflight) {
    TvqPDFDocument document;
    const TvqPasswordOffer offer(passwords);
    // The offer picks an answer by the try number, and its return value in go decides whether
    // opening goes on.
    document.OnPassword = [&offer](TvqCustomPDFDocument&, std::string& password, bool& go,
                                   int32_t tries) { go = offer.Answer(tries, password); };
    // Both handlers are set before LoadPdf, because password requests and warnings can come while
    // the file is being opened.
    document.OnWarning = [&](TvqCustomPDFDocument&, const std::string& warning) {
        preflight.warnings.push_back(pdf + ": " + warning);
    };
    if (!LoadPdf(document, pdf, offer.First())) throw ExPasswordRequired();
    const int32_t count = document.PageCount();
    if (count == 0) {
        preflight.problems.push_back({pdf, "no pages"});
        return;
    }
    // All rows are made before the first is added, so an error halfway through a document leaves
    // none of its sheets in the totals.
    std::vector<SheetRow> rows = SheetRowsOf(document, pdf);
    preflight.sheets.insert(preflight.sheets.end(), std::make_move_iterator(rows.begin()),
                            std::make_move_iterator(rows.end()));
}
} // namespace

// Each file has its own try block: an EFailure becomes that file's problem and the loop goes on
// with the next one.
Preflight ReadSheetFormats(const std::vector<std::string>& files,
                           const std::vector<std::string>& passwords) {
    Preflight preflight;
    for (const std::string& file : files) {
        // Checked before the file's kind, so a missing document is listed as a problem and not as
        // a conversion.
        if (const std::string why = WhyNoFile(file); !why.empty()) {
            preflight.problems.push_back({file, why});
        } else if (!IsPdfFile(file)) {
            preflight.conversions.push_back(file);
        } else {
            try {
                ReadPdf(file, passwords, preflight);
            } catch (const EFailure& error) {
                preflight.problems.push_back({file, Why(error)});
            }
        }
    }
    return preflight;
}

std::vector<std::string> Preflight::TableLines() const {
    std::vector<std::string> lines;
    // The grand total is held as one more FormatTotal, so its line has the same wording as the
    // others. Without sheets it still appears, as "Всего: 0 листов, 0.00 A4".
    FormatTotal all{"Всего", 0, 0, {}};
    for (const FormatTotal& total : FormatTotals(sheets)) {
        lines.push_back(FormatTotalLine(total));
        all.sheets += total.sheets;
        // Adds unrounded values: two formats of 0.504 show 0.50 each, while the total shows 1.01.
        all.a4Equivalents += total.a4Equivalents;
    }
    lines.push_back(FormatTotalLine(all));
    for (const std::string& file : conversions)
        lines.push_back(file + ": needs conversion");
    for (const UnreadFile& problem : problems)
        lines.push_back("--- " + problem.Text());
    return lines;
}

namespace {
// The length of the valid UTF-8 sequence at text[at], 0 when there is none.
size_t SequenceLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    char32_t c = 0;
    // The lead byte gives the length and the top bits of the code point. D0 96 has length 2 and
    // starts with 0x10; the second byte adds 0x16, which makes U+0416.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of a cut-off sequence.
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        c = c << 6 | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode's last are no
    // characters.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // kLeast is indexed by the length; its first two entries are fillers, as one-byte text has
    // already returned. C0 AF decodes to 0x2F, below the 0x80 two bytes must reach, and is
    // refused.
    if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    return length;
}

// text as a JSON string, quotes included.
std::string JsonString(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        const size_t length = SequenceLength(text, at);
        if (length == 0) {
            // Only one byte is skipped, so reading resumes at the next one: E2 82 at the end of
            // the text gives two replacement characters.
            json += "\\ufffd";
            ++at;
            continue;
        }
        if (c == '"' || c == '\\') {
            json += '\\';
            json += char(c);
        } else if (c < 0x20) {
            json += "\\u00";
            json += kHex[c >> 4];
            json += kHex[c & 0xF];
        } else {
            json.append(text, at, length);
        }
        at += length;
    }
    return json + "\"";
}

std::string JsonStrings(const std::vector<std::string>& texts) {
    std::string json = "[";
    for (size_t i = 0; i < texts.size(); ++i)
        json += (i ? ", " : "") + JsonString(texts[i]);
    return json + "]";
}

// The members without braces, so that a format's object can put its name in front of them.
std::string JsonCounts(int sheets, double a4Equivalents) {
    return "\"sheets\": " + std::to_string(sheets) +
           ", \"a4_equivalents\": " + FixedDecimals(a4Equivalents, 2);
}
} // namespace

std::string Preflight::JsonText() const {
    std::string json = "{\n  \"formats\": [";
    int sheetsInAll = 0;
    double a4InAll = 0;
    const std::vector<FormatTotal> totals = FormatTotals(sheets);
    for (size_t i = 0; i < totals.size(); ++i) {
        json += std::string(i ? "," : "") + "\n    {\"format\": " + JsonString(totals[i].format) +
                ", " + JsonCounts(totals[i].sheets, totals[i].a4Equivalents) + "}";
        sheetsInAll += totals[i].sheets;
        a4InAll += totals[i].a4Equivalents;
    }
    // The closing bracket gets its own line only after entries; an empty list stays "[]".
    json += std::string(totals.empty() ? "" : "\n  ") + "],\n";
    json += "  \"total\": {" + JsonCounts(sheetsInAll, a4InAll) + "},\n";
    json += "  \"conversions\": " + JsonStrings(conversions) + ",\n";
    json += "  \"unread\": [";
    for (size_t i = 0; i < problems.size(); ++i)
        json += std::string(i ? "," : "") + "\n    {\"file\": " + JsonString(problems[i].file) +
                ", \"cause\": " + JsonString(problems[i].cause) + "}";
    json += std::string(problems.empty() ? "" : "\n  ") + "]\n}\n";
    return json;
}
