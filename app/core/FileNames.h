// Names of the files the batch run reads and writes. Paths are UTF-8 texts;
// an extension is the part of the file name from its last "." on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// path as the file system compares names, for telling whether two paths
// name one file: letter case folded on Windows, whose file systems ignore
// it; unchanged elsewhere.
std::string PathKey(const std::string& path);
// path made absolute against the current folder, for another process that
// has a current folder of its own.
std::filesystem::path AbsolutePath(const std::string& path);

// path without the steps that lead nowhere: "." and doubled or trailing
// separators ("/tmp/x/./a.pdf" and "/tmp/x//a.pdf" give "/tmp/x/a.pdf",
// "./a.pdf" gives "a.pdf"). A relative path stays relative, and ".." steps
// stay, since through a link they lead elsewhere than lexically. "" and "."
// stay as they are.
std::string NormalPath(const std::string& path);

// The folder path lies in, made absolute against the current folder.
std::string FolderOf(const std::string& path);
// The file name without its folder.
std::string FileNamePart(const std::string& path);
// The extension including its dot; empty when the file name has no dot.
std::string FileExtension(const std::string& path);
// path with its extension replaced by extension, or with extension added
// when it has none.
std::string ReplaceExtension(const std::string& path, const std::string& extension);
// The file name of path placed in folder.
std::string InFolder(const std::filesystem::path& folder, const std::string& path);

// Whether the batch run takes the file: ".pdf" or one of the KOMPAS kinds
// ".cdw", ".spw", ".frw", ".kdw", in any letter case.
bool IsAcceptedFile(const std::string& path);
// Whether anything has the name: a file, a folder, a link (also one that
// leads nowhere).
bool NameTaken(const std::string& name);
// Why a list line names no file the batch run takes and can read, in plain
// words ("file not found", "a FIFO, not a regular file"); empty when it names
// one.
std::string WhyNoFile(const std::string& line);
// Whether the file is a PDF by its extension ".pdf", in any letter case.
bool IsPdfFile(const std::string& path);

// The merged document of a run whose last PDF is pdf: its folder + the name of
// that folder + "_merged.pdf". A relative folder ("", ".", "..") is named by
// where it leads from the current directory.
std::string MergedFileName(const std::string& pdf);
// The file of one paper format: mergedName with its extension replaced by
// "_" + format + ".pdf".
std::string FormatFileName(const std::string& mergedName, const std::string& format);

// The n-th name an output that is not to replace a file tries: name itself
// for 0, else name with its extension replaced by "_" + n + ".pdf".
std::string NumberedFileName(const std::string& name, int n);

// How many digits sheet numbers are written with for a PDF of pageCount pages:
// 1 up to 9 pages, 2 up to 99, 3 up to 999, 4 from 1000 on.
int SheetDigits(int pageCount);
// The file of one sheet: pdf with its extension replaced by "_p" + sheet with
// leading zeros up to digits + ".pdf".
std::string SheetFileName(const std::string& pdf, int sheet, int digits);

// The files of a folder that are no outputs this program wrote from others of
// them: sheet files name_pN.pdf of a listed name.*, and merged or format files
// <folder>_merged*.pdf beside a listed file that is none of those.
std::vector<std::string> WithoutOwnOutputs(const std::vector<std::string>& files);
