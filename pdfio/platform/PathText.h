// File names travel through the library as UTF-8 text on every system. A
// narrow string given to a path directly would be read in the Windows code
// page, which cannot hold every name, so names go through these two.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path PathOfText(const std::string& utf8);
std::string TextOfPath(const std::filesystem::path& path);
