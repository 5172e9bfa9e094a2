// Which corpus files a test takes, judged by what the manifest says of them,
// and the walk over the files a filter takes.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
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

// A plain readable file: not encrypted, not damaged, passed by qpdf.
bool Plain(const CorpusFile& file);
// The manifest's page count; 0 when it gives none or one beyond any real file.
int ListedPages(const CorpusFile& file);
// The pages a damaged page tree really holds, as the manifest's notes give
// them ("pages reachable through /Kids: N"); -1 when they do not say.
int ReachablePages(const CorpusFile& file);
// A plain readable file with an outline, of at most 40 pages.
bool Outlined(const CorpusFile& file);

// A few sheets: a plain file of 2 to 6 pages, for runs that split, join and
// sort.
bool FewSheets(const CorpusFile& file);
// Drawing sheets as a KOMPAS export makes them (a frame and a title block):
// a plain file of at most nine sheets.
bool Drawing(const CorpusFile& file);
// A variant the corpus made of the original (rewritten, encrypted, ...).
bool DerivedFrom(const CorpusFile& file, const CorpusFile& original);
// A plain file of 2 to 12 pages.
bool FewPages(const CorpusFile& file);
// Protected by RC4 (40 or 128 bits) with a published user password, passed
// by qpdf, with a page count.
bool Protected(const CorpusFile& file);

// The corpus files the filter takes, in manifest order, the first most of
// them; fails the calling test when the corpus is missing.
std::vector<CorpusFile> CorpusFilesWhere(const CorpusFilter& filter,
                                         size_t most = std::numeric_limits<size_t>::max());
// The first corpus file the filter takes, in manifest order; none when the
// filter takes no file.
std::optional<CorpusFile> FirstCorpusFileWhere(const CorpusFilter& filter);
