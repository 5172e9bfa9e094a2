#include "BatchCore.h"

#include <utility>

#include "FileNames.h"
#include "FolderSearch.h"
#include "KompasLink.h"
#include "PDFDocument.h"
#include "PageFormats.h"
#include "TextHelpers.h"

namespace fs = std::filesystem;

namespace {
// The lines of a list text. A line ends at a carriage return, a line feed or
// both; a break at the very end starts no further line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}
} // namespace

BatchCore::BatchCore(BatchWindow& window, Automation& automation, fs::path programFolder)
    : window_(window),
      kompas_(std::make_unique<KompasLink>(
          automation, [&window](const std::string& text) { window.SetStatusText(text); })),
      programFolder_(std::move(programFolder)),
      vqPDFDocument1(std::make_unique<TvqPDFDocument>()),
      vqPDFDocument2(std::make_unique<TvqPDFDocument>()) {}

BatchCore::~BatchCore() {
    // The second document may hold pages copied from the first.
    vqPDFDocument2.reset();
}

std::vector<std::string> BatchCore::ListLines() const {
    return SplitLines(window_.ListText());
}

void BatchCore::SetListLines(const std::vector<std::string>& lines) {
    window_.SetListText(JoinLines(lines));
    Memo1Change();
}

bool BatchCore::FormActivate(const std::vector<std::string>& arguments, bool dropFolders) {
    std::vector<std::string> dropped;
    for (const std::string& argument : arguments) {
        options_.ApplySwitch(argument);
        std::error_code error;
        if (IsAcceptedFile(argument) || (dropFolders && fs::is_directory(ToPath(argument), error)))
            dropped.push_back(argument);
    }
    if (dropped.empty()) return false;
    rmFileDrop1FileDroped(dropped);
    return true;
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

    for (const std::string& path : dropped) {
        // A folder whose name has an accepted extension is listed itself too.
        add(path);
        std::error_code error;
        if (fs::is_directory(ToPath(path), error)) {
            std::vector<std::string> files;
            SearchInDir("*.*", path, files, options_.MISubFolders);
            for (const std::string& file : files)
                add(file);
        }
    }
    if (lines.size() != linesBefore) SetListLines(lines);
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

std::string BatchCore::GetSaveFileName(const std::string& requested) const {
    const std::string result = options_.MIExeSave ? InFolder(programFolder_, requested) : requested;
    if (options_.MIOverwrite) return result;
    // Candidates are numbered from result, never from the previous candidate.
    std::string name = result;
    std::error_code error;
    for (int n = 1; fs::exists(ToPath(name), error); ++n)
        name = ReplaceExtension(result, "_" + std::to_string(n) + ".pdf");
    return name;
}

std::vector<std::string> BatchCore::SheetFileNames(const std::string& pdf, int pageCount) const {
    std::vector<std::string> names;
    if (pageCount < 2) return names;
    const int digits = SheetDigits(pageCount);
    for (int sheet = 1; sheet <= pageCount; ++sheet) {
        const std::string name = SheetFileName(pdf, sheet, digits);
        names.push_back(options_.MIExeSave ? InFolder(programFolder_, name) : name);
    }
    return names;
}

void BatchCore::MIStartConvClick() {
    if (running_) return;
    running_ = true;
    run_ = RunData();
    lastRun_ = RunReport();
    try {
        Run();
    } catch (...) {
        window_.SetWaitCursor(false);
        window_.SetProgressPosition(0);
        run_ = RunData();
        running_ = false;
        if (std::exchange(closeRequested_, false)) window_.Close();
        throw;
    }
    run_ = RunData();
    running_ = false;
    if (std::exchange(closeRequested_, false) ||
        (lastRun_.end == RunEnd::reSummary && options_.MIAutoExit))
        window_.Close();
}

void BatchCore::Run() {
    ValidateList();
    if (run_.AcceptedFiles.empty()) return;
    const bool converterReady = run_.KompasNeeded && StartKompas();
    if (run_.KompasNeeded && !converterReady) return;

    window_.SetWaitCursor(true);
    const int total = int(run_.AcceptedFiles.size());
    window_.SetProgressMaximum(total);
    window_.SetTaskbarMaximum(total);
    window_.SetStatusText("Конвертация...");
    for (int k = 0; k < total; ++k) {
        if (!ProcessEntry(run_.AcceptedFiles[size_t(k)])) continue;
        window_.SetProgressPosition(k + 1);
        window_.SetTaskbarPosition(k + 1);
        window_.ProcessMessages();
    }
    if (converterReady && !options_.MISaveConvParams) kompas_->RestoreParameters();

    if (options_.MIMergePDF || options_.MIDistrByFormat) {
        MergePdfFiles();
        // With splitting on, converted PDFs stay as results unless they were
        // split; the split ones go with the split sources below.
        if (!options_.MISplitPDF) CleanUp(run_.PdfFiles);
    } else if (options_.MISplitPDF) {
        window_.SetStatusText("Разделено листов: " + std::to_string(run_.SheetCount));
    } else {
        window_.SetStatusText("Сконвертировано файлов: " + std::to_string(run_.ConvertedCount));
    }
    CleanUp(run_.SplitSources);

    window_.SetWaitCursor(false);
    window_.SetProgressPosition(0);
    lastRun_.end = RunEnd::reSummary;
}

void BatchCore::ValidateList() {
    std::vector<std::string> lines = ListLines();
    for (std::string& line : lines) {
        std::error_code error;
        // Only regular files: a folder or a device named like a PDF is no file to read.
        if (!IsAcceptedFile(line) || !fs::is_regular_file(ToPath(line), error)) {
            line.insert(0, "--- ");
            ++lastRun_.markedLines;
            continue;
        }
        run_.AcceptedFiles.push_back(line);
        if (!IsPdfFile(line)) run_.KompasNeeded = true;
    }
    if (lastRun_.markedLines > 0) SetListLines(lines);
}

bool BatchCore::StartKompas() {
    window_.SetWaitCursor(true);
    window_.SetStatusText("Загрузка Компаса...");
    if (!kompas_->Connect(options_.MIInvisible)) {
        window_.SetWaitCursor(false);
        window_.SetStatusText("Ошибка загрузки Компаса");
        lastRun_.end = RunEnd::reNoKompas;
        return false;
    }
    if (!kompas_->PrepareConverter(options_.ConversionParams())) {
        window_.SetWaitCursor(false);
        window_.SetStatusText("Ошибка конвертации");
        lastRun_.end = RunEnd::reNoConverter;
        return false;
    }
    return true;
}

bool BatchCore::ProcessEntry(const std::string& entry) {
    if (IsPdfFile(entry)) {
        run_.CurrentPdf = entry;
        run_.PdfFiles.push_back(entry);
    } else {
        std::string target = ReplaceExtension(entry, ".pdf");
        if (options_.MIExeSave) target = InFolder(programFolder_, target);
        target = GetSaveFileName(target);
        run_.CurrentPdf = target;
        if (!kompas_->ConvertFile(ToPath(entry), ToPath(target))) {
            window_.SetStatusText("Ошибка конвертации");
            ++lastRun_.failedConversions;
            return false;
        }
        run_.PdfFiles.push_back(target);
        run_.Produced.insert(target);
        ++run_.ConvertedCount;
    }
    if (options_.MISplitPDF) SplitSheets(run_.CurrentPdf);
    return true;
}

void BatchCore::MergePdfFiles() {
    const std::string mergedName = MergedFileName(run_.CurrentPdf);
    vqPDFDocument1->CloseDocument();
    vqPDFDocument1->JoinFiles(run_.PdfFiles);
    if (options_.MIDistrByFormat) SortPDFbyFormat(mergedName);
    window_.SetStatusText("Объединено файлов: " + std::to_string(run_.PdfFiles.size()) +
                          "; Листов: " + std::to_string(vqPDFDocument1->PageCount()));
    if (options_.MIMergePDF) vqPDFDocument1->WriteToFile(GetSaveFileName(mergedName), false, false);
    vqPDFDocument1->CloseDocument();
}

void BatchCore::SplitSheets(const std::string& pdf) {
    vqPDFDocument2->OpenFile(pdf, "");
    const std::vector<std::string> sheets = SheetFileNames(pdf, vqPDFDocument2->PageCount());
    for (size_t j = 0; j < sheets.size(); ++j) {
        vqPDFDocument2->WritePagesToFile(sheets[j], std::to_string(j + 1));
        ++run_.SheetCount;
    }
    // A single sheet is not split; its file is let go all the same, so that
    // no file stays held after the run.
    vqPDFDocument2->CloseDocument();
    if (!sheets.empty()) run_.SplitSources.push_back(pdf);
}

void BatchCore::SortPDFbyFormat(const std::string& mergedName) {
    const int count = vqPDFDocument1->PageCount();
    if (count == 0) return;
    std::vector<PageSize> sizes;
    for (int p = 1; p <= count; ++p) {
        const auto [width, height] = vqPDFDocument1->PageSizeIn(p, muMM);
        sizes.push_back({width, height});
    }
    const std::vector<PageSortKey> sorted = SortByFormat(sizes);
    // Copies go to the end in sorted order; the former pages then go.
    for (const PageSortKey& key : sorted)
        vqPDFDocument1->AppendPagesOf(*vqPDFDocument1, ZeroPadded(key.page, 4));
    vqPDFDocument1->RemovePages("1-" + std::to_string(count));
    vqPDFDocument1->Reserialize();

    for (const FormatGroup& group : GroupByFormat(sorted)) {
        vqPDFDocument2->CloseDocument();
        vqPDFDocument2->AppendPagesOf(*vqPDFDocument1, PageRangeText(group.pages));
        vqPDFDocument2->WriteToFile(GetSaveFileName(FormatFileName(mergedName, group.name)), false,
                                   false);
        vqPDFDocument2->CloseDocument();
    }
}

void BatchCore::CleanUp(const std::vector<std::string>& files) const {
    const std::string listText = JoinLines(ListLines());
    for (const std::string& file : files) {
        // A file the user listed is never deleted, even when the list was
        // edited during the run.
        if (run_.Produced.count(file) == 0 || listText.find(file) != std::string::npos) continue;
        std::error_code ignored;
        fs::remove(ToPath(file), ignored);
    }
}
