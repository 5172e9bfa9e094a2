// The main window's batch core, free of any window toolkit: the option set,
// the file list intake with its count, the batch run with
// its output naming, sheet splitting and format sorting, and the KOMPAS link.
// It reports to its window through BatchWindow, whose front calls the
// handlers below when the user acts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BatchOptions.h"
#include "BatchWindow.h"
#include "PageFormats.h"
#include "Preflight.h"
#include "RunReport.h"
#include "SheetReport.h"

class Automation;
class EFailure;
class KompasLink;
class OutputFile;
class TvqPDFDocument;

class BatchCore {
public:
    // window and automation must outlive the core; programFolder is the folder
    // of the running executable, where "Сохранять в папку программы" writes.
    BatchCore(BatchWindow& window, Automation& automation, std::filesystem::path programFolder);
    ~BatchCore();
    BatchCore(const BatchCore&) = delete;
    BatchCore& operator=(const BatchCore&) = delete;

    BatchOptions& Options() { return options_; }
    const BatchOptions& Options() const { return options_; }

    // The batch run over the file list: marks the lines it cannot take with
    // "--- ", converts the KOMPAS documents through KOMPAS, splits, joins,
    // sorts and distributes the PDFs as the options say, deletes the PDFs it
    // produced on the way and shows its summary once every output is
    // written. A PDF that cannot be opened or processed has its line marked
    // and the run goes on; an output that cannot be written ends the run
    // without the summary (LastRun tells both, naming files and causes).
    // Errors of KOMPAS calls end the run and propagate to the caller, after
    // the cursor and the progress bar were set back. A start while a run is
    // under way (from a message handled during the run) does nothing.
    void MIStartConvClick();
    // The formats of the sheets the list holds, read without converting or
    // writing anything, the given passwords tried on protected PDFs.
    Preflight ReadFormats() const;
    // How the last run ended.
    const RunReport& LastRun() const { return lastRun_; }
    // A run is under way: the window is pumping messages from inside it.
    bool Running() const { return running_; }
    // The exit code of the program when its window closes now: that of the
    // run that closed the window through "Автозакрытие программы"
    // (RunExitCode), 0 when the user closed it.
    int ExitCode() const { return exitCode_; }

    // Files and folders dropped on the list, in the order they came: every
    // path with an accepted extension that the list does not hold yet (letter
    // case ignored) becomes a new line, and a folder adds its files with
    // accepted extensions in file-manager order, those of its sub-folders too
    // with "Учитывать вложенные папки" on. Of a folder's files, those this
    // program writes from others of them (sheet files, merged and format
    // files) are left out, and the status says how many.
    void rmFileDrop1FileDroped(const std::vector<std::string>& dropped);

    // The list's text changed: the count label shows its number of lines.
    void Memo1Change();
    // Empties the list.
    void ClearList();

    // The main window asks to close. Refused while a run is under way (the
    // run works on the window's list and documents): the request is kept, and
    // the core closes the window through BatchWindow::Close once the run has
    // ended. True when the window may close now.
    bool FormCloseQuery();
    // The main window closes: lets go of KOMPAS, ending a KOMPAS the program
    // started when KOMPAS allows it. During a run it only asks as
    // FormCloseQuery does.
    void FormClose();

    // The path a PDF output requested as requested is written to: moved into
    // the program's folder with "Сохранять в папку программы" on; with
    // "Перезаписывать файлы" off, the first of name, name_1, name_2, ... (name
    // without its extension, then ".pdf") that does not exist yet.
    std::string GetSaveFileName(const std::string& requested) const;
    // The PDF a KOMPAS document is converted to, before a free name is found:
    // beside it, or in the program's folder with "Сохранять в папку
    // программы" on.
    std::string ConvertedPdfName(const std::string& entry) const;

    // The sheet files pdf of pageCount pages is split into, sheet 1 first;
    // none for fewer than two pages. With "Сохранять в папку программы" on they
    // lie in the program's folder. Sheet files replace existing files (a link
    // of that name is replaced itself, never the file it leads to).
    std::vector<std::string> SheetFileNames(const std::string& pdf, int pageCount) const;

private:
    // Working data of one batch run.
    // A PDF whose pages the join takes: read when its entry is processed,
    // and, unless it stayed open, read again when its pages are copied, with
    // the password it opened with, provided the file is still the one read
    // first.
    struct JoinedPdf {
        std::string pdf;
        size_t entry = 0; // the accepted entry it came from
        std::string password;
        int pages = 0;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
    };

