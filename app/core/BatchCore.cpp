#include "BatchCore.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "AutomationError.h"
#include "FileNames.h"
#include "FolderSearch.h"
#include "KompasLink.h"
#include "Leafwright.h"
#include "OutputFile.h"
#include "PDFDocument.h"
#include "PdfFailure.h"
#include "PlatformStream.h"
#include "TemporaryFile.h"
#include "TextHelpers.h"

namespace fs = std::filesystem;

namespace {
// Why an entry could not be processed: the cause, and the output file when
// writing one (a sheet file) failed.
std::string WhyEntry(const EFailure& error) {
    if (error.Kind() != FailureKind::fkIO || error.FileName().empty()) return Why(error);
    return "cannot write " + error.FileName() + ": " + Why(error);
}

// The message of the error that ended a run.
std::string WhatOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}
} // namespace

BatchCore::BatchCore(BatchWindow& window, Automation& automation, fs::path programFolder)
    : window_(window), kompas_(std::make_unique<KompasLink>(
                           automation, [this](const std::string& text) { Show(text); })),
      programFolder_(std::move(programFolder)), vqPDFDocument1(std::make_unique<TvqPDFDocument>()) {
}

BatchCore::~BatchCore() = default;

void BatchCore::Show(const std::string& status) {
    shownStatus_ = status;
    window_.SetStatusText(status);
}

std::vector<std::string> BatchCore::ListLines() const {
    return SplitLines(window_.ListText());
}

void BatchCore::SetListLines(const std::vector<std::string>& lines) {
    window_.SetListText(JoinLines(lines));
    Memo1Change();
}

void BatchCore::rmFileDrop1FileDroped(const std::vector<std::string>& dropped) {
    std::vector<std::string> lines = ListLines();
    const size_t linesBefore = lines.size();
    std::set<std::string> listed;
    for (const std::string& line : lines)
        listed.insert(FoldCase(line));
    auto add = [&](const std::string& path) {
        if (IsAcceptedFile(path) && listed.insert(FoldCase(path)).second) lines.push_back(path);
    };

    size_t ownOutputs = 0;
    for (const std::string& path : dropped) {
        // A folder whose name has an accepted extension is listed itself too.
        // Paths are listed without the steps that lead nowhere ("/./"), so
        // that every output named after them reads plainly.
        add(NormalPath(path));
        std::error_code error;
        if (fs::is_directory(PathOfText(path), error)) {
            std::vector<std::string> files;
            SearchInDir("*.*", path, files, options_.MISubFolders);
            std::erase_if(files, [](const std::string& file) { return !IsAcceptedFile(file); });
            // A second run on a folder must not take the first run's outputs
            // as sources.
            const std::vector<std::string> sources = WithoutOwnOutputs(files);
            ownOutputs += files.size() - sources.size();
            for (const std::string& file : sources)
                add(file);
        }
    }
    if (lines.size() != linesBefore) SetListLines(lines);
    if (ownOutputs > 0) {
        // "Пропущен 1 файл, записанный программой", "Пропущено 2 файла, ...".
        const long long count = static_cast<long long>(ownOutputs);
        const bool one = count % 10 == 1 && count % 100 != 11;
        Show(std::string(one ? "Пропущен " : "Пропущено ") +
             CountOf(count, "файл, записанный программой", "файла, записанных программой",
                     "файлов, записанных программой"));
    }
}

Preflight BatchCore::ReadFormats() const {
    std::vector<std::string> files = ListLines();
    for (std::string& file : files)
        file = NormalPath(file);
    return ReadSheetFormats(files, options_.passwords);
}

void BatchCore::Memo1Change() {
    window_.SetCountText(std::to_string(ListLines().size()));
}

void BatchCore::ClearList() {
    SetListLines({});
}

bool BatchCore::FormCloseQuery() {
    if (running_) closeRequested_ = true;
    return !running_;
}

void BatchCore::FormClose() {
    if (!FormCloseQuery()) return;
    kompas_->Shutdown(options_.MIInvisible);
}

std::optional<fs::path> BatchCore::SaveFolder() const {
    // The output folder takes precedence over the program's.
    if (!options_.outputDir.empty()) return PathOfText(options_.outputDir);
    if (options_.MIExeSave) return programFolder_;
    return std::nullopt;
}

std::string BatchCore::InSaveFolder(const std::string& requested) const {
    const std::optional<fs::path> folder = SaveFolder();
    return folder ? InFolder(*folder, requested) : requested;
}

