// Builds small PDF files for tests from readable object texts, filling in the
// byte offsets, the cross-reference table and startxref.
//
//   FixturePdf pdf;
//   pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
//   pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
//   std::string bytes = pdf.Finish("/Root 1 0 R");
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class FixturePdf {
public:
    explicit FixturePdf(const std::string& header = "%PDF-1.4\n");

    // Appends "n g obj\n<body>\nendobj\n" and records its offset.
    void Object(int number, const std::string& body, int generation = 0);
    // Appends a stream object whose /Length is the data's length; extra
    // dictionary entries go into the dictionary before /Length.
    void Stream(int number, const std::string& dictEntries, const std::string& data);
    // Appends bytes as they stand.
    void Raw(const std::string& bytes) { bytes_ += bytes; }

    int64_t OffsetOf(int number) const { return offsets_.at(number); }
    int64_t Size() const { return static_cast<int64_t>(bytes_.size()); }

    // Appends a classic cross-reference section for the objects added since the
    // last section (one subsection per run of numbers, object 0 free in the
    // first section), "trailer << /Size n <trailerEntries> >>", startxref and
    // %%EOF; returns the whole file. Entries are kept for a later update.
    std::string Finish(const std::string& trailerEntries);

    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::map<int, int64_t> offsets_;
    std::map<int, std::pair<int64_t, int>> pending_; // number -> offset, generation
    bool firstSection_ = true;
};

// A file whose object i + 1 has the body objects[i], with /Root 1 0 R and the
// extra trailer entries.
std::string BuildPdf(const std::vector<std::string>& objects, const std::string& trailer = {},
                     const std::string& header = "%PDF-1.4\n");

// A file of one page per entry of pages, each given by the entries of its
// dictionary beyond /Type and /Parent (its /MediaBox, say) and the data of
// its content stream: catalog 1, page tree 2, then each page and its content.
std::string PdfOfPages(const std::vector<std::pair<std::string, std::string>>& pages);
