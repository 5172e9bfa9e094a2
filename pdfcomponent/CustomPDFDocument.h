// The PDF document component: one loaded document model and the file-level
// and page-level operations the batch run does with PDF files. It reports
// what it does through status and progress events.
//
// States: empty (nothing loaded), loaded (IsLoaded; the source stream is
// held, a file stays open for reading and others may not write it), written
// (after a write without reload the model has been written away and
// IsLoaded is false; close, reload or load anew before using it again).
// An instance is used from one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PDFBaseComponent.h"
#include "PDFEncryptionSettings.h"
#include "PDFExceptions.h"
#include "PDPageLabels.h"
#include "PDPermissions.h"
#include "PlatformStream.h"

class TvqPDDocument;

enum TvqMergeOptionsType : uint8_t {
    moIncludeOutlines,
    moIncludeFormFields,
    moRenameLikeNameFields
};
enum TvqMeasurementUnit : uint8_t { muPixels, muPoints, muInches, muMM, muTwips };
enum TvqOperation : uint8_t { opMerge, opAppend, opInsert, opExtract, opDelete };

// A set of merge options.
class TvqMergeOptions {
public:
    TvqMergeOptions() = default;
    TvqMergeOptions(std::initializer_list<TvqMergeOptionsType> members) {
        for (TvqMergeOptionsType m : members)
            Include(m);
    }
    bool Has(TvqMergeOptionsType m) const { return bits_ & (1u << m); }
    void Include(TvqMergeOptionsType m) { bits_ |= uint8_t(1u << m); }
    void Exclude(TvqMergeOptionsType m) { bits_ &= uint8_t(~(1u << m)); }

private:
    uint8_t bits_ = 0;
};

// Page numbers (1-based) in the order a page-range text names them;
// duplicates stay.
using TvqPageNumbers = std::vector<int32_t>;

// The go-to action of the bookmark that a join makes for an inserted file:
// it shows the file's first page with the given fit ("Fit", "FitH", ...).
struct TvqPDFGoToAction {
    std::string Fit = "Fit";
};

// How that bookmark looks in a viewer's outline.
struct TvqPDFBookmarkAttribute {
    double Red = 0.0;
    double Green = 0.0;
    double Blue = 0.0;
    bool Bold = false;
    bool Italic = false;
    // Shown with its children unfolded.
    bool Expanded = false;
};

class TvqCustomPDFDocument;

using TvqOperationProgressEvent =
    std::function<void(TvqCustomPDFDocument& Sender, TvqOperation CurrentOperation,
                       int32_t CurrentCount, int32_t TotalCount)>;
using TvqStatusMessageEvent =
    std::function<void(TvqCustomPDFDocument& Sender, const std::string& StatMsg)>;
using TvqPasswordEvent = std::function<void(TvqCustomPDFDocument& Sender, std::string& Password,
                                            bool& Continue, int32_t Tries)>;
using TvqProgressEvent = std::function<void(TvqCustomPDFDocument& Sender, int32_t Percentage)>;
using TvqWarningEvent =
    std::function<void(TvqCustomPDFDocument& Sender, const std::string& Warning)>;
using TvqNotifyEvent = std::function<void(TvqCustomPDFDocument& Sender)>;
using TvqBookmarkMergeEvent = std::function<void(
    TvqCustomPDFDocument& Sender, const std::string& FileName, std::string& Title,
    TvqPDFGoToAction& Action, TvqPDFBookmarkAttribute& Attribute)>;
using TvqSavingEvent = std::function<void(TvqCustomPDFDocument& Sender)>;

class TvqCustomPDFDocument : public TvqPDFBaseComponent {
public:
    // owner may be nullptr; the component owns nothing of it.
    explicit TvqCustomPDFDocument(TvqPDFBaseComponent* owner = nullptr);
    ~TvqCustomPDFDocument() override;
    TvqCustomPDFDocument(const TvqCustomPDFDocument&) = delete;
    TvqCustomPDFDocument& operator=(const TvqCustomPDFDocument&) = delete;

    // --- published properties ---
    bool OpenAfterSave = false;
    TvqMergeOptions MergeOptions;
    TvqMeasurementUnit MeasurementUnit = muPixels;
    bool ShowSetupDialog = false;
    TvqPDFEncryptionSettings Encryption;

    TvqOperationProgressEvent OnOperationProgress;
    TvqProgressEvent OnIOProgress;
    TvqStatusMessageEvent OnStatusMessage;
    TvqWarningEvent OnWarning;
    // Asked while a document being loaded refuses the password; Tries counts
    // the requests made before this one in this load (0 at first). Continue
    // false gives up: the component is not loaded.
    TvqPasswordEvent OnPassword;
    TvqNotifyEvent OnBeginRead;
    TvqNotifyEvent OnEndRead;
    TvqSavingEvent OnSaving;
    TvqBookmarkMergeEvent OnBookmarkMerge;

