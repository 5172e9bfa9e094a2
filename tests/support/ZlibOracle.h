// zlib as the oracle of the Flate tests and benchmarks, independent of the
// library's own codec.
#pragma once

#include <zlib.h>

#include <string>
#include <string_view>

// zlib's deflate (zlib format) with a level and strategy.
std::string ZlibCompress(std::string_view data, int level = 6, int strategy = Z_DEFAULT_STRATEGY);
// zlib's inflate; false when zlib does not reach the end of the deflate data.
bool ZlibInflate(std::string_view data, std::string& out);
// What zlib's inflate gives of data, up to where it stopped.
std::string ZlibInflated(std::string_view data);
