/*
 * Copies the pages of added PDFs, a run at a time, into a merged document, one document per page
 * format and a reduced review set, and writes each run before copying the next. In list order Add
 * hands its sheets straight to WriteSheets; sorted, nothing is written until Finish has called
 * Plan. The order vector fixes the sequence and next_ marks how far writing has come. An output's
 * rows grow in step with its pages, so a row's place there plus one is its page number. A copying
 * failure costs one source; an output failure ends the pass through Broken.
 */
#include "JoinPass.h"

#include <algorithm>

#include "FileNames.h"
#include "Leafwright.h"
#include "OutputFile.h"
#include "PDFDocument.h"
#include "PdfFailure.h"
#include "PlatformStream.h"

namespace fs = std::filesystem;

namespace {
// The review set's paper, in millimetres, and the margin kept free round a
// sheet on it.
struct ReviewPaper {
    const char* name;
    double shortSide;
    double longSide;
};
constexpr ReviewPaper kReviewPapers[] = {{"A3", 297, 420}, {"A4", 210, 297}};
constexpr double kReviewMargin = 10;

// The table starts at the item of value 1, so this must not be called for MIReview0; callers test
// for a review set first.
const ReviewPaper& PaperOf(ReviewItem item) {
    return kReviewPapers[size_t(item) - 1];
}
} // namespace

JoinPass::JoinPass(JoinHost& host, const BatchOptions& options, std::string mergedName,
                   TvqPDFDocument& merged)
    : host_(host), order_(options.Order()), merge_(options.MIMergePDF),
      bookmarks_(options.MIBookmarks), labels_(options.MIPageLabels),
      orientation_(options.orientation), reviewSize_(options.review),
      mergedName_(std::move(mergedName)) {
    // The merged document is borrowed: owned stays empty, so the pass closes it in Finish but does
    // not destroy it.
    merged_.document = &merged;
}

// Defined here because the header only declares OutputFile and TvqPDFDocument, and the unique_ptr
// members need the complete types to delete them.
JoinPass::~JoinPass() = default;

void JoinPass::Add(const std::shared_ptr<TvqPDFDocument>& document, const std::string& pdf,
                   size_t entry, const std::string& title) {
    JoinSource source;
    source.pdf = pdf;
    source.entry = entry;
    source.title = title;
    source.password = document->Password();
    source.pages = document->PageCount();
    // Size and time are kept so that SourceDocument can tell whether the file is still the same
    // when it has to open it again.
    std::error_code error;
    source.size = fs::file_size(PathOfText(pdf), error);
    source.modified = fs::last_write_time(PathOfText(pdf), error);
    // The rows go in only when every page's size was read.
    std::vector<SheetRow> rows = SheetRowsOf(*document, pdf);
    // The source is pushed further down, so the present count is the index it will have.
    for (SheetRow& row : rows)
        row.joined = sources_.size();
    const size_t firstRow = sheets_.size();
    sheets_.insert(sheets_.end(), std::make_move_iterator(rows.begin()),
                   std::make_move_iterator(rows.end()));
    // In list order the document is needed at once, so it is kept whatever its index. Sorted,
    // sources 0 to 15 stay open and later ones get a null entry, which SourceDocument fills when
    // their first run is copied.
    const bool keep = order_ == JoinOrder::joListed || sources_.size() < kKeptOpen;
    open_.push_back(keep ? document : nullptr);
    sources_.push_back(std::move(source));
    // Must come last: Stream works on the newest entries of sources_, open_ and sheets_.
    if (order_ == JoinOrder::joListed) Stream(firstRow);
}

// Throws when the file cannot be opened again as it was. CopySheets then leaves the source out,
// while BookmarkSource settles for a bookmark without an outline.
TvqPDFDocument& JoinPass::SourceDocument(size_t source) {
    std::shared_ptr<TvqPDFDocument>& open = open_[source];
    if (open) return *open;
    const JoinSource& joined = sources_[source];
    const EPlatformStream changed("Cannot read " + joined.pdf +
                                  ": the file changed while it was open");
    std::error_code error;
    if (fs::file_size(PathOfText(joined.pdf), error) != joined.size ||
        fs::last_write_time(PathOfText(joined.pdf), error) != joined.modified || error)
        throw changed;
    auto document = std::make_shared<TvqPDFDocument>();
    if (!LoadPdf(*document, joined.pdf, joined.password)) throw ExPasswordRequired();
    // Sheet rows were made for the first page count, so a different one would leave them pointing
    // at wrong or absent pages.
    if (document->PageCount() != joined.pages) throw changed;
    // What was found when it was first read was told then; what its pages
    // show when they are written is told now.
    document->OnWarning = [this, pdf = joined.pdf](TvqCustomPDFDocument&,
                                                   const std::string& warning) {
        host_.Warn(pdf, warning);
    };
    // Kept for the source's later runs, so it is not loaded once per run; CloseEnded lets it go.
    open = std::move(document);
    return *open;
}

