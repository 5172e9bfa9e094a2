// The pass that writes the joined files of a batch run: the merged file and,
// sorted by format, one file per format. The sheets are written in one pass
// over their order (the list's, or sorted by format): each run of sheets of
// one source is copied to every file that takes it and written at once, and
// a source is let go once its pages are written. In list order each file's
// sheets are written as soon as it is added; sorted, the pass is planned once
// every file is added. The sheets of the format files may be turned to stand
// one way; the reduced review set takes the merged set's sheets, in its
// order, each shown on a page of A3 or A4; every joined file may carry page
// labels naming each sheet by its source and its number there. A source whose pages cannot be
// copied is left out from there on; an output that cannot be written ends the pass, with the file
// and the cause shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BatchOptions.h"
#include "PageFormats.h"
#include "SheetReport.h"

class EFailure;
class OutputFile;
class TvqPDFDocument;

// A PDF whose pages the pass takes: read when its entry is processed, and,
// unless it stayed open, read again when its pages are copied, with the
// password it opened with, provided the file is still the one read first.
struct JoinSource {
    std::string pdf;
    size_t entry = 0;  // the accepted entry it came from
    std::string title; // its bookmark: the listed name without folder and extension
    std::string password;
    int pages = 0;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
};

// What the pass asks of the run it belongs to.
class JoinHost {
public:
    virtual ~JoinHost() = default;
    // A warning about file: kept in the run's report and shown.
    virtual void Warn(const std::string& file, const std::string& warning) = 0;
    // The pages of source could not be copied, for the reason why: its entry
    // is marked and reported.
    virtual void LeaveOut(const JoinSource& source, const std::string& why) = 0;
    // An output could not be written: the run's report says so (the status
    // is the pass's).
    virtual void WriteFailed(const std::string& output, const std::string& why) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // Where an output asked for under the name requested goes.
    virtual std::string InSaveFolder(const std::string& requested) const = 0;
    // Gives a written output its name (see BatchCore::PlaceOutput).
    virtual std::string PlaceOutput(OutputFile& file, const std::string& requested,
                                    const std::string& companion = {}) = 0;
};

class JoinPass {
public:
    // The options say which files are written and how (the merged file by
    // merged, the window's document); mergedName: its name as requested.
    JoinPass(JoinHost& host, const BatchOptions& options, std::string mergedName,
             TvqPDFDocument& merged);
    ~JoinPass();
    JoinPass(const JoinPass&) = delete;
    JoinPass& operator=(const JoinPass&) = delete;

    // Adds the loaded pdf of accepted entry, with its title: a sheet row for
    // each of its pages, with its size and format. In list order its sheets
    // are written at once.
    void Add(const std::shared_ptr<TvqPDFDocument>& document, const std::string& pdf, size_t entry,
             const std::string& title);
    bool Empty() const { return sources_.empty(); }
    // Writes what is left and finishes the files. Leaves the rows of the
    // sheets written, in the merged file's order; returns the number of files
    // joined, or nothing when an output could not be written.
    std::optional<int> Finish();
    // After Finish: the sheets written and the name the merged file took
    // (empty when none was written).
    const std::vector<SheetRow>& Sheets() const { return sheets_; }
    const std::string& MergedFile() const { return mergedFile_; }
    // The name the review set took and its pages (empty, 0 when none was written).
    const std::string& ReviewFile() const { return reviewFile_; }
    int ReviewPages() const { return int(review_.rows.size()); }
    // The files added, in the order they were; a sheet row's joined indexes them.
    const std::vector<JoinSource>& Sources() const { return sources_; }

private:
    // One file the pass writes page by page: the merged file or the file of
    // one format, its document, the name asked for, the hidden file it is
    // written to until complete, and the sheets written to it.
    struct JoinOutput {
        TvqPDFDocument* document = nullptr;
        std::unique_ptr<TvqPDFDocument> owned; // a format's document
        std::string requested;
        std::unique_ptr<OutputFile> file;
        // The sheet rows written to it, in its page order.
        std::vector<size_t> rows;
    };
    // Sheets order[at] to order[end - 1]: of one source and one format.
    struct SheetRun {
        size_t at;
        size_t end;
        size_t source;
        size_t group;
    };

