#include "BatchCore.h"

#include <set>

#include "FileNames.h"
#include "FolderSearch.h"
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
      kompas_(automation, [&window](const std::string& text) { window.SetStatusText(text); }),
      programFolder_(std::move(programFolder)) {}

std::vector<std::string> BatchCore::ListLines() const {
    return SplitLines(window_.ListText());
}

void BatchCore::SetListLines(const std::vector<std::string>& lines) {
    window_.SetListText(JoinLines(lines));
    Memo1Change();
}

bool BatchCore::FormActivate(const std::vector<std::string>& arguments) {
    std::vector<std::string> dropped;
    for (const std::string& argument : arguments) {
        options_.ApplySwitch(argument);
        if (IsAcceptedFile(argument)) dropped.push_back(argument);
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

void BatchCore::FormClose() {
    kompas_.Shutdown(options_.MIInvisible);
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
