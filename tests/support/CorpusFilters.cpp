#include "CorpusFilters.h"

#include <algorithm>

bool Encrypted(const CorpusFile& file) {
    return std::any_of(file.features.begin(), file.features.end(),
                       [](const std::string& feature) { return feature.rfind("enc-", 0) == 0; });
}

bool Damaged(const CorpusFile& file) {
    return file.Has("damaged") || file.notes.find("file is damaged") != std::string::npos;
}

bool Supported(const CorpusFile& file) {
    return file.Has("enc-rc4-40") || file.Has("enc-rc4-128") || file.Has("enc-aes-128") ||
           file.Has("enc-aes-256");
}

bool FewSheets(const CorpusFile& file) {
    if (Encrypted(file) || Damaged(file) || file.peerCheck != "ok") return false;
    if (file.pages.empty() || file.pages.size() > 2 ||
        file.pages.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int pages = std::stoi(file.pages);
    return pages >= 2 && pages <= 6;
}

bool Outlined(const CorpusFile& file) {
    if (Encrypted(file) || Damaged(file) || file.peerCheck != "ok" || !file.Has("outlines"))
        return false;
    return !file.pages.empty() && file.pages.size() <= 2 &&
           file.pages.find_first_not_of("0123456789") == std::string::npos &&
           std::stoi(file.pages) <= 40;
}

std::vector<CorpusFile> CorpusFilesWhere(const CorpusFilter& filter) {
    std::vector<CorpusFile> files = CorpusFiles();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const CorpusFile& file) { return !filter(file); }),
                files.end());
    return files;
}

std::optional<CorpusFile> FirstCorpusFileWhere(const CorpusFilter& filter) {
    for (const CorpusFile& file : CorpusFiles())
        if (filter(file)) return file;
    return std::nullopt;
}
