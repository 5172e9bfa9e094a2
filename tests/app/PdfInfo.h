// What pdfinfo, a peer tool, reads of a PDF file: the oracle for the pages
// the batch run writes. Shared by the core and the console front tests.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

// The page sizes of a PDF file in points, page 1 first, as its boxes give
// them (rotation not applied); empty when pdfinfo cannot read the file.
inline std::vector<std::pair<double, double>> PdfPageSizes(const std::string& path) {
    int exitCode = 0;
    const std::string report =
        RunCommand("pdfinfo -f 1 -l 100000 " + ShellQuote(path) + " 2>/dev/null", &exitCode);
    std::vector<std::pair<double, double>> sizes;
    if (exitCode != 0) return sizes;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        double width = 0, height = 0;
        if (std::sscanf(line.c_str(), "Page %*d size: %lf x %lf", &width, &height) == 2)
            sizes.emplace_back(width, height);
    }
    return sizes;
}