    // One file the join writes page by page: the merged file or the file of
    // one format, its document, the name asked for, the hidden file it is
    // written to until complete, and the sheets written to it.
    struct JoinedFile {
        TvqPDFDocument* document = nullptr;
        std::unique_ptr<TvqPDFDocument> owned; // a format's document
        std::string requested;
        std::unique_ptr<OutputFile> file;
        // The sheet rows written to it, in its page order.
        std::vector<size_t> rows;
    };
    // The order sheets are written in, by their index in the sheet rows: the
    // list's, or sorted by format with distribution on; with distribution,
    // the format groups and the group of each sheet.
    struct SheetOrder {
        std::vector<size_t> order;
        std::vector<size_t> groupOf;
        std::vector<FormatGroup> groups;
    };
    // The pass that writes the joined files: the merged file and, with
    // distribution on, one file per format. Sorted, it is planned once every
    // file is processed; in list order (streaming), each file's sheets are
    // written as soon as the file is processed.
    struct JoinPass {
        bool streaming = false;
        std::string mergedName;
        SheetOrder sheets;
        // Where each source and each group has its last sheet in that order.
        std::vector<size_t> lastOfSource;
        std::vector<size_t> lastOfGroup;
        size_t next = 0; // the first position in that order not yet written
        JoinedFile merged;
        std::vector<JoinedFile> formats;
        // The merged page of each page of each source, for its bookmark.
        std::vector<std::vector<int32_t>> pagesOf;
        std::vector<bool> failed;  // by source: its pages could not be copied
        std::vector<bool> written; // by sheet row
        JoinedFile* writing = nullptr;
        // The status that tells why an output could not be written; nothing
        // more is written then.
        std::optional<std::string> broken;
    };

    struct RunData {
        std::vector<std::string> AcceptedFiles; // lines that passed validation
        std::vector<size_t> AcceptedLines;      // where each of them stands in the list
        std::vector<std::string> PdfFiles;      // the PDF of every processed entry
        // The PDFs whose pages go to the joined outputs, and the document of
        // each while it is open for that (nullptr else).
        std::vector<JoinedPdf> Joined;
        std::vector<std::shared_ptr<TvqPDFDocument>> Sources;
        std::vector<std::string> SplitSources; // PDFs split into sheet files
        int ConvertedCount = 0;
        int SheetCount = 0;
        bool KompasNeeded = false;
        // Conversion targets the run wrote and may delete, by PathKey.
        std::set<std::string> Produced;
        // Passwords the user typed in this run that opened a file, tried
        // on later files too.
        std::vector<std::string> TypedPasswords;
        // For the file being opened: the passwords to try after the first
        // one, and the last one the user typed.
        std::vector<std::string> PasswordsToTry;
        std::optional<std::string> LastTyped;
        bool SkipAllPasswords = false;
        // The sheets of the joined document, in its order.
        std::vector<SheetRow> Sheets;
        // The merged file written.
        std::string MergedFile;
        JoinPass Join;
    };

    // Shows status in the status label.
    void Show(const std::string& status);
    std::vector<std::string> ListLines() const;
    void SetListLines(const std::vector<std::string>& lines);

    void Run();
    // Marks the lines the run cannot take and collects the others.
    void ValidateList();
    // Attaches to KOMPAS and prepares its converter; false, with the status
    // shown, when either fails.
    bool StartKompas();
    // Converts, opens and splits every accepted entry, moving the progress.
    void ProcessEntries();
    // Converts, opens and splits accepted entry k as the options say; false,
    // with its line marked, when the entry was left out.
    bool ProcessEntry(size_t k);
    // Loads pdf, trying the given passwords, then the empty one, then asking
    // the window; raises why it cannot (ExPasswordRequired when the user
    // gave up).
    std::shared_ptr<TvqPDFDocument> OpenPdf(const std::string& pdf);
    // The component's password request while file is being loaded.
    void NextPassword(const std::string& file, std::string& password, bool& go, int tries);
    // Marks the line of accepted entry k with "--- ".
    void MarkEntry(size_t k);
    // Marks the line of accepted entry k and reports that file was left out, and why.
    void SkipEntry(size_t k, const std::string& file, const std::string& why);
    // At most this many sheets are copied before they are written, so that
    // memory stays flat however many pages one file has.
    static constexpr size_t kSheetsPerWrite = 64;
    // Sorted, the first this many joined PDFs stay open from processing to
    // their bookmarks in the merged file; the others are opened again, so
    // that a run of thousands of files does not hold them all.
    static constexpr size_t kKeptOpen = 16;