    bool IsLoaded() const { return isLoaded_; }
    // A document read since the last close was damaged and repaired: its
    // cross-reference data was rebuilt from the objects the file holds.
    bool Repaired() const { return repaired_; }
    // What was found wrong in the documents read since the last close (the
    // loaded one, and every file a join read, named by file), in the order
    // found; OnWarning is raised with each as it is found. A repaired file,
    // and a document with fewer pages than its page tree claims, or none,
    // always leave a warning here.
    const std::vector<std::string>& Warnings() const { return warnings_; }
    bool IsEncrypted() const { return isEncrypted_; }
    // The password the loaded document opened with.
    const std::string& Password() const { return password_; }
    // The version in the loaded file's header, "1.7" or "2.0"; empty unless
    // loaded.
    std::string HeaderVersion() const;
    // Loaded and the model reports owner access.
    bool IsOwner() const;
    const std::string& FileName() const { return fileName_; }
    // A non-empty name loads that file (OpenFile with an empty password); an
    // empty one only clears the name.
    void SetFileName(const std::string& name);
    int64_t FileSize() const { return fileSize_; }
    const std::string& WorkFileName() const { return workFileName_; }
    void SetWorkFileName(const std::string& name) { workFileName_ = name; }

    // --- loading, closing, writing ---
    // Loads the file (EFileNotFound "File Not Found" when there is none,
    // EPlatformStream when the name is no regular file: a FIFO, a device, a
    // loop of links), closing a loaded document first. The file stays open for reading, and
    // others may not write it, until CloseDocument. False when a password
    // request was answered with Continue false.
    bool OpenFile(const std::string& name, const std::string& password);
    // Loads a copy of the whole stream, taken from its start; the caller
    // keeps its stream.
    bool OpenStream(PlatformStream& stream, const std::string& password);
    void CloseDocument();
    // Writes the document to the named file (EFileOpenError "Could not
    // create file" when it cannot be created), replacing it only once the
    // new file is complete; with reload, loads the written file again.
    void WriteToFile(const std::string& name, bool incremental, bool reload);
    void WriteToStream(PlatformStream& stream, bool incremental);
    // Writing page by page, so that memory stays flat however many pages are
    // copied: StartWriting makes the component an empty document whose file
    // `name` is written as pages come, protected as Encryption asks. Pages appended to it
    // (AppendPagesOf) go to the file at the next WritePages, after which the documents they came
    // from may be closed and the pages written may not be removed. FinishWriting writes the rest
    // (bookmarks included) and gives the file its name as WriteToFile does; closing the document
    // before abandons the file.
    void StartWriting(const std::string& name);
    void WritePages();
    void FinishWriting();
    // Pages copied from source from now on are copied whole again: what
    // earlier copies made of its objects is forgotten. Called before source
    // is closed, so that its copies do not take memory for nothing.
    void ForgetCopiesOf(TvqCustomPDFDocument& source);
    // Writes the loaded document into memory and loads it again from there:
    // edits are settled, the source file is untouched and no longer held,
    // and FileName is empty afterwards.
    void Reserialize();

    // --- pages ---
    // The page numbers a page-range text names (EInvalidPageError on a bad
    // text); an empty text names all count pages.
    static TvqPageNumbers ParsePageRange(const std::string& text, int32_t count);
    // 0 unless loaded.
    int32_t PageCount();
    // The page's /Rotate, own or inherited, as stored; -1 without a model.
    int32_t PageRotation(int32_t n);
    // The visible size of page n in the unit, width and height swapped for a
    // page turned by 90 or 270 degrees; (0, 0) for other rotations.
    std::pair<double, double> PageSizeIn(int32_t n, TvqMeasurementUnit unit);
    // Sets page n's own /Rotate (reduced modulo 360); its content is left as it is.
    void SetPageRotation(int32_t n, int32_t rotation);
    // Each of the pages becomes a page of paper shortSide x longSide (mm),
    // turned the way the page stands as displayed, that shows the page as
    // displayed, scaled down to fit within a margin of margin (mm) on each
    // side (never enlarged) and centred. The page's content becomes a form
    // XObject that refers to its resources, so what pages copied from one
    // source share stays shared; its annotations go. Pages written already
    // cannot be changed.
    void ReducePages(const TvqPageNumbers& numbers, double shortSide, double longSide,
                     double margin);
    // Gives the document page labels (see TvqPDPageLabels): each range from
    // its first page index on. Written with the document.
    void SetPageLabels(const std::vector<TvqPDPageLabelRange>& ranges);
    // Each page operation takes its pages as a page-range text or as the
    // page numbers themselves (EInvalidPageError on a number beyond the pages).
    void RemovePages(const std::string& range);
    void RemovePages(const TvqPageNumbers& numbers);
    // Copies pages of source (which may be this component) to the end.
    void AppendPagesOf(TvqCustomPDFDocument& source, const std::string& range);
    void AppendPagesOf(TvqCustomPDFDocument& source, const TvqPageNumbers& numbers);
    // Copies pages of this one to the end of each target (other components),
    // reading each page once.
    void CopyPagesToEach(const TvqPageNumbers& numbers,
                         const std::vector<TvqCustomPDFDocument*>& targets);
    // Replaces whatever target holds by copies of the pages of this one.
    void CopyPagesInto(TvqCustomPDFDocument& target, const std::string& range);
    void CopyPagesInto(TvqCustomPDFDocument& target, const TvqPageNumbers& numbers);
    void WritePagesToFile(const std::string& fileName, const std::string& range);
    void WritePagesToFile(const std::string& fileName, const TvqPageNumbers& numbers);
    // The same into a stream, at its position; the caller keeps the stream.
    void WritePagesToStream(PlatformStream& stream, const TvqPageNumbers& numbers);
    // Closes a loaded document and starts a new one without pages, of
    // version 1.4, that belongs to no file: what an append to an empty
    // component, an extraction and a write page by page start from.
    void LoadEmptyDocument();
    // Puts the pages of the files, in list order, in front of the loaded
    // document's pages; an unloaded component first opens the last file.
    void JoinFiles(const std::vector<std::string>& files);

