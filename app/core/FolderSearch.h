// The folder search of the file list intake.
#pragma once

#include <string>
#include <vector>

// Appends to files the full path of every file in folder whose name matches
// mask ("*" any run of characters, "?" one character, letter case ignored;
// "*.*" matches every name), descending into sub-folders when recurse is true.
// Each folder is read in the order a file manager shows (NaturalLess), and a sub-folder's
// files come where the sub-folder stands in that order. Links to folders are
// not followed, so a link cycle cannot make the search endless. The process's
// current directory is left alone; a folder that cannot be read adds nothing.
void SearchInDir(const std::string& mask, const std::string& folder,
                 std::vector<std::string>& files, bool recurse);
