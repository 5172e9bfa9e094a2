// Which corpus files a test takes, judged by what the manifest says of them,
// and the walk over the files a filter takes.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "TestSupport.h"

using CorpusFilter = std::function<bool(const CorpusFile&)>;

// Encrypted at any level (an "enc-" feature).
bool Encrypted(const CorpusFile& file);
// Damaged, or read by qpdf only by reconstructing it, which our reader does
// not do: such a file may fail to open.
bool Damaged(const CorpusFile& file);
// Encrypted at a level this library reads and writes: RC4 40 and 128, AES-128.
bool Supported(const CorpusFile& file);

// A few sheets: a plain readable file (not encrypted, not damaged, passed
// by qpdf) of 2 to 6 pages, for runs that split, join and sort.
bool FewSheets(const CorpusFile& file);
// A plain readable file with an outline, of at most 40 pages.
bool Outlined(const CorpusFile& file);

// The corpus files the filter takes, in manifest order; fails the calling test
// when the corpus is missing.
std::vector<CorpusFile> CorpusFilesWhere(const CorpusFilter& filter);
// The first corpus file the filter takes, in manifest order; none when the
// filter takes no file.
std::optional<CorpusFile> FirstCorpusFileWhere(const CorpusFilter& filter);
