// The component's page operations: page-range texts, page counts and sizes,
// removing, appending, extracting and joining pages.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "CustomPDFDocument.h"
#include "Limits.h"
#include "PDCollection.h"
#include "PDDocument.h"
#include "PDPageForm.h"

namespace {

// The option the component passes to every page import (it has no effect).
constexpr int kImportOption = 2;

constexpr double kPointsPerInch = 72.0;
// There is no screen to ask: pixels are those of a 96 dpi display.
constexpr double kPixelsPerInch = 96.0;
constexpr double kPointsPerMillimetre = 2.83464;
constexpr double kPointsPerTwip = 0.05;

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// The items of a page-range text, read as a comma-separated list: items end
// at a comma or a blank (any character up to the space), blanks around them
// are dropped, an item in double quotes keeps its blanks and commas (a doubled
// quote stands for one), and two commas in a row or a comma at the very end
// give an empty item.
std::vector<std::string> SplitItems(const std::string& text) {
    std::vector<std::string> items;
    size_t at = 0;
    const size_t end = text.size();
    auto skipBlanks = [&] {
        while (at < end && IsBlank(text[at]))
            ++at;
    };
    skipBlanks();
    while (at < end) {
        std::string item;
        if (text[at] == '"') {
            for (++at; at < end; ++at) {
                if (text[at] != '"') {
                    item += text[at];
                } else if (at + 1 < end && text[at + 1] == '"') {
                    item += '"';
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
        } else {
            const size_t start = at;
            while (at < end && !IsBlank(text[at]) && text[at] != ',')
                ++at;
            item = text.substr(start, at - start);
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (at < end && text[at] == ',') {
            if (at + 1 == end) items.emplace_back();
            ++at;
            skipBlanks();
        }
    }
    return items;
}

// An optional sign followed by decimal digits (leading zeros allowed) that
// fits 32 bits.
std::optional<int32_t> ParseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

EInvalidPageError InvalidRange(const std::string& text) {
    return EInvalidPageError("Invalid page range (" + text + ")");
}

EInvalidPageError InvalidNumber(int32_t number) {
    return EInvalidPageError("Invalid page number (" + std::to_string(number) + ")");
}

// Every number names one of count pages.
void CheckPageNumbers(const TvqPageNumbers& numbers, int32_t count) {
    for (const int32_t n : numbers)
        if (n < 1 || n > count) throw InvalidNumber(n);
}

double FromPoints(double points, TvqMeasurementUnit unit) {
    switch (unit) {
    case muPixels:
        return points * kPixelsPerInch / kPointsPerInch;
    case muPoints:
        return points;
    case muInches:
        return points / kPointsPerInch;
    case muMM:
        return points / kPointsPerMillimetre;
    case muTwips:
        return points / kPointsPerTwip;
    }
    return points;
}

} // namespace

TvqPageNumbers TvqCustomPDFDocument::ParsePageRange(const std::string& text, int32_t count) {
    const std::string range = text.empty() ? "1-" + std::to_string(count) : text;
    TvqPageNumbers numbers;
    for (const std::string& item : SplitItems(range)) {
        const size_t dash = item.find('-');
        if (dash == std::string::npos) {
            const std::optional<int32_t> number = ParseInteger(item);
            if (!number) throw InvalidRange(range);
            if (*number < 1 || *number > count) throw InvalidNumber(*number);
            numbers.push_back(*number);
            continue;
        }
        const std::string left = Trim(std::string_view(item).substr(0, dash));
        const std::string right = Trim(std::string_view(item).substr(dash + 1));
        const std::optional<int32_t> first = ParseInteger(left.empty() ? "1" : left);
        const std::optional<int32_t> last =
            ParseInteger(right.empty() ? std::to_string(count) : right);
        if (!first || !last) throw InvalidRange(range);
        if (*first < 1 || *first > *last || *last > count) throw InvalidRange(item);
        if (numbers.size() + static_cast<size_t>(*last - *first) + 1 > vqLimits::kMaxPageNumbers)
            throw InvalidRange(item);
        for (int64_t n = *first; n <= *last; ++n)
            numbers.push_back(static_cast<int32_t>(n));
    }
    return numbers;
}

int32_t TvqCustomPDFDocument::PageCount() {
    if (!model_ || !isLoaded_ || !model_->Catalog()) return 0;
    // The pages the tree holds, whatever a damaged /Count claims: a file with
    // one page and /Count 9999999999 exists, and so do trees whose /Count is
    // missing or short; other readers, and a rewrite, go by the pages found.
    return model_->Catalog()->PageTree()->ListedPageCount();
}

int32_t TvqCustomPDFDocument::PageRotation(int32_t n) {
    if (!model_) return -1;
    if (n < 1 || n > PageCount()) throw InvalidNumber(n);
    int32_t rotation = 0;
    model_->VisitPage(n, [&](TvqPDPage& page) { rotation = page.Rotation(); });
    return rotation;
}

std::pair<double, double> TvqCustomPDFDocument::PageSizeIn(int32_t n, TvqMeasurementUnit unit) {
    if (!model_) return {0.0, 0.0};
    if (n < 1 || n > PageCount()) throw InvalidNumber(n);
    TvqPDPageSize size;
    int64_t rotation = 0;
    model_->VisitPage(n, [&](TvqPDPage& page) {
        size = page.PageSize();
        // Viewers turn a page by its /Rotate modulo 360, so 450 shows like 90.
        rotation = std::llabs(int64_t{page.Rotation()}) % 360;
    });
    double width = 0.0;
    double height = 0.0;
    if (rotation == 0 || rotation == 180) {
        width = size.Width;
        height = size.Height;
    } else if (rotation == 90 || rotation == 270) {
        width = size.Height;
        height = size.Width;
    }
    return {FromPoints(width, unit), FromPoints(height, unit)};
}

void TvqCustomPDFDocument::SetPageRotation(int32_t n, int32_t rotation) {
    if (!model_) return;
    if (n < 1 || n > PageCount()) throw InvalidNumber(n);
    if (TvqPDPage* page = model_->PageAt(n)) page->SetRotation(rotation);
}

void TvqCustomPDFDocument::ReducePages(const TvqPageNumbers& numbers, double shortSide,
                                       double longSide, double margin) {
    if (!model_) return;
    CheckPageNumbers(numbers, PageCount());
    const TvqPDPaper paper{shortSide * kPointsPerMillimetre, longSide * kPointsPerMillimetre,
                           margin * kPointsPerMillimetre};
    for (const int32_t n : numbers) {
        TvqPDPage* page = model_->PageAt(n);
        if (!page || !page->Dict()) throw InvalidNumber(n);
        TvqPDPageForm(*page).ShowOn(*page, paper);
    }
}

void TvqCustomPDFDocument::SetPageLabels(const std::vector<TvqPDPageLabelRange>& ranges) {
    if (!model_ || !model_->Catalog()) return;
    TvqPDPageLabels::WriteInto(*model_->Catalog()->Dict(), ranges);
}

void TvqCustomPDFDocument::RemovePages(const std::string& range) {
    if (!model_) return;
    RemovePages(ParsePageRange(range, PageCount()));
}

void TvqCustomPDFDocument::RemovePages(const TvqPageNumbers& numbers) {
    if (!model_) return;
    CheckPageNumbers(numbers, PageCount());
    // Last entry first, so that an ascending list names the pages as they
    // were numbered before the call.
    for (auto n = numbers.rbegin(); n != numbers.rend(); ++n)
        model_->DeletePage(*n);
    Status(std::to_string(numbers.size()) + " pages deleted");
}

void TvqCustomPDFDocument::LoadEmptyDocument() {
    CloseDocument();
    Model().OpenEmpty();
    // What the pages copied in show only when they are written (stream data
    // encoded anew) is told as it is found.
    model_->BaseDoc()->SetWarningHandler([this](const std::string& warning) { Warn(warning); });
    Encryption.Enabled = false;
    isLoaded_ = true;
}

void TvqCustomPDFDocument::AppendNumberedPages(TvqCustomPDFDocument& source,
                                               const TvqPageNumbers& numbers,
                                               TvqCustomPDFDocument& reporter, TvqOperation op) {
    const auto total = static_cast<int32_t>(numbers.size());
    for (int32_t i = 0; i < total; ++i) {
        model_->AppendPageFrom(source.Model(), numbers[i], 1, kImportOption);
        reporter.Progress(op, i + 1, total);
    }
}

void TvqCustomPDFDocument::AppendPagesOf(TvqCustomPDFDocument& source, const std::string& range) {
    if (!isLoaded_) LoadEmptyDocument();
    Status("Appending Pages...");
    AppendNumberedPages(source, ParsePageRange(range, source.PageCount()), *this, opAppend);
}

void TvqCustomPDFDocument::AppendPagesOf(TvqCustomPDFDocument& source,
                                         const TvqPageNumbers& numbers) {
    if (!isLoaded_) LoadEmptyDocument();
    Status("Appending Pages...");
    CheckPageNumbers(numbers, source.PageCount());
    AppendNumberedPages(source, numbers, *this, opAppend);
}

void TvqCustomPDFDocument::CopyPagesToEach(const TvqPageNumbers& numbers,
                                           const std::vector<TvqCustomPDFDocument*>& targets) {
    if (!model_ || !isLoaded_) return;
    CheckPageNumbers(numbers, PageCount());
    std::vector<TvqPDDocument*> models;
    for (TvqCustomPDFDocument* target : targets) {
        if (!target->isLoaded_) target->LoadEmptyDocument();
        target->Status("Appending Pages...");
        models.push_back(&target->Model());
    }
    const auto total = static_cast<int32_t>(numbers.size());
    for (int32_t i = 0; i < total; ++i) {
        model_->CopyPageToEach(numbers[i], models);
        for (TvqCustomPDFDocument* target : targets)
            target->Progress(opAppend, i + 1, total);
    }
}

void TvqCustomPDFDocument::CopyPagesInto(TvqCustomPDFDocument& target, const std::string& range) {
    if (!model_ || !isLoaded_) return;
    CopyPagesInto(target, ParsePageRange(range, PageCount()));
}

void TvqCustomPDFDocument::CopyPagesInto(TvqCustomPDFDocument& target,
                                         const TvqPageNumbers& numbers) {
    if (!model_ || !isLoaded_) return;
    // The numbers are checked before the target gives up what it holds.
    CheckPageNumbers(numbers, PageCount());
    Status("Extracting Pages...");
    target.LoadEmptyDocument();
    target.AppendNumberedPages(*this, numbers, *this, opExtract);
}

void TvqCustomPDFDocument::ForwardWarningsOf(TvqCustomPDFDocument& copy) {
    // The copy's pages are this document's: what writing them finds is told
    // as this document's.
    copy.OnWarning = [this](TvqCustomPDFDocument&, const std::string& warning) { Warn(warning); };
}

void TvqCustomPDFDocument::WritePagesToFile(const std::string& fileName, const std::string& range) {
    if (!model_) return;
    TvqCustomPDFDocument pages;
    ForwardWarningsOf(pages);
    CopyPagesInto(pages, range);
    pages.WriteToFile(fileName, false, false);
}

void TvqCustomPDFDocument::WritePagesToFile(const std::string& fileName,
                                            const TvqPageNumbers& numbers) {
    if (!model_) return;
    TvqCustomPDFDocument pages;
    ForwardWarningsOf(pages);
    CopyPagesInto(pages, numbers);
    pages.WriteToFile(fileName, false, false);
}

void TvqCustomPDFDocument::WritePagesToStream(PlatformStream& stream,
                                              const TvqPageNumbers& numbers) {
    if (!model_) return;
    TvqCustomPDFDocument pages;
    ForwardWarningsOf(pages);
    CopyPagesInto(pages, numbers);
    pages.WriteToStream(stream, false);
}

void TvqCustomPDFDocument::JoinFiles(const std::vector<std::string>& files) {
    // There is no file to name in the status, nor a last one to open.
    if (files.empty()) throw EFileNotFound();
    Model();
    auto loopFiles = static_cast<int32_t>(files.size());
    if (!isLoaded_) {
        // The last file is the base; the others go in front of it.
        OpenFile(files.back(), "");
        --loopFiles;
    }
    const auto total = static_cast<int32_t>(files.size());
    auto withoutFolder = [](const std::string& name) {
        return TextOfPath(PathOfText(name).filename());
    };
    Status("Merging File: " + withoutFolder(files.front()));
    Progress(opMerge, 1, total);
    // Working backwards, each file goes in front of what is there, so the
    // pages end up in list order.
    for (int32_t i = loopFiles - 1; i >= 0; --i) {
        Status("Merging File: " + withoutFolder(files[i]));
        // Held, whatever happens below, until this document is written or
        // closed: its copied pages read their data from it.
        heldSources_.push_back(std::make_unique<TvqCustomPDFDocument>());
        TvqCustomPDFDocument& source = *heldSources_.back();
        source.OnPassword = OnPassword;
        if (source.OpenFile(files[i], "")) {
            repaired_ = repaired_ || source.Repaired();
            const std::string name = withoutFolder(files[i]);
            for (const std::string& warning : source.Warnings())
                Warn(name + ": " + warning);
            // What the file shows only when its copied pages are written
            // is told here too.
            source.OnWarning = [this, name](TvqCustomPDFDocument&, const std::string& warning) {
                Warn(name + ": " + warning);
            };
            const int32_t before = model_->PageCount();
            model_->InsertPagesFrom(0, source.Model(), 1, source.PageCount(), kImportOption);
            if (MergeOptions.Has(moIncludeOutlines))
                MergeBookmarks(files[i], source, model_->PageCount() - before);
        }
        Progress(opMerge, i + 1, total);
    }
    Status(std::to_string(total) + " documents merged successfully");
}