// Turns the 1-based numbers of the sort into row indexes. If the sorted keys carry pages 2, 1, 3,
// sheetOrder_ becomes 1, 0, 2, and a group listing positions 2 and 3 owns rows 0 and 2.
void JoinPass::Plan() {
    std::vector<PageSize> sizes;
    for (const SheetRow& row : sheets_)
        sizes.push_back({row.widthMm, row.heightMm});
    const std::vector<PageSortKey> sorted = SortByFormat(sizes);
    for (const PageSortKey& key : sorted)
        sheetOrder_.push_back(size_t(key.page - 1));
    groups_ = GroupByFormat(sorted);
    groupOf_.assign(sheets_.size(), 0);
    for (size_t g = 0; g < groups_.size(); ++g)
        for (const int position : groups_[g].pages)
            groupOf_[sheetOrder_[size_t(position - 1)]] = g;
    lastOfSource_.assign(sources_.size(), 0);
    lastOfGroup_.assign(groups_.size(), 0);
    // Later positions overwrite earlier ones, so what remains is the last position of each source
    // and group. Neither needs to stand in one block for this to hold.
    for (size_t at = 0; at < sheetOrder_.size(); ++at) {
        lastOfSource_[sheets_[sheetOrder_[at]].joined] = at;
        lastOfGroup_[groupOf_[sheetOrder_[at]]] = at;
    }
    // Sized once, before writing starts: writing_ and FormatOutput's result point into this
    // vector, and growing it later would leave them dangling.
    formats_.resize(groups_.size());
    pagesOf_.assign(sources_.size(), {});
    failed_.assign(sources_.size(), false);
    written_.assign(sheets_.size(), false);
}

void JoinPass::Stream(size_t firstRow) {
    // A pass that ended writes nothing more: the file goes at once.
    if (broken_) {
        open_.back().reset();
        return;
    }
    for (size_t row = firstRow; row < sheets_.size(); ++row) {
        sheetOrder_.push_back(row);
        groupOf_.push_back(0);
    }
    // With files of 3 and 2 sheets, the last positions are 2 and 4.
    lastOfSource_.push_back(sheetOrder_.size() - 1);
    pagesOf_.emplace_back();
    failed_.push_back(false);
    written_.resize(sheets_.size(), false);
    WriteSheets(sheetOrder_.size());
}

void JoinPass::WriteSheets(size_t end) {
    if (broken_) return;
    try {
        // Outputs begin with the first sheets to be written. In list order this runs once for each
        // added file, so the tests keep an output from being started twice.
        if (merge_ && !merged_.file) Start(merged_, mergedName_);
        if (reviewSize_ != ReviewItem::MIReview0 && !review_.document) {
            review_.owned = std::make_unique<TvqPDFDocument>();
            review_.document = review_.owned.get();
            Start(review_,
                  FormatFileName(mergedName_, std::string("review_") + PaperOf(reviewSize_).name));
            // What drawing the sheets on their paper has to say of them.
            review_.document->OnWarning = [this](TvqCustomPDFDocument&,
                                                 const std::string& warning) {
                host_.Warn(review_.requested, warning);
            };
        }
        while (next_ < end) {
            const SheetRun run = NextRun(end);
            JoinOutput* format = FormatOutput(run);
            // A failed source's later runs are skipped, but next_ still moves on and CloseEnded
            // still runs, since such a run may hold the last sheet of a format that has to be
            // finished.
            if (!failed_[run.source]) {
                if (CopySheets(run, {&merged_, format, &review_}))
                    WriteRun(run, format);
                else
                    failed_[run.source] = true;
            }
            next_ = run.end;
            CloseEnded(run, format);
        }
    } catch (const EFailure& error) {
        Broken(error);
    }
}

