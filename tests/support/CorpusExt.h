// The extra test files of other projects (../shared/corpus-ext): qpdf-suite/,
// hundreds of small files made odd or damaged on purpose, read through its
// MANIFEST.tsv like the corpus.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One line of qpdf-suite/MANIFEST.tsv. What qpdf and mutool made of the file:
// a page count of -1 where the manifest gives none ("-"), an exit code of 0
// (clean), 3 (warnings), 2 (errors) or whatever else the peer ended with.
struct CorpusExtFile {
    std::string file;
    std::filesystem::path path;
    long long bytes = 0;
    int qpdfPages = -1;
    int qpdfExit = -1; // of qpdf --show-npages
    int mutoolPages = -1;
    int qpdfCheckExit = -1;
    std::string sha256;
};

std::filesystem::path CorpusExtDir();
// Every file of qpdf-suite's manifest, in its order; fails the calling test
// when the folder or its manifest is missing.
std::vector<CorpusExtFile> QpdfSuiteFiles();
