#include "FileNames.h"

#include <array>
#include <set>
#include <string_view>

#include "PlatformStream.h"
#include "TextHelpers.h"

namespace fs = std::filesystem;

namespace {
#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/:";
constexpr std::string_view kStepSeparators = "\\/";
#else
constexpr std::string_view kSeparators = "/";
constexpr std::string_view kStepSeparators = "/";
#endif

// Where the file name of path starts.
size_t NameStart(const std::string& path) {
    const size_t separator = path.find_last_of(kSeparators);
    return separator == std::string::npos ? 0 : separator + 1;
}

// Where the extension of path starts; the end of path when it has none.
size_t ExtensionStart(const std::string& path) {
    const size_t dot = path.rfind('.');
    // In "a.b/plan" the last dot is at 1 but the name starts at 4, so the result is 8, the end of
    // the text. A name such as ".pdf" is all extension.
    return dot == std::string::npos || dot < NameStart(path) ? path.size() : dot;
}
} // namespace

std::string PathKey(const std::string& path) {
#ifdef _WIN32
    return FoldCase(path);
#else
    return path;
#endif
}

std::string NormalPath(const std::string& path) {
    // The root (the "/", a drive, a server) is kept as written, and so are the
    // separators between the steps kept.
    const size_t root = TextOfPath(PathOfText(path).root_path()).size();
    std::string normal = path.substr(0, root);
    bool stepped = false;
    char separator = 0; // the one after the last step kept
    for (size_t at = root; at <= path.size();) {
        size_t end = path.find_first_of(kStepSeparators, at);
        if (end == std::string::npos) end = path.size();
        const std::string_view step(path.data() + at, end - at);
        if (!step.empty() && step != ".") {
            if (stepped) normal += separator;
            normal += step;
            stepped = true;
            separator = end < path.size() ? path[end] : kStepSeparators[0];
        }
        at = end + 1;
    }
    if (!stepped && root == 0) return path.empty() ? path : ".";
    return normal;
}

std::filesystem::path AbsolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(PathOfText(path), error);
    return error ? PathOfText(path) : absolute;
}

std::string FolderOf(const std::string& path) {
    return TextOfPath(AbsolutePath(path).parent_path());
}

std::string FileNamePart(const std::string& path) {
    return path.substr(NameStart(path));
}

std::string FileExtension(const std::string& path) {
    return path.substr(ExtensionStart(path));
}

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
    return path.substr(0, ExtensionStart(path)) + extension;
}

std::string InFolder(const std::filesystem::path& folder, const std::string& path) {
    // The folder of path is cut off first: joining an absolute path with "/" would drop folder
    // altogether.
    return TextOfPath(folder / PathOfText(FileNamePart(path)));
}

bool IsAcceptedFile(const std::string& path) {
    static const std::array<std::string, 5> kAccepted = {".pdf", ".cdw", ".spw", ".frw", ".kdw"};
    const std::string extension = FoldCase(FileExtension(path));
    for (const std::string& accepted : kAccepted)
        if (extension == accepted) return true;
    return false;
}

bool NameTaken(const std::string& name) {
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link counts as taken. So does a name
    // that cannot be examined, since its type is then something other than not_found.
    return fs::symlink_status(PathOfText(name), error).type() != fs::file_type::not_found;
}

std::string WhyNoFile(const std::string& line) {
    // The extension is tested before the disk is asked, so the folder answer below is reached only
    // for a folder named like "set.pdf".
    if (!IsAcceptedFile(line)) return "neither a PDF nor a KOMPAS document";
    std::error_code error;
    // status follows links: a link to a regular file is accepted, and a dangling one is "file not
    // found".
    switch (fs::status(PathOfText(line), error).type()) {
    case fs::file_type::regular:
        return {};
    case fs::file_type::not_found:
        return "file not found";
    case fs::file_type::directory:
        return "a folder, not a file";
    case fs::file_type::fifo:
        return "a FIFO, not a regular file";
    case fs::file_type::character:
    case fs::file_type::block:
        return "a device, not a regular file";
    case fs::file_type::socket:
        return "a socket, not a regular file";
    default:
        // A loop of links, a folder that may not be searched.
        return error ? PlainCause(error) : "not a regular file";
    }
}