// The end is exclusive. A source with 150 sheets of one format in a row gives the runs 0 to 64, 64
// to 128 and 128 to 150.
JoinPass::SheetRun JoinPass::NextRun(size_t end) const {
    const size_t at = next_;
    SheetRun run{at, at + 1, sheets_[sheetOrder_[at]].joined, groupOf_[sheetOrder_[at]]};
    while (run.end < end && run.end - at < kSheetsPerWrite &&
           sheets_[sheetOrder_[run.end]].joined == run.source &&
           groupOf_[sheetOrder_[run.end]] == run.group)
        ++run.end;
    return run;
}

JoinPass::JoinOutput* JoinPass::FormatOutput(const SheetRun& run) {
    if (order_ != JoinOrder::joByFormat) return nullptr;
    JoinOutput& format = formats_[run.group];
    if (!format.document) {
        format.owned = std::make_unique<TvqPDFDocument>();
        format.document = format.owned.get();
        Start(format, FormatFileName(mergedName_, groups_[run.group].name));
    }
    return &format;
}

// Called only after CopySheets succeeded, so noting the rows here keeps them equal to the pages
// the documents hold.
void JoinPass::WriteRun(const SheetRun& run, JoinOutput* format) {
    for (size_t i = run.at; i < run.end; ++i) {
        const size_t row = sheetOrder_[i];
        written_[row] = true;
        if (format) format->rows.push_back(row);
        // The review set holds the merged set's sheets in its order.
        for (JoinOutput* set : {&merged_, &review_})
            if (set->file) set->rows.push_back(row);
        // Indexed by source page less one; 0 means not written. If page 3 of a source is the first
        // sheet of the merged set, the entry becomes 0, 0, 1. Either set's count will do, as both
        // take the same sheets.
        if (merged_.file || review_.file) {
            std::vector<int32_t>& pages = pagesOf_[run.source];
            const auto page = size_t(sheets_[row].sourcePage);
            if (pages.size() < page) pages.resize(page, 0);
            pages[page - 1] = int32_t((merged_.file ? merged_ : review_).rows.size());
        }
    }
    for (JoinOutput* output : {&merged_, format, &review_})
        if (output && output->file) {
            // Set before each write so that Broken names the output that failed.
            writing_ = output;
            output->file->WriteWith([&](const std::string&) { output->document->WritePages(); });
        }
}

void JoinPass::CloseEnded(const SheetRun& run, JoinOutput* format) {
    // A run has one source and one group, so comparing its last position is enough to know that
    // either has ended. FinishFormat clears the format's document, which is why the loop below
    // tests for it.
    if (format && lastOfGroup_[run.group] == run.end - 1) FinishFormat(*format);
    if (lastOfSource_[run.source] != run.end - 1) return;
    // Sorted, the bookmarks follow the order of the list, after the last
    // page.
    if (order_ == JoinOrder::joListed) BookmarkSource(run.source);
    // What its pages needed is written: the source goes (sorted, one of
    // those kept open goes after its bookmark).
    for (JoinOutput* output : {&merged_, format, &review_})
        if (output && output->document && open_[run.source])
            output->document->ForgetCopiesOf(*open_[run.source]);
    if (order_ == JoinOrder::joListed || run.source >= kKeptOpen) open_[run.source].reset();
}

std::optional<int> JoinPass::Finish() {
    std::optional<int> joined = 0;
    if (!sources_.empty()) joined = FinishFiles();
    // Runs after failures too, so no source stays open and the merged document is closed either
    // way.
    open_.clear();
    merged_.document->CloseDocument();
    return joined;
}

