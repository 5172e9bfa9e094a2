#include "CorpusExt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

fs::path CorpusExtDir() {
    return fs::path(VELLUMO_CORPUS_EXT_DIR);
}

namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

// A count or an exit code; -1 for "-" or anything that is not a number.
int Number(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(text);
}

} // namespace

std::vector<CorpusExtFile> QpdfSuiteFiles() {
    const fs::path folder = CorpusExtDir() / "qpdf-suite";
    std::ifstream in(folder / "MANIFEST.tsv");
    if (!in) {
        ADD_FAILURE() << "extra corpus manifest missing: " << (folder / "MANIFEST.tsv")
                      << " (set VELLUMO_CORPUS_EXT_DIR)";
        return {};
    }
    std::string line;
    std::getline(in, line);
    const auto header = Fields(line);
    auto column = [&](const std::string& name) {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return i;
        ADD_FAILURE() << "qpdf-suite manifest has no column " << name;
        return header.size();
    };
    const size_t cFile = column("file"), cBytes = column("bytes"), cPages = column("qpdf_pages"),
                 cExit = column("qpdf_exit"), cMutool = column("mutool_pages"),
                 cCheck = column("qpdf_check_exit"), cSha = column("sha256");
    std::vector<CorpusExtFile> files;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        auto f = Fields(line);
        f.resize(header.size() + 1);
        CorpusExtFile file;
        file.file = f[cFile];
        file.path = folder / file.file;
        file.bytes = std::atoll(f[cBytes].c_str());
        file.qpdfPages = Number(f[cPages]);
        file.qpdfExit = Number(f[cExit]);
        file.mutoolPages = Number(f[cMutool]);
        file.qpdfCheckExit = Number(f[cCheck]);
        file.sha256 = f[cSha];
        if (!fs::exists(file.path)) ADD_FAILURE() << "qpdf-suite file missing: " << file.path;
        files.push_back(std::move(file));
    }
    if (files.empty()) ADD_FAILURE() << "qpdf-suite manifest lists no file";
    return files;
}
