#include "FolderSearch.h"

#include <algorithm>
#include <filesystem>

#include "FileNames.h"
#include "PlatformStream.h"
#include "TextHelpers.h"

namespace fs = std::filesystem;

namespace {
// Whether name matches the wildcard mask; both are folded to one letter case.
bool Matches(const std::string& name, const std::string& mask) {
    // Greedy matching that backtracks to the last "*" only.
    size_t n = 0, m = 0, starMask = std::string::npos, starName = 0;
    // With "a.b.pdf" and "*.pdf" the star first covers nothing, then "a"; "." fits but "b" is not
    // "p", so the star grows until it covers "a.b" and the rest matches.
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may stand for nothing, can be left: "plan*"
    // matches "plan".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

struct FolderEntry {
    std::string name;
    std::string foldedName;
    bool isFolder;
    bool isLink;
};

std::vector<FolderEntry> ReadFolder(const fs::path& folder) {
    std::vector<FolderEntry> entries;
    std::error_code error;
    // An error while reading ends the loop without an exception and keeps the entries read so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        const std::string name = TextOfPath(it->path().filename());
        // is_directory follows links, so a link to a folder has both flags set, and the search can
        // leave it out.
        entries.push_back(
            {name, FoldCase(name), it->is_directory(ignored), it->is_symlink(ignored)});
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return NaturalLess(a.name, b.name);
    });
    return entries;
}
} // namespace

void SearchInDir(const std::string& mask, const std::string& folder,
                 std::vector<std::string>& files, bool recurse) {
    if (folder.empty()) return;
    std::error_code error;
    // The files' paths read plainly: "/tmp/x/." searches "/tmp/x".
    const fs::path base =
        PathOfText(NormalPath(TextOfPath(fs::absolute(PathOfText(folder), error))));
    if (error) return;
    const std::string foldedMask = FoldCase(mask);
    for (const FolderEntry& entry : ReadFolder(base)) {
        const std::string path = TextOfPath(base / PathOfText(entry.name));
        if (!entry.isFolder) {
            if (foldedMask == "*.*" || Matches(entry.foldedName, foldedMask)) files.push_back(path);
        } else if (recurse && !entry.isLink) {
            SearchInDir(mask, path, files, recurse);
        }
    }
}
