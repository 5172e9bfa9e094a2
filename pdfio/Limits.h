// Bounds on what untrusted PDF bytes can make the library do. Each one sits far
// above anything a real document needs and low enough that a hostile file ends
// in an error (or a shortened result) instead of a crash, a hang or exhausted
// memory. Every layer takes its bounds from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqLimits {

// Object numbers above this are refused: the PDF implementation limit on
// indirect objects, so object tables (one slot per number) stay bounded.
inline constexpr int32_t kMaxObjectNumber = 8388607;

// Decoding a stream stops after this many bytes: stream byte counts are 32-bit,
// and the last window and a predictor row must still fit.
inline constexpr int64_t kMaxDecodedBytes = (int64_t{1} << 31) - (32 << 20);

// Default of the largest decoded size a stream may have when it is read
// whole (to be written again, or parsed as an object stream); a larger one
// fails with ExStreamTooLarge naming the object instead of being cut short.
// A TvqPDStream::LimitScope changes it while it lives.
inline constexpr int64_t kDefaultMaxStreamBytes = int64_t{1} << 30;

// Predictor rows longer than this are hostile parameters, not images: the
// predictor is dropped like one with invalid parameters.
inline constexpr int64_t kMaxPredictorRowBytes = 16 << 20;

// Filter arrays are cut after this many filters: stacked decoders are read and
// freed recursively.
inline constexpr int kMaxFilters = 16;

// Values nested deeper than this are left out of the array or dictionary that
// holds them (with a warning): the parser descends recursively.
inline constexpr int kMaxParseDepth = 512;

// Names and keywords are kept whole up to this many bytes; a longer run is
// read to its end and gives an error token.
inline constexpr size_t kMaxWordLength = 64 * 1024;

// Object loads that may nest (a stream whose /Length needs another object,
// which needs another...): deeper ones resolve to nil.
inline constexpr size_t kMaxNestedLoads = 32;

// Nesting of a page copy (containers inside containers, through references);
// a value deeper than this is left out of the copy.
inline constexpr int kMaxCopyDepth = 256;

// Objects, direct ones included, that one page copy may make: a file whose
// objects fan out exponentially ends with an error.
inline constexpr int64_t kMaxCopiedObjects = 2'000'000;

// Optional-content groups of one source that copies carry into a document,
// and the nesting of the list that orders them for a viewer: a layer panel
// holds tens; more is read as none, deeper levels are left out.
inline constexpr size_t kMaxLayers = 65536;
inline constexpr int kMaxLayerOrderDepth = 64;

// Page numbers one page-range text may name. A page is an indirect object, so a
// longer list names pages no document has; the /Count of a damaged file cannot
// make a range of it exhaust memory.
inline constexpr size_t kMaxPageNumbers = kMaxObjectNumber;

// Page tree nodes nested deeper than this make the page walk fail. The walk
// keeps no call stack, so depth costs only memory: real trees are a few levels
// deep, and a chain of 100,000 nodes is still read as other readers read it;
// each level keeps its node loaded and what it passes on (about a kilobyte
// in all) for the tree's life, so a hostile chain ends near 150 megabytes.
inline constexpr size_t kMaxPageTreeDepth = size_t{1} << 17;

// Pages one page tree may list. A page named twice in /Kids is two pages, so
// the list is not bounded by the object numbers; past this it is hostile
// (each listed page costs some tens of bytes until the tree goes).
inline constexpr size_t kMaxListedPages = kMaxObjectNumber;

// Pages a page tree may name again beyond their first listing; further
// repeats are passed over (with a warning). Each repeat becomes a page of its
// own when it is used or written, so a /Kids array naming one page a million
// times must not make a million pages.
inline constexpr size_t kMaxRepeatedPages = size_t{1} << 16;

} // namespace vqLimits
