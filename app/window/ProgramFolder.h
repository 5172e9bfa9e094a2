// The folder of the running executable, where "Сохранять в папку программы"
// writes.
#pragma once

#include <filesystem>

std::filesystem::path ProgramFolder();