    // At most this many sheets are copied before they are written, so that
    // memory stays flat however many pages one file has.
    static constexpr size_t kSheetsPerWrite = 64;
    // Sorted, the first this many sources stay open from being added to
    // their bookmarks in the merged file; the others are opened again, so
    // that a run of thousands of files does not hold them all.
    static constexpr size_t kKeptOpen = 16;

    // Plans the sorted pass over every added file's sheets.
    void Plan();
    // Finish with sources added.
    std::optional<int> FinishFiles();
    // Adds to a pass in list order the sheets of the file just added (the
    // rows from firstRow on) and writes them.
    void Stream(size_t firstRow);
    // Writes the pass's sheets up to position end of its order.
    void WriteSheets(size_t end);
    // The next run of sheets from the first not written, before end.
    SheetRun NextRun(size_t end) const;
    // The file of the run's format, begun when it is the format's first.
    JoinOutput* FormatOutput(const SheetRun& run);
    // Notes the run's sheets as written to the files and writes their pages.
    void WriteRun(const SheetRun& run, JoinOutput* format);
    // Finishes the format's file and lets go of the source whose last sheet
    // the run held.
    void CloseEnded(const SheetRun& run, JoinOutput* format);
    // Ends the pass on error, abandoning the files begun.
    void Broken(const EFailure& error);
    void Start(JoinOutput& output, const std::string& requested);
    // Copies the run's sheets to the files, turned or reduced as each takes
    // them; false, with the source left out and those copies gone again, when
    // they cannot be copied.
    bool CopySheets(const SheetRun& run, std::initializer_list<JoinOutput*> outputs);
    // Turns the run's sheets just copied to a format's file, from its page
    // first on, where they do not stand the way the options ask.
    void TurnSheets(const SheetRun& run, JoinOutput& format, int32_t first);
    // Gives a file page labels from its sheets' sources, with the option on.
    void LabelPages(JoinOutput& output) const;
    // Finishes the review set and names it.
    void FinishReview();
    // Gives a format's file its bookmarks (one per sheet) and its name.
    void FinishFormat(JoinOutput& format);
    // Notes in the rows of a written file's sheets its name and their pages.
    void PlaceRows(const JoinOutput& output, const std::string& name);
    // Gives the merged file and the review set the bookmark of a source: on
    // its first sheet there, with the file's own outline beneath it; a file
    // whose outline is broken, or that cannot be read again, gets the
    // bookmark alone and a warning.
    void BookmarkSource(size_t source);
    // The document of a source, opened again when it is not open.
    TvqPDFDocument& SourceDocument(size_t source);

    JoinHost& host_;
    const JoinOrder order_;
    const bool merge_;
    const bool bookmarks_;
    const bool labels_;
    const OrientItem orientation_;
    const ReviewItem reviewSize_;
    const std::string mergedName_;
    std::string mergedFile_;
    std::string reviewFile_;

    std::vector<JoinSource> sources_;
    // The document of each source while it is open (nullptr else).
    std::vector<std::shared_ptr<TvqPDFDocument>> open_;
    std::vector<SheetRow> sheets_;

    // The order sheets are written in, by their index in the sheet rows;
    // sorted, the format groups and the group of each sheet.
    std::vector<size_t> sheetOrder_;
    std::vector<size_t> groupOf_;
    std::vector<FormatGroup> groups_;
    // Where each source and each group has its last sheet in that order.
    std::vector<size_t> lastOfSource_;
    std::vector<size_t> lastOfGroup_;
    size_t next_ = 0; // the first position in that order not yet written
    JoinOutput merged_;
    std::vector<JoinOutput> formats_;
    // The review set: the merged set's sheets, one page of paper each.
    JoinOutput review_;
    // The page of the merged set (and the review set) of each page of each
    // source, for its bookmark.
    std::vector<std::vector<int32_t>> pagesOf_;
    std::vector<bool> failed_;  // by source: its pages could not be copied
    std::vector<bool> written_; // by sheet row
    JoinOutput* writing_ = nullptr;
    // The status that tells why an output could not be written; nothing
    // more is written then.
    std::optional<std::string> broken_;
};
