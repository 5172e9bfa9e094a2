// Helpers of the component tests: small documents whose pages are told apart
// by their widths, files in a temporary folder, and a log of the component's
// status texts and progress events.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CustomPDFDocument.h"
#include "TestSupport.h"

// A PDF with one page per width: page i has the media box [0 0 width 842],
// a content stream and a font shared by all pages. Page i is object
// PageObject(i); extra objects are numbered from FirstExtraObject(pages).
std::string PagesPdf(const std::vector<int>& widths, const std::string& pageEntries = {},
                     const std::string& catalogEntries = {},
                     const std::vector<std::string>& extraObjects = {});
int PageObject(int page);
int FirstExtraObject(int pages);

// Writes the bytes to dir/name and gives the path.
std::string WriteFixture(const TempDir& dir, const std::string& name, const std::string& bytes);
// The names of the files in a folder, sorted.
std::vector<std::string> FolderListing(const std::filesystem::path& folder);

// The widths in points of the component's pages, in order.
std::vector<int> PageWidths(TvqCustomPDFDocument& document);
// The same for a file, read by a new component.
std::vector<int> FilePageWidths(const std::string& path);

// The message of the exception the action raises; "" when it raises none.
std::string ErrorOf(const std::function<void()>& action);

// Every status text and progress event of a component, in order; progress
// as "operation current/total".
struct EventLog {
    std::vector<std::string> status;
    std::vector<std::string> progress;
    void Attach(TvqCustomPDFDocument& document);
};

// The manifest's file of an encryption this program reads that opens only
// with its (ASCII) user password.
CorpusFile PasswordProtectedCorpusFile();
