/*
 * Assembles a PDF by appending text to one string, whose length is therefore the offset of
 * whatever comes next. Object notes that offset before it appends, and Finish turns the offsets
 * noted since the last section into a cross-reference section. Calling Object and Finish again
 * appends an update; its trailer entries, beyond /Size, come from the caller.
 */
#include "FixturePdf.h"

#include <algorithm>
#include <cstdio>

FixturePdf::FixturePdf(const std::string& header) : bytes_(header) {}

void FixturePdf::Object(int number, const std::string& body, int generation) {
    // Both offsets must be taken before the body is appended. offsets_ keeps the latest place of
    // every number, while pending_ lasts only until the next Finish.
    offsets_[number] = Size();
    pending_[number] = {Size(), generation};
    bytes_ +=
        std::to_string(number) + " " + std::to_string(generation) + " obj\n" + body + "\nendobj\n";
}

void FixturePdf::Stream(int number, const std::string& dictEntries, const std::string& data) {
    Object(number, "<< " + dictEntries + " /Length " + std::to_string(data.size()) +
                       " >>\nstream\n" + data + "\nendstream");
}

std::string FixturePdf::Finish(const std::string& trailerEntries) {
    const int64_t xrefOffset = Size();
    const auto entries = pending_;
    bytes_ += "xref\n";
    if (firstSection_) bytes_ += "0 1\n0000000000 65535 f\r\n";
    auto it = entries.begin();
    while (it != entries.end()) {
        // Objects 1, 2 and 5 make two runs, headed "1 2" and "5 1".
        auto runEnd = it;
        int count = 0;
        while (runEnd != entries.end() && runEnd->first == it->first + count) {
            ++runEnd;
            ++count;
        }
        bytes_ += std::to_string(it->first) + " " + std::to_string(count) + "\n";
        for (; it != runEnd; ++it) {
            // A classic entry is exactly 20 bytes: 10 digits, space, 5 digits, space, n and a
            // two-byte line end.
            char line[32];
            std::snprintf(line, sizeof line, "%010lld %05d n\r\n",
                          static_cast<long long>(it->second.first), it->second.second);
            bytes_ += line;
        }
    }
    const int size = offsets_.empty() ? 1 : offsets_.rbegin()->first + 1;
    bytes_ += "trailer\n<< /Size " + std::to_string(size) + " " + trailerEntries + " >>\n";
    bytes_ += "startxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
    pending_.clear();
    firstSection_ = false;
    return bytes_;
}

std::string BuildPdf(const std::vector<std::string>& objects, const std::string& trailer,
                     const std::string& header) {
    FixturePdf pdf(header);
    for (size_t i = 0; i < objects.size(); ++i)
        pdf.Object(static_cast<int>(i + 1), objects[i]);
    return pdf.Finish("/Root 1 0 R " + trailer);
}

std::string PdfOfPages(const std::vector<std::pair<std::string, std::string>>& pages) {
    FixturePdf pdf;
    std::string kids;
    // Page i is object 3 + 2i and its content the number after: 3 and 4, then 5 and 6.
    for (size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                      " >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        const int page = static_cast<int>(3 + 2 * i);
        pdf.Object(page, "<< /Type /Page /Parent 2 0 R " + pages[i].first + " /Contents " +
                             std::to_string(page + 1) + " 0 R >>");
        pdf.Stream(page + 1, "", pages[i].second);
    }
    return pdf.Finish("/Root 1 0 R");
}