bool BatchCore::SaveFolderWritable() {
    const std::optional<fs::path> folder = SaveFolder();
    if (!folder) return true;
    const bool chosen = !options_.outputDir.empty();
    std::error_code error;
    if (chosen) fs::create_directories(*folder, error);
    try {
        // A scratch file made and removed again tells what the folder's
        // permissions, attributes and file system say together.
        TemporaryFile probe(*folder / "probe");
        return true;
    } catch (const EPlatformStream&) {
    }
    Show(chosen ? "Папка для результатов недоступна для записи: " + options_.outputDir
                : "Папка программы недоступна для записи: " + TextOfPath(*folder) +
                      "; выберите «Папка для результатов...» (--output-dir)");
    lastRun_.end = RunEnd::reFolderUnwritable;
    return false;
}

std::string BatchCore::GetSaveFileName(const std::string& requested) const {
    const std::string result = InSaveFolder(requested);
    if (options_.MIOverwrite) return result;
    // Candidates are numbered from result, never from the previous candidate.
    int n = 0;
    while (NameTaken(NumberedFileName(result, n)))
        ++n;
    return NumberedFileName(result, n);
}

std::string BatchCore::ConvertedPdfName(const std::string& entry) const {
    return InSaveFolder(ReplaceExtension(entry, ".pdf"));
}

std::vector<std::string> BatchCore::SheetFileNames(const std::string& pdf, int pageCount) const {
    std::vector<std::string> names;
    if (pageCount < 2) return names;
    const int digits = SheetDigits(pageCount);
    for (int sheet = 1; sheet <= pageCount; ++sheet) {
        const std::string name = SheetFileName(pdf, sheet, digits);
        names.push_back(InSaveFolder(name));
    }
    return names;
}

void BatchCore::MIStartConvClick() {
    if (running_) return;
    running_ = true;
    run_ = RunData();
    lastRun_ = RunReport();
    exitCode_ = 0;
    try {
        Run();
    } catch (...) {
        window_.SetWaitCursor(false);
        window_.SetProgressPosition(0);
        run_ = RunData();
        running_ = false;
        lastRun_.end = RunEnd::reError;
        lastRun_.status = "Обработка прервана: " + WhatOf(std::current_exception());
        if (options_.MIAutoExit) exitCode_ = RunExitCode(lastRun_);
        // With "Автозакрытие программы" the caller closes the window once it
        // has shown the error.
        if (std::exchange(closeRequested_, false) && !options_.MIAutoExit) window_.Close();
        throw;
    }
    run_ = RunData();
    running_ = false;
    lastRun_.status = shownStatus_;
    // "Автозакрытие программы" closes the window after every run, however it ended.
    if (options_.MIAutoExit) exitCode_ = RunExitCode(lastRun_);
    if (std::exchange(closeRequested_, false) || options_.MIAutoExit) window_.Close();
}

void BatchCore::Run() {
    if (!options_.outputDir.empty()) lastRun_.folder = TextOfPath(AbsolutePath(options_.outputDir));
    ValidateList();
    if (run_.AcceptedFiles.empty()) return;
    // Before KOMPAS is contacted or anything is written.
    if (!SaveFolderWritable()) return;
    // KOMPAS gets the user's conversion settings and its own mode back
    // however the run ends.
    bool started = false;
    try {
        started = !run_.KompasNeeded || StartKompas();
        if (started) ProcessEntries();
    } catch (...) {
        if (run_.KompasNeeded) {
            try {
                kompas_->FinishRun(!options_.MISaveConvParams);
            } catch (const EAutomationError&) {
                // The error that ended the run is the one to report.
            }
        }
        throw;
    }
    if (run_.KompasNeeded) kompas_->FinishRun(!options_.MISaveConvParams);
    if (!started) return;

    RunEnd end = RunEnd::reSummary;
    if (options_.Joins()) {
        end = MergePdfFiles();
        // With splitting on, converted PDFs stay as results unless they were
        // split; the split ones go with the split sources below. Nor do they
        // go when the joined files could not be written.
        if (end == RunEnd::reSummary && !options_.MISplitPDF) CleanUp(run_.PdfFiles);
    } else if (options_.MISplitPDF) {
        Show("Разделено листов: " + std::to_string(run_.SheetCount));
    } else {
        Show("Сконвертировано файлов: " + std::to_string(run_.ConvertedCount));
    }
    CleanUp(run_.SplitSources);
    NoteKeptConversions();

    window_.SetWaitCursor(false);
    window_.SetProgressPosition(0);
    lastRun_.end = end;
}

