/*
 * Builds small PDFs from text and turns what a component reports into plain numbers and strings
 * that a test can compare directly. One numbering scheme ties the builders together: PagesPdf
 * writes its objects by PageObject and FirstExtraObject, and tests call the same two to form
 * references in the entries they pass in. A change to the scheme must therefore keep all three in
 * step.
 */
#include "ComponentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CorpusFilters.h"
#include "FixturePdf.h"

int PageObject(int page) {
    // Objects 1 to 3 are the catalog, the page tree and the font. Each page then takes two
    // numbers, itself and its content stream: page 1 is 4 and 5, page 2 is 6 and 7.
    return 2 + 2 * page;
}

int FirstExtraObject(int pages) {
    // Skips the last page and its content: three pages end with objects 8 and 9, so extras start
    // at 10.
    return PageObject(pages) + 2;
}

std::string PagesPdf(const std::vector<int>& widths, const std::string& pageEntries,
                     const std::string& catalogEntries,
                     const std::vector<std::string>& extraObjects) {
    const int pages = static_cast<int>(widths.size());
    std::string kids;
    for (int i = 1; i <= pages; ++i)
        kids += std::to_string(PageObject(i)) + " 0 R ";
    FixturePdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    pdf.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 1; i <= pages; ++i) {
        const int page = PageObject(i);
        // The entries are pasted in as raw text, the same for each page, so they must be valid
        // inside a dictionary.
        pdf.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                             std::to_string(widths[i - 1]) + " 842] /Contents " +
                             std::to_string(page + 1) +
                             " 0 R /Resources << /Font << /F1 3 0 R >> >> " + pageEntries + " >>");
        pdf.Stream(page + 1, "", "BT /F1 24 Tf 20 400 Td (Page " + std::to_string(i) + ") Tj ET");
    }
    int number = FirstExtraObject(pages);
    for (const std::string& body : extraObjects)
        pdf.Object(number++, body);
    return pdf.Finish("/Root 1 0 R");
}

std::string WriteFixture(const TempDir& dir, const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir / name;
    WriteFileBytes(path, bytes);
    return path.string();
}

std::vector<std::string> FolderListing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The order of a directory iterator is unspecified, so only a sorted list can be compared.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<int> PageWidths(TvqCustomPDFDocument& document) {
    std::vector<int> widths;
    for (int n = 1; n <= document.PageCount(); ++n)
        widths.push_back(static_cast<int>(std::lround(document.PageSizeIn(n, muPoints).first)));
    return widths;
}

std::vector<int> FilePageWidths(const std::string& path) {
    TvqCustomPDFDocument document;
    document.OpenFile(path, "");
    return PageWidths(document);
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        // Only EFailure is caught; another exception passes through and fails the test.
        action();
    } catch (const EFailure& error) {
        return error.what();
    }
    return "";
}

void EventLog::Attach(TvqCustomPDFDocument& document) {
    // The handler keeps a pointer to this log, so the log must stay in place while the document
    // can still raise events.
    document.OnStatusMessage = [this](TvqCustomPDFDocument&, const std::string& text) {
        status.push_back(text);
    };
    document.OnOperationProgress = [this](TvqCustomPDFDocument&, TvqOperation operation,
                                          int32_t current, int32_t total) {
        // The operation is used as the index, so the names must follow the order of TvqOperation's
        // values.
        static const char* const kNames[] = {"merge", "append", "insert", "extract", "delete"};
        progress.push_back(std::string(kNames[operation]) + " " + std::to_string(current) + "/" +
                           std::to_string(total));
    };
}

CorpusFile PasswordProtectedCorpusFile() {
    const std::optional<CorpusFile> found = FirstCorpusFileWhere([](const CorpusFile& file) {
        const bool readable = file.Has("enc-rc4-128") || file.Has("enc-aes-128");
        // Where char is signed, bytes from 0x80 up are negative and would pass the comparison
        // without the cast.
        const bool ascii = std::all_of(file.userPassword.begin(), file.userPassword.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        return readable && ascii && !file.userPassword.empty() && file.userPassword != "?" &&
               file.peerCheck == "ok";
    });
    // The failure is recorded without stopping, so the caller goes on with an empty CorpusFile.
    if (!found) ADD_FAILURE() << "the corpus has no password-protected file";
    return found.value_or(CorpusFile{});
}
