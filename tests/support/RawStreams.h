// The Flate streams of a PDF file found by a plain byte scan, without our
// parser: the dictionary between "obj" and "stream" names /FlateDecode and no
// other filter, and the data runs up to "endstream".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct RawStream {
    size_t offset; // of the "stream" keyword
    std::string data;
};

std::vector<RawStream> FlateStreams(const std::string& file);