void BatchCore::ProcessEntries() {
    // The merged file goes into the folder the last file's PDF goes to.
    // Joined in list order, each file's sheets are written as soon as it is
    // processed.
    if (options_.Joins()) {
        const std::string& last = run_.AcceptedFiles.back();
        JoinHost& host = *this;
        run_.Join = std::make_unique<JoinPass>(
            host, options_,
            MergedFileName(IsPdfFile(last) ? last : InSaveFolder(ConvertedPdfName(last))),
            *vqPDFDocument1);
    }
    window_.SetWaitCursor(true);
    const int total = int(run_.AcceptedFiles.size());
    window_.SetProgressMaximum(total);
    window_.SetTaskbarMaximum(total);
    Show("Конвертация...");
    for (int k = 0; k < total; ++k) {
        if (!ProcessEntry(size_t(k))) continue;
        window_.SetProgressPosition(k + 1);
        window_.SetTaskbarPosition(k + 1);
        window_.ProcessMessages();
    }
}

void BatchCore::ValidateList() {
    std::vector<std::string> lines = ListLines();
    // Where KOMPAS cannot run, its documents are left out like unreadable
    // files and the PDFs are processed all the same.
    const bool kompasCanRun = kompas_->CanExist();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string& line = lines[i];
        // Only regular files: a folder or a device named like a PDF is no file to read.
        std::string why = WhyNoFile(line);
        if (why.empty() && !kompasCanRun && !IsPdfFile(line))
            why = "KOMPAS documents are converted on Windows only";
        LineOutcome& outcome = lastRun_.lines.emplace_back();
        outcome.line = line;
        outcome.accepted = why.empty();
        outcome.why = why;
        if (!why.empty()) {
            if (!line.empty()) lastRun_.problems.push_back(line + ": " + why);
            line.insert(0, "--- ");
            ++lastRun_.markedLines;
            continue;
        }
        // A typed line may hold steps that lead nowhere: what the run
        // reports and writes is named after the plain path.
        run_.AcceptedFiles.push_back(NormalPath(line));
        run_.AcceptedLines.push_back(i);
        if (!IsPdfFile(line)) run_.KompasNeeded = true;
    }
    if (lastRun_.markedLines > 0) SetListLines(lines);
}

bool BatchCore::StartKompas() {
    window_.SetWaitCursor(true);
    Show("Загрузка Компаса...");
    if (!kompas_->Connect(options_.MIInvisible)) {
        window_.SetWaitCursor(false);
        Show("Ошибка загрузки Компаса");
        lastRun_.end = RunEnd::reNoKompas;
        return false;
    }
    if (!kompas_->PrepareConverter(options_.ConversionParams())) {
        window_.SetWaitCursor(false);
        Show("Ошибка конвертации");
        lastRun_.end = RunEnd::reNoConverter;
        return false;
    }
    return true;
}

bool BatchCore::ProcessEntry(size_t k) {
    const std::string& entry = run_.AcceptedFiles[k];
    std::string pdf = entry;
    if (!IsPdfFile(entry)) {
        pdf = GetSaveFileName(ConvertedPdfName(entry));
        // KOMPAS has a current folder of its own: a relative path would lead
        // it to other files.
        if (!kompas_->ConvertFile(AbsolutePath(entry), AbsolutePath(pdf))) {
            MarkEntry(k);
            ++lastRun_.failedConversions;
            lastRun_.problems.push_back(entry + ": KOMPAS could not convert it");
            Outcome(k).why = "KOMPAS could not convert it";
            Show("Ошибка конвертации " + entry);
            return false;
        }
        run_.Produced.insert(PathKey(pdf));
        Outcome(k).converted = pdf;
    }
    // Only splitting, joining and sorting read the PDF; a run that does none
    // of them leaves it unopened.
    if (options_.MISplitPDF || options_.Joins()) {
        try {
            const std::shared_ptr<TvqPDFDocument> document = OpenPdf(pdf);
            if (document->PageCount() == 0) {
                SkipEntry(k, pdf, "no pages");
                return false;
            }
            Outcome(k).pages = document->PageCount();
            if (options_.MISplitPDF) Outcome(k).sheetFiles = SplitSheets(*document, pdf);
            if (run_.Join)
                run_.Join->Add(document, pdf, k, FileNamePart(ReplaceExtension(entry, "")));
        } catch (const EFailure& error) {
            SkipEntry(k, pdf, WhyEntry(error));
            return false;
        }
    }
    run_.PdfFiles.push_back(pdf);
    if (pdf != entry) ++run_.ConvertedCount;
    Outcome(k).processed = true;
    return true;
}

