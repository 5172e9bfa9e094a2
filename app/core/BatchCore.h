// The main window's batch core, free of any window toolkit: the option set,
// the file list intake with its count, the batch run with
// its output naming, sheet splitting and format sorting, and the KOMPAS link.
// It reports to its window through BatchWindow, whose front calls the
// handlers below when the user acts.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BatchOptions.h"
#include "BatchWindow.h"
#include "Preflight.h"
#include "RunReport.h"
#include "SheetReport.h"

class Automation;
class KompasLink;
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

    // The sheet files pdf of pageCount pages is split into, sheet 1 first;
    // none for fewer than two pages. With "Сохранять в папку программы" on they
    // lie in the program's folder. Sheet files replace existing files (a link
    // of that name is replaced itself, never the file it leads to).
    std::vector<std::string> SheetFileNames(const std::string& pdf, int pageCount) const;

private:
    // Working data of one batch run.
    struct RunData {
        std::vector<std::string> AcceptedFiles; // lines that passed validation
        std::vector<size_t> AcceptedLines;      // where each of them stands in the list
        std::vector<std::string> PdfFiles;      // the PDF of every processed entry
        // The loaded document of each of PdfFiles, held for the join.
        std::vector<std::shared_ptr<TvqPDFDocument>> Sources;
        std::vector<size_t> SourceEntries;     // the accepted entry of each of Sources
        std::vector<std::string> SplitSources; // PDFs split into sheet files
        std::string CurrentPdf;                // the PDF of the entry under way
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
    };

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
    // The output stage with joining or distribution on: joins the PDFs,
    // sorts and distributes them, writes the merged document and the sheet
    // report; how the run ends (nothing to join, a file not written, or the
    // summary shown).
    RunEnd MergePdfFiles();
    // Appends the pages of every held source to vqPDFDocument1 and notes them
    // in the sheet rows; a file whose pages cannot be copied is left out,
    // marked, and kept on disk when the run converted it. The number of files
    // joined.
    int JoinSources();
    // Gives the merged document in vqPDFDocument1 one bookmark per joined
    // file, on its first sheet, with the file's own outline beneath it; a
    // file whose outline is broken gets the bookmark alone and a warning.
    void BookmarkSources();
    // The bookmark title of a joined file: its listed name without folder
    // and extension.
    std::string SourceTitle(size_t joined) const;
    // Reports a warning about file: kept in the run's report and shown.
    void Warn(const std::string& file, const std::string& warning);
    // Splits the loaded pdf into one file per sheet. When one cannot be
    // written, the sheets written before are removed and the error raised.
    void SplitSheets(TvqPDFDocument& document, const std::string& pdf);
    // Reorders the pages of the merged document in vqPDFDocument1 by paper
    // format and, with distribution on, writes the pages of each format to
    // one file named after mergedName; false when one could not be written.
    bool SortPDFbyFormat(const std::string& mergedName);
    // The output requested as requested, moved into the program's folder
    // with "Сохранять в папку программы" on.
    std::string InSaveFolder(const std::string& requested) const;
    // Writes document as the output requested: complete before it takes its
    // name, which is GetSaveFileName's, claimed only where nothing has it
    // (nor the name with its extension replaced by companion, when given), so
    // that a run writing beside this one never takes the same name. Returns
    // the name written; empty, with the file and the cause shown, when the
    // write fails.
    std::string WriteOutput(TvqPDFDocument& document, const std::string& requested,
                            const std::string& companion = {});
    // Deletes the files of the run that it produced itself and whose path
    // occurs nowhere in the list text.
    void CleanUp(const std::vector<std::string>& files) const;

    BatchWindow& window_;
    std::unique_ptr<KompasLink> kompas_;
    std::filesystem::path programFolder_;
    BatchOptions options_;
    // The window's PDF documents: the first joins, sorts and writes the
    // merged document, the second splits one PDF at a time and collects the
    // pages of one paper format. The second takes pages of the first, so it
    // is declared after it and is destroyed before it.
    std::unique_ptr<TvqPDFDocument> vqPDFDocument1;
    std::unique_ptr<TvqPDFDocument> vqPDFDocument2;
    RunData run_;
    RunReport lastRun_;
    bool running_ = false;
    bool closeRequested_ = false;
    int exitCode_ = 0;
};
