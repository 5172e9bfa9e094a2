// The main window's batch core, free of any window toolkit: the option set,
// the file list intake with its count, the batch run with
// its output naming, sheet splitting and format sorting, and the KOMPAS link.
// It reports to its window through BatchWindow, whose front calls the
// handlers below when the user acts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BatchOptions.h"
#include "BatchWindow.h"
#include "JoinPass.h"
#include "PasswordOffer.h"
#include "Preflight.h"
#include "RunReport.h"

class Automation;
class EFailure;
class KompasLink;
class OutputFile;
class TvqPDFDocument;

class BatchCore : private JoinHost {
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
    // the cursor and the progress bar were set back. Before KOMPAS is
    // contacted, a run that writes into an output folder makes it when it is
    // missing, and a run that cannot write into that folder (or the
    // program's) ends there. With "Автозакрытие программы" on the window is
    // closed after every run, however it ended; after an error that escaped
    // the run, by the caller once the error is shown. A start while a run is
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
    // last run with "Автозакрытие программы" on (RunExitCode, also for an
    // error that escaped it), 0 when the user closed it.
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

    // Where a PDF output asked for under the name requested is written: in
    // the output folder when one is set, else in the program's folder with
    // "Сохранять в папку программы" on; with
    // "Перезаписывать файлы" off, the first of name, name_1, name_2, ... (name
    // without its extension, then ".pdf") that does not exist yet.
    std::string GetSaveFileName(const std::string& requested) const;
    // The PDF a KOMPAS document is converted to, before a free name is found:
    // beside it, or in the output folder or the program's (SaveFolder).
    std::string ConvertedPdfName(const std::string& entry) const;

    // The sheet files pdf of pageCount pages is split into, sheet 1 first;
    // none for fewer than two pages. They lie in the output folder or the
    // program's (SaveFolder) when the options ask for one. Sheet files replace existing files (a
    // link of that name is replaced itself, never the file it leads to).
    std::vector<std::string> SheetFileNames(const std::string& pdf, int pageCount) const;

private:
    struct RunData {
        std::vector<std::string> AcceptedFiles; // lines that passed validation
        std::vector<size_t> AcceptedLines;      // where each of them stands in the list
        std::vector<std::string> PdfFiles;      // the PDF of every processed entry
        std::vector<std::string> SplitSources;  // PDFs split into sheet files
        int ConvertedCount = 0;
        int SheetCount = 0;
        bool KompasNeeded = false;
        // Conversion targets the run wrote and may delete, by PathKey.
        std::set<std::string> Produced;
        // Passwords the user typed in this run that opened a file, tried
        // on later files too.
        std::vector<std::string> TypedPasswords;
        // For the file being opened: the passwords offered to it, and the
        // last one the user typed.
        TvqPasswordOffer Offer;
        std::optional<std::string> LastTyped;
        bool SkipAllPasswords = false;
        // The join of a run that joins.
        std::unique_ptr<JoinPass> Join;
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
    // The output stage with joining or distribution on: joins the PDFs,
    // sorts and distributes them, writes the merged document and the sheet
    // report; how the run ends (nothing to join, a file not written, or the
    // summary shown).
    RunEnd MergePdfFiles();
    // JoinHost: what the join pass reports, and how its outputs are named.
    void LeaveOut(const JoinSource& source, const std::string& why) override;
    void WriteFailed(const std::string& output, const std::string& why) override;
    void SetStatusText(const std::string& text) override;
    // Reports a warning about file: kept in the run's report and shown.
    void Warn(const std::string& file, const std::string& warning) override;
    // Splits the loaded pdf into one file per sheet; the number of sheet
    // files. When one cannot be written, the sheets written before are
    // removed and the error raised.
    int SplitSheets(TvqPDFDocument& document, const std::string& pdf);
    // The run log's line of accepted entry k.
    LineOutcome& Outcome(size_t k);
    // Notes in the run log a file written with its pages.
    void NoteWritten(const std::string& file, int pages);
    // Notes the joined files and the sheets each line gave them.
    void NoteJoinedFiles();
    // Notes the conversion outputs that stay after the clean-up.
    void NoteKeptConversions();
    // The folder every output of a run goes to: the output folder when one is
    // set, else the program's with "Сохранять в папку программы" on; none
    // when the outputs go beside their sources.
    std::optional<std::filesystem::path> SaveFolder() const;
    // Where an output asked for under the name requested goes: into the
    // SaveFolder, when there is one, under its own file name.
    std::string InSaveFolder(const std::string& requested) const override;
    // Makes a missing output folder and tells whether the SaveFolder can be
    // written; when not, shows so and ends the run's report there.
    bool SaveFolderWritable();
    // Gives a written output its name, GetSaveFileName's for requested,
    // claimed only where nothing has it (nor the name with its extension
    // replaced by companion, when given), so that a run writing beside this
    // one never takes the same name; returns the name.
    std::string PlaceOutput(OutputFile& file, const std::string& requested,
                            const std::string& companion = {}) override;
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