std::shared_ptr<TvqPDFDocument> BatchCore::OpenPdf(const std::string& pdf) {
    auto document = std::make_shared<TvqPDFDocument>();
    document->OnPassword = [this, pdf](TvqCustomPDFDocument&, std::string& password, bool& go,
                                       int32_t tries) { NextPassword(pdf, password, go, tries); };
    // A load that had to repair the file says so as a warning: the file is
    // processed, but not as it lies on disk. Repairs found later, when its
    // pages are written, are warned too.
    document->OnWarning = [this, pdf](TvqCustomPDFDocument&, const std::string& warning) {
        Warn(pdf, warning);
    };
    // The file opens with the first given password; then come the others,
    // the empty one, the passwords typed for earlier files of this run, and
    // finally the user.
    run_.Offer = TvqPasswordOffer(options_.passwords);
    run_.Offer.Add(run_.TypedPasswords);
    run_.LastTyped.reset();
    const bool loaded = LoadPdf(*document, pdf, run_.Offer.First());
    if (loaded && run_.LastTyped &&
        std::find(run_.TypedPasswords.begin(), run_.TypedPasswords.end(), *run_.LastTyped) ==
            run_.TypedPasswords.end())
        run_.TypedPasswords.push_back(*run_.LastTyped);
    // Written copies take the source's own protection, not a request of ours.
    document->OnPassword = nullptr;
    if (!loaded) throw ExPasswordRequired();
    return document;
}

void BatchCore::NextPassword(const std::string& file, std::string& password, bool& go, int tries) {
    go = run_.Offer.Answer(tries, password);
    if (go) return;
    if (run_.SkipAllPasswords) return;
    std::string typed;
    switch (window_.AskPassword(file, tries - int(run_.Offer.Later()), typed)) {
    case PasswordAnswer::paPassword:
        run_.LastTyped = typed;
        password = typed;
        go = true;
        break;
    case PasswordAnswer::paSkipAll:
        run_.SkipAllPasswords = true;
        break;
    case PasswordAnswer::paSkipFile:
        break;
    }
}

void BatchCore::LeaveOut(const JoinSource& source, const std::string& why) {
    SkipEntry(source.entry, source.pdf, why);
    // A conversion output whose pages did not all reach the outputs is the
    // only whole copy of that drawing's PDF: the clean-up keeps it.
    if (run_.Produced.erase(PathKey(source.pdf)) > 0)
        Show("Файл " + source.pdf + " сохранён: его листы не объединены");
}

void BatchCore::WriteFailed(const std::string& output, const std::string& why) {
    lastRun_.problems.push_back(output + ": " + why);
}

void BatchCore::SetStatusText(const std::string& text) {
    // The pass shows why it ended again at its end, in case later files
    // showed other texts since; a text shown already is told once.
    if (text != shownStatus_) Show(text);
}

void BatchCore::Warn(const std::string& file, const std::string& warning) {
    lastRun_.warnings.push_back(file + ": " + warning);
    Show("Предупреждение: " + file + ": " + warning);
}

void BatchCore::MarkEntry(size_t k) {
    std::vector<std::string> lines = ListLines();
    const size_t line = run_.AcceptedLines[k];
    // The list may have been edited during the run: only the entry's own line is marked.
    if (line < lines.size() && NormalPath(lines[line]) == run_.AcceptedFiles[k]) {
        lines[line].insert(0, "--- ");
        SetListLines(lines);
    }
}

void BatchCore::SkipEntry(size_t k, const std::string& file, const std::string& why) {
    MarkEntry(k);
    ++lastRun_.failedFiles;
    lastRun_.problems.push_back(file + ": " + why);
    Outcome(k).processed = false;
    Outcome(k).why = why;
    Show("Пропущен файл " + file + ": " + why);
}

RunEnd BatchCore::MergePdfFiles() {
    const std::optional<int> joined = run_.Join->Finish();
    if (!joined) return RunEnd::reWriteFailed;
    if (*joined == 0) {
        Show("Нечего объединять: ни один файл не обработан");
        return RunEnd::reNothingJoined;
    }

    const std::vector<SheetRow>& sheets = run_.Join->Sheets();
    lastRun_.formats = FormatTotals(sheets);
    NoteJoinedFiles();
    if (!run_.Join->MergedFile().empty()) {
        const std::string report = ReplaceExtension(run_.Join->MergedFile(), ".csv");
        try {
            OutputFile file(report);
            file.Write(SheetReportText(sheets));
            if (options_.MIOverwrite)
                file.Replace(report);
            else if (!file.PlaceNew(report))
                throw EFileOpenError(report, std::make_error_code(std::errc::file_exists));
            lastRun_.reportFile = report;
            lastRun_.written.push_back({report, 0});
        } catch (const EFailure& error) {
            lastRun_.problems.push_back(report + ": " + Why(error));
            Show("Не удалось записать " + report + ": " + Why(error));
            return RunEnd::reWriteFailed;
        }
    }
    Show("Объединено файлов: " + std::to_string(*joined) +
         "; Листов: " + std::to_string(sheets.size()));
    return RunEnd::reSummary;
}