    // --- bookmarks ---
    // Puts a bookmark titled title (UTF-8) behind the top-level ones,
    // showing page `page` of this document whole. With a source, the
    // source's own outline goes beneath it, each destination pointed at the
    // page here that sourcePages gives for its page (page n of source became
    // page sourcePages[n - 1] here; 0: not copied). A source outline that
    // cannot be copied whole (it loops, an entry claims children without
    // /First, a destination leads to a page not copied, or it cannot be read)
    // is left out, and why is returned; empty when nothing was left out.
    std::string AddBookmark(const std::string& title, int32_t page,
                            TvqCustomPDFDocument* source = nullptr,
                            const std::vector<int32_t>& sourcePages = {});
    // Puts bookmarks, each a title and the page it shows, in their order in
    // front of the top-level ones.
    void InsertBookmarks(const std::vector<std::pair<std::string, int32_t>>& bookmarks);

protected:
    // The model, made on first need.
    TvqPDDocument& Model();

private:
    void Status(const std::string& text);
    void Progress(TvqOperation operation, int32_t current, int32_t total);

    // Makes the model read the stream, which the component keeps, asking
    // OnPassword while the password is refused. A component that does not end
    // up loaded is closed.
    bool Load(PlatformStreamPtr stream, std::string password);
    // Records what the freshly loaded document lost or needed repaired.
    void CheckLoadedDocument();
    void Warn(const std::string& text);
    // Tells the warnings of a copy of pages of this document as this
    // document's own.
    void ForwardWarningsOf(TvqCustomPDFDocument& copy);
    // The security record made from Encryption.
    TvqPDPermissions SecurityRequest() const;
    // What every write does: the model writes itself to the stream.
    void Save(PlatformStreamPtr stream, bool incremental);
    struct Target;
    // The hidden file a write of the named file goes to (EFileOpenError when
    // it cannot be made), and its placing under the name once written.
    static std::unique_ptr<Target> OpenTarget(const std::string& name);
    void PlaceTarget(Target& target);
    // Copies the pages of source to the end; reporter tells the progress as op.
    void AppendNumberedPages(TvqCustomPDFDocument& source, const TvqPageNumbers& numbers,
                             TvqCustomPDFDocument& reporter, TvqOperation op);
    // Adds the outline of a file whose pages were just inserted at the front.
    void MergeBookmarks(const std::string& fileName, TvqCustomPDFDocument& source,
                        int32_t insertedPages);

    // The model and the stream it reads from (a file stays held with it).
    std::unique_ptr<TvqPDDocument> model_;
    PlatformStreamPtr source_;
    bool isLoaded_ = false;
    bool isEncrypted_ = false;
    std::string fileName_;
    std::string workFileName_;
    int64_t fileSize_ = 0;
    // The name given to the last WriteToFile.
    std::string saveTarget_;
    // The password the document opened with, the requests OnPassword had in
    // this load and its last Continue answer (true at rest).
    std::string password_;
    int32_t passwordTries_ = 0;
    bool continue_ = true;
    bool repaired_ = false;
    std::vector<std::string> warnings_;
    // The components of joined files, held until the next write or close:
    // copied pages read their data from them.
    std::vector<std::unique_ptr<TvqCustomPDFDocument>> heldSources_;
    // The file being written page by page.
    std::unique_ptr<Target> writing_;
};