std::optional<int> JoinPass::FinishFiles() {
    if (order_ == JoinOrder::joByFormat) Plan();
    // In list order Stream has already written everything, so the loop in there finds nothing
    // left.
    if (!broken_) WriteSheets(sheetOrder_.size());
    try {
        // A source beyond those kept open is loaded again for its outline and let go before the
        // next, so only one such source is open at a time.
        if (order_ == JoinOrder::joByFormat && !broken_)
            for (size_t source = 0; source < sources_.size(); ++source) {
                BookmarkSource(source);
                open_[source].reset();
            }
        if (!broken_ && merged_.file && !merged_.rows.empty()) {
            LabelPages(merged_);
            writing_ = &merged_;
            merged_.file->WriteWith([&](const std::string&) { merged_.document->FinishWriting(); });
            // The report takes the merged file's name: a name is free only
            // when both are.
            mergedFile_ = host_.PlaceOutput(*merged_.file, merged_.requested, ".csv");
            // Sorted, the rows already name their format's file, set in FinishFormat, and keep it.
            if (order_ == JoinOrder::joListed) PlaceRows(merged_, mergedFile_);
        }
        if (!broken_ && review_.file) FinishReview();
    } catch (const EFailure& error) {
        Broken(error);
    }
    if (broken_) {
        // Later files may have shown other texts since.
        host_.SetStatusText(*broken_);
        return std::nullopt;
    }

    // The sheets as written, in the merged file's order.
    std::vector<SheetRow> rows;
    // Done last: moving the rows together makes the indexes held in sheetOrder_ and the outputs'
    // rows stale.
    rows.reserve(sheetOrder_.size());
    for (const size_t i : sheetOrder_)
        if (written_[i]) rows.push_back(std::move(sheets_[i]));
    sheets_ = std::move(rows);
    // A source that failed part-way is not counted, even though its earlier sheets stay in the
    // files.
    return int(std::count(failed_.begin(), failed_.end(), false));
}

void JoinPass::Broken(const EFailure& error) {
    // Taken before formats_ is cleared below, because writing_ may point into it.
    const std::string result = host_.InSaveFolder(writing_ ? writing_->requested : mergedName_);
    host_.WriteFailed(result, Why(error));
    broken_ = "Не удалось записать " + result + ": " + Why(error);
    host_.SetStatusText(*broken_);
    // The files begun are abandoned at once, not only when the run ends.
    merged_.file.reset();
    formats_.clear();
    review_.file.reset();
}

void JoinPass::Start(JoinOutput& output, const std::string& requested) {
    // Set before anything here can throw, so a failure to create the file is reported under this
    // name.
    writing_ = &output;
    output.requested = requested;
    output.file = std::make_unique<OutputFile>(host_.InSaveFolder(requested));
    output.file->WriteWith([&](const std::string& path) { output.document->StartWriting(path); });
}

// Either every begun output gains the whole run or none does.
bool JoinPass::CopySheets(const SheetRun& run, std::initializer_list<JoinOutput*> outputs) {
    TvqPageNumbers pages;
    for (size_t i = run.at; i < run.end; ++i)
        pages.push_back(sheets_[sheetOrder_[i]].sourcePage);
    std::vector<JoinOutput*> touched;
    std::vector<TvqCustomPDFDocument*> targets;
    for (JoinOutput* output : outputs)
        if (output && output->file) {
            touched.push_back(output);
            targets.push_back(output->document);
        }
    try {
        // Each sheet is read once for all the files that take it.
        SourceDocument(run.source).CopyPagesToEach(pages, targets);
        for (JoinOutput* output : touched) {
            // This run's rows are not noted yet: with 5 sheets written and 3 just copied, first is
            // 6 and the run covers pages 6 to 8.
            const auto first = int32_t(output->rows.size() + 1);
            if (output == &review_) {
                const ReviewPaper& paper = PaperOf(reviewSize_);
                output->document->ReducePages(PageRun(first, first + int(pages.size()) - 1),
                                              paper.shortSide, paper.longSide, kReviewMargin);
            } else if (output != &merged_) {
                TurnSheets(run, *output, first);
            }
        }
    } catch (const EFailure& error) {
        // The pages this run copied go again; those written before stay.
        for (JoinOutput* output : touched) {
            // Rows count only the runs that succeeded, so pages beyond them belong to this one.
            // With 8 pages and 5 rows, pages 6 to 8 are removed.
            const int copied = output->document->PageCount();
            const int kept = int(output->rows.size());
            if (copied > kept) output->document->RemovePages(PageRun(kept + 1, copied));
        }
        host_.LeaveOut(sources_[run.source], Why(error));
        return false;
    }
    return true;
}

void JoinPass::TurnSheets(const SheetRun& run, JoinOutput& format, int32_t first) {
    if (orientation_ == OrientItem::MIOrient0) return;
    // For upright, a sheet 297 wide and 210 high is turned and one 210 by 297 is not; the other
    // choice reverses this.
    const bool upright = orientation_ == OrientItem::MIOrient1;
    for (size_t i = run.at; i < run.end; ++i) {
        SheetRow& row = sheets_[sheetOrder_[i]];
        // A square sheet stands and lies at once.
        row.turned = upright ? row.widthMm > row.heightMm : row.heightMm > row.widthMm;
        const auto page = first + int32_t(i - run.at);
        // A quarter turn clockwise as displayed; the content is untouched.
        if (row.turned)
            format.document->SetPageRotation(page, format.document->PageRotation(page) + 90);
    }
}