std::string BatchCore::PlaceOutput(OutputFile& file, const std::string& requested,
                                   const std::string& companion) {
    const std::string result = InSaveFolder(requested);
    if (options_.MIOverwrite) {
        file.Replace(result);
        return result;
    }
    // Candidates are numbered from result, never from the previous
    // candidate; each is claimed only if nothing has it.
    for (int n = 0;; ++n) {
        const std::string name = NumberedFileName(result, n);
        if (!companion.empty() && NameTaken(ReplaceExtension(name, companion))) continue;
        if (file.PlaceNew(name)) return name;
    }
}
int BatchCore::SplitSheets(TvqPDFDocument& document, const std::string& pdf) {
    const std::vector<std::string> sheets = SheetFileNames(pdf, document.PageCount());
    size_t written = 0;
    try {
        for (; written < sheets.size(); ++written) {
            OutputFile file(sheets[written]);
            file.WriteTo([&](PlatformStream& stream) {
                document.WritePagesToStream(stream, TvqPageNumbers{int(written + 1)});
            });
            file.Replace(sheets[written]);
        }
    } catch (...) {
        // A file whose split failed is left out as a whole: the sheets
        // written before would pass for all of it.
        for (size_t j = 0; j < written; ++j) {
            std::error_code ignored;
            fs::remove(PathOfText(sheets[j]), ignored);
        }
        throw;
    }
    run_.SheetCount += int(sheets.size());
    if (!sheets.empty()) run_.SplitSources.push_back(pdf);
    for (const std::string& sheet : sheets)
        NoteWritten(sheet, 1);
    return int(sheets.size());
}

LineOutcome& BatchCore::Outcome(size_t k) {
    return lastRun_.lines[run_.AcceptedLines[k]];
}

void BatchCore::NoteWritten(const std::string& file, int pages) {
    lastRun_.written.push_back({file, pages});
    // The log opens the folder of the run's first output, unless the user
    // named one.
    if (lastRun_.folder.empty()) lastRun_.folder = FolderOf(file);
}

void BatchCore::NoteJoinedFiles() {
    const std::vector<SheetRow>& sheets = run_.Join->Sheets();
    const std::vector<JoinSource>& sources = run_.Join->Sources();
    if (!run_.Join->MergedFile().empty()) NoteWritten(run_.Join->MergedFile(), int(sheets.size()));
    // The files of the formats, in the order of their first sheets.
    std::vector<WrittenFile> formats;
    for (const SheetRow& row : sheets) {
        ++Outcome(sources[row.joined].entry).joinedSheets;
        if (row.output.empty() || row.output == run_.Join->MergedFile()) continue;
        auto file = std::find_if(formats.begin(), formats.end(),
                                 [&](const WrittenFile& f) { return f.file == row.output; });
        if (file == formats.end()) file = formats.insert(formats.end(), {row.output, 0});
        ++file->pages;
    }
    for (const WrittenFile& file : formats)
        NoteWritten(file.file, file.pages);
    lastRun_.reviewFile = run_.Join->ReviewFile();
    if (!lastRun_.reviewFile.empty()) NoteWritten(lastRun_.reviewFile, run_.Join->ReviewPages());
}

void BatchCore::NoteKeptConversions() {
    // The converted PDFs the clean-up left are results of the run too.
    for (const LineOutcome& line : lastRun_.lines)
        if (!line.converted.empty() && NameTaken(line.converted))
            NoteWritten(line.converted, line.pages);
}

void BatchCore::CleanUp(const std::vector<std::string>& files) const {
    // The lines as typed and as the run took them.
    std::vector<std::string> lines = ListLines();
    const size_t typed = lines.size();
    for (size_t i = 0; i < typed; ++i)
        lines.push_back(NormalPath(lines[i]));
    const std::string listKey = PathKey(JoinLines(lines));
    for (const std::string& file : files) {
        // A file the user listed is never deleted, even when the list was
        // edited during the run; names compare as the file system does.
        const std::string key = PathKey(file);
        if (run_.Produced.count(key) == 0 || listKey.find(key) != std::string::npos) continue;
        std::error_code ignored;
        fs::remove(PathOfText(file), ignored);
    }
}
