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
// TvqPDStream::SetDecodeLimit changes it.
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

// Page tree nodes nested deeper than this make the page walk fail: real trees
// are a few levels deep, and each level holds what its pages inherit.
inline constexpr size_t kMaxPageTreeDepth = 65536;

} // namespace vqLimits
