/*
 * Sorts the test corpus by what its listing says of each file: features, notes, page count, peer
 * check and password. Small predicates build on one another, most of the narrower ones on Plain
 * and ListedPages, and the two functions at the end run a predicate over CorpusFiles().
 */
#include "CorpusFilters.h"

#include <algorithm>
#include <cstdlib>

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

bool Plain(const CorpusFile& file) {
    return !Encrypted(file) && !Damaged(file) && file.peerCheck == "ok";
}

int ListedPages(const CorpusFile& file) {
    // At most six digits pass, so std::stoi cannot overflow; "12" gives 12, while "", "?" and
    // "1234567" give 0, which the lower bounds in the filters below then reject.
    const bool digits = !file.pages.empty() && file.pages.size() <= 6 &&
                        file.pages.find_first_not_of("0123456789") == std::string::npos;
    return digits ? std::stoi(file.pages) : 0;
}

int ReachablePages(const CorpusFile& file) {
    const std::string key = "pages reachable through /Kids: ";
    const size_t at = file.notes.find(key);
    // -1 means the note is absent, which differs from a noted count of 0.
    if (at == std::string::npos) return -1;
    return std::atoi(file.notes.c_str() + at + key.size());
}

bool FewSheets(const CorpusFile& file) {
    return Plain(file) && ListedPages(file) >= 2 && ListedPages(file) <= 6;
}

bool Drawing(const CorpusFile& file) {
    return Plain(file) && file.notes.find("title block") != std::string::npos &&
           ListedPages(file) >= 1 && ListedPages(file) <= 9;
}

bool DerivedFrom(const CorpusFile& file, const CorpusFile& original) {
    // The space after the name ends the match, so a file derived from "a.pdf.bak" is not taken as
    // derived from "a.pdf".
    return file.source.rfind("derived from " + original.file + " ", 0) == 0;
}

bool FewPages(const CorpusFile& file) {
    return Plain(file) && ListedPages(file) >= 2 && ListedPages(file) <= 12;
}

bool Protected(const CorpusFile& file) {
    // Plain cannot be used here, as it rejects every encrypted file.
    return file.peerCheck == "ok" && !file.userPassword.empty() && file.userPassword != "?" &&
           (file.Has("enc-rc4-128") || file.Has("enc-rc4-40")) && ListedPages(file) > 0;
}

bool Outlined(const CorpusFile& file) {
    return Plain(file) && file.Has("outlines") && ListedPages(file) >= 1 && ListedPages(file) <= 40;
}

std::vector<CorpusFile> CorpusFilesWhere(const CorpusFilter& filter, size_t most) {
    std::vector<CorpusFile> files = CorpusFiles();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const CorpusFile& file) { return !filter(file); }),
                files.end());
    // Cut only after filtering, so most counts matches; those kept are the first in corpus order.
    if (files.size() > most) files.resize(most);
    return files;
}

std::optional<CorpusFile> FirstCorpusFileWhere(const CorpusFilter& filter) {
    for (const CorpusFile& file : CorpusFiles())
        if (filter(file)) return file;
    return std::nullopt;
}