    // The output stage with joining or distribution on: joins the PDFs,
    // sorts and distributes them, writes the merged document and the sheet
    // report; how the run ends (nothing to join, a file not written, or the
    // summary shown).
    RunEnd MergePdfFiles();
    // Notes document, the loaded pdf of accepted entry k, for the join: a
    // sheet row for each of its pages, with its size and format. A
    // streaming pass writes its sheets at once.
    void AddJoined(const std::shared_ptr<TvqPDFDocument>& document, const std::string& pdf,
                   size_t k);
    // The document of joined PDF source, opened again when it is not open.
    TvqPDFDocument& JoinedDocument(size_t source);
    // The joined files are written in one pass over the sheets in their
    // written order (sorted by format with distribution on): each run of
    // sheets of one source is copied to every file that takes it and
    // written at once, and a source is let go once its pages are written. A
    // file whose pages cannot be copied is left out from there on, marked,
    // and kept on disk when the run converted it. An output that cannot be
    // written ends the pass, with the file and the cause shown.
    //
    // Plans the pass over every processed file's sheets.
    void PlanJoined();
    // Adds to a streaming pass the sheets of the file just processed (the
    // rows from firstRow on) and writes them.
    void StreamJoined(size_t firstRow);
    // Writes the pass's sheets up to position end of its order.
    void WriteSheets(size_t end);
    // Writes what is left and finishes the files. Leaves the rows of the
    // sheets written, in the merged file's order; returns the number of files
    // joined, or nothing when an output could not be written.
    std::optional<int> FinishJoined();
    // Ends the pass on error, abandoning the files begun.
    void Broken(const EFailure& error);
    void StartJoined(JoinedFile& joined, const std::string& requested);
    // Copies the sheets order[at] to order[end - 1], all of one source, to
    // the files; false, with the file reported and those copies gone again,
    // when they cannot be copied.
    bool CopySheets(size_t at, size_t end, const std::vector<size_t>& order,
                    std::initializer_list<JoinedFile*> files);
    // Gives a format's file its bookmarks (one per sheet) and its name.
    void FinishFormat(JoinedFile& format);
    // Notes in the rows of a written file's sheets its name and their pages.
    void PlaceRows(const JoinedFile& joined, const std::string& name);
    // Gives the merged file the bookmark of a joined file: on its first sheet
    // there (pages: the merged page of each of its pages), with the file's
    // own outline beneath it; a file whose outline is broken, or that cannot
    // be read again, gets the bookmark alone and a warning.
    void BookmarkSource(size_t source, JoinedFile& merged, const std::vector<int32_t>& pages);
    // The bookmark title of a joined file: its listed name without folder
    // and extension.
    std::string SourceTitle(size_t joined) const;
    // Reports a warning about file: kept in the run's report and shown.
    void Warn(const std::string& file, const std::string& warning);
    // Splits the loaded pdf into one file per sheet. When one cannot be
    // written, the sheets written before are removed and the error raised.
    void SplitSheets(TvqPDFDocument& document, const std::string& pdf);
    // The output requested as requested, moved into the program's folder
    // with "Сохранять в папку программы" on.
    std::string InSaveFolder(const std::string& requested) const;
    // Gives a written output its name, GetSaveFileName's for requested,
    // claimed only where nothing has it (nor the name with its extension
    // replaced by companion, when given), so that a run writing beside this
    // one never takes the same name; returns the name.
    std::string PlaceOutput(OutputFile& file, const std::string& requested,
                            const std::string& companion = {});
    // Deletes the files of the run that it produced itself and whose path
    // occurs nowhere in the list text.
    void CleanUp(const std::vector<std::string>& files) const;

    BatchWindow& window_;
    std::unique_ptr<KompasLink> kompas_;
    std::filesystem::path programFolder_;
    BatchOptions options_;
    // The window's PDF document that writes the merged document; the files
    // of the formats each have one of their own while they are written.
    std::unique_ptr<TvqPDFDocument> vqPDFDocument1;
    RunData run_;
    RunReport lastRun_;
    // The status last shown.
    std::string shownStatus_;
    bool running_ = false;
    bool closeRequested_ = false;
    int exitCode_ = 0;
};