void JoinPass::LabelPages(JoinOutput& output) const {
    if (!labels_) return;
    // One range per run of consecutive sheets of one source: its sheets are
    // numbered on from the first one's number there.
    std::vector<TvqPDPageLabelRange> ranges;
    // Pages 1, 2, 5, 6 of one source followed by page 1 of another give three ranges, beginning at
    // output pages 0, 2 and 4 (counted from 0) and numbered from 1, 5 and 1.
    const SheetRow* previous = nullptr;
    for (size_t page = 0; page < output.rows.size(); ++page) {
        const SheetRow& row = sheets_[output.rows[page]];
        if (!previous || previous->joined != row.joined ||
            previous->sourcePage + 1 != row.sourcePage)
            ranges.push_back({int32_t(page), sources_[row.joined].title + ", лист ",
                              TvqPDPageLabelStyle::plDecimal, row.sourcePage});
        previous = &row;
    }
    output.document->SetPageLabels(ranges);
}

void JoinPass::FinishReview() {
    if (review_.rows.empty()) return;
    LabelPages(review_);
    writing_ = &review_;
    review_.file->WriteWith([&](const std::string&) { review_.document->FinishWriting(); });
    reviewFile_ = host_.PlaceOutput(*review_.file, review_.requested);
    // Needs the original row indexes, so it must run before FinishFiles drops the unwritten rows.
    for (size_t page = 0; page < review_.rows.size(); ++page)
        sheets_[review_.rows[page]].reviewPage = int(page + 1);
}

void JoinPass::PlaceRows(const JoinOutput& output, const std::string& name) {
    for (size_t page = 0; page < output.rows.size(); ++page) {
        SheetRow& row = sheets_[output.rows[page]];
        row.output = name;
        row.outputPage = int(page + 1);
    }
}

void JoinPass::FinishFormat(JoinOutput& format) {
    // A format none of whose sheets could be copied gets no file.
    if (!format.rows.empty()) {
        // Bookmarks and labels go into the document before FinishWriting completes it; only then
        // does the file take its name.
        if (bookmarks_) {
            // One bookmark per sheet.
            std::vector<std::pair<std::string, int32_t>> bookmarks;
            for (size_t page = 0; page < format.rows.size(); ++page) {
                const SheetRow& row = sheets_[format.rows[page]];
                bookmarks.emplace_back(sources_[row.joined].title + ", лист " +
                                           std::to_string(row.sourcePage),
                                       int32_t(page + 1));
            }
            format.document->InsertBookmarks(bookmarks);
        }
        LabelPages(format);
        writing_ = &format;
        format.file->WriteWith([&](const std::string&) { format.document->FinishWriting(); });
        PlaceRows(format, host_.PlaceOutput(*format.file, format.requested));
    }
    // Let go as soon as the format ends, so finished formats hold no document while the rest are
    // written. The rows stay.
    format.file.reset();
    format.document = nullptr;
    format.owned.reset();
}

void JoinPass::BookmarkSource(size_t source) {
    const std::vector<int32_t>& pages = pagesOf_[source];
    // The first page in the source's own order that was written, not the earliest in the set:
    // entries 0, 7, 3 put the bookmark on page 7.
    const auto shown =
        std::find_if(pages.begin(), pages.end(), [](int32_t page) { return page > 0; });
    if ((!merged_.file && !review_.file) || !bookmarks_ || shown == pages.end()) return;
    const std::string& pdf = sources_[source].pdf;
    // Stays null when the source cannot be opened; the bookmark is then still added, without an
    // outline.
    TvqPDFDocument* document = nullptr;
    try {
        document = &SourceDocument(source);
    } catch (const EFailure& error) {
        host_.Warn(pdf, "outline left out: " + Why(error));
    }
    std::string defect;
    for (JoinOutput* set : {&merged_, &review_})
        if (set->file)
            defect = set->document->AddBookmark(sources_[source].title, *shown, document, pages);
    if (!defect.empty()) host_.Warn(pdf, "outline left out: " + defect);
}