bool IsPdfFile(const std::string& path) {
    return FoldCase(FileExtension(path)) == ".pdf";
}

std::string MergedFileName(const std::string& pdf) {
    // folder keeps its trailing separator: "out/set/a.pdf" gives "out/set/", the folder name "set"
    // and the result "out/set/set_merged.pdf".
    const std::string folder = pdf.substr(0, NameStart(pdf));
    std::string folderName =
        folder.empty() ? std::string() : FileNamePart(folder.substr(0, folder.size() - 1));
    // A relative path may reach its folder as "", "." or "..": the merged
    // file takes the name the folder has, not a hidden name like "._merged.pdf".
    if (folderName.empty() || folderName == "." || folderName == "..") {
        std::error_code error;
        std::filesystem::path absolute =
            std::filesystem::absolute(PathOfText(folder.empty() ? "." : folder), error)
                .lexically_normal();
        // Normalizing "/home/u/." leaves "/home/u/", whose file name is empty; its parent path
        // "/home/u" has the name wanted. At a root the name stays empty, which gives
        // "/_merged.pdf".
        if (!absolute.has_filename()) absolute = absolute.parent_path();
        folderName = TextOfPath(absolute.filename());
    }
    return folder + folderName + "_merged.pdf";
}

std::string FormatFileName(const std::string& mergedName, const std::string& format) {
    return ReplaceExtension(mergedName, "_" + format + ".pdf");
}

std::string NumberedFileName(const std::string& name, int n) {
    return n == 0 ? name : ReplaceExtension(name, "_" + std::to_string(n) + ".pdf");
}

int SheetDigits(int pageCount) {
    if (pageCount < 10) return 1;
    if (pageCount < 100) return 2;
    if (pageCount < 1000) return 3;
    return 4;
}

std::string SheetFileName(const std::string& pdf, int sheet, int digits) {
    // Sheet 7 of "set.pdf" with 3 digits becomes "set_p007.pdf".
    return ReplaceExtension(pdf, "_p" + ZeroPadded(sheet, digits) + ".pdf");
}

namespace {

// Whether file is one this program writes from another of files: a sheet
// file name_pN.pdf of a listed name.*, or a merged or format file
// <folder>_merged*.pdf beside a listed file that is none of those.
bool IsOwnOutput(const std::string& file, const std::set<std::string>& stems,
                 const std::set<std::string>& foldersWithSources) {
    if (!IsPdfFile(file)) return false;
    const std::string stem = PathKey(ReplaceExtension(file, ""));
    const size_t sheet = stem.rfind("_p");
    if (sheet != std::string::npos && sheet + 2 < stem.size() &&
        stem.find_first_not_of("0123456789", sheet + 2) == std::string::npos &&
        stems.count(stem.substr(0, sheet)) > 0)
        return true;
    const std::string folder = file.substr(0, file.size() - FileNamePart(file).size());
    const std::string merged = PathKey(ReplaceExtension(MergedFileName(file), ""));
    return stem.rfind(merged, 0) == 0 && foldersWithSources.count(PathKey(folder)) > 0;
}

} // namespace

std::vector<std::string> WithoutOwnOutputs(const std::vector<std::string>& files) {
    std::set<std::string> stems;
    for (const std::string& file : files)
        stems.insert(PathKey(ReplaceExtension(file, "")));
    // Folders holding a file that a merged file could have been made from.
    std::set<std::string> folders;
    for (const std::string& file : files) {
        const std::string merged = PathKey(ReplaceExtension(MergedFileName(file), ""));
        if (PathKey(ReplaceExtension(file, "")).rfind(merged, 0) != 0)
            folders.insert(PathKey(file.substr(0, file.size() - FileNamePart(file).size())));
    }
    std::vector<std::string> kept;
    for (const std::string& file : files)
        if (!IsOwnOutput(file, stems, folders)) kept.push_back(file);
    return kept;
}
