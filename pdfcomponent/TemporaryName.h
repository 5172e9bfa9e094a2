// Files are written under a name of their own first and take the target's
// name only once they are complete, so a failed write never leaves a
// half-written file under the target's name.
#pragma once

#include <filesystem>

// A free name in the target's folder for the file that is to replace target.
// Hidden, unique within the folder for this process, and short whatever the
// target is called, so that any name the file system takes can be written.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);
