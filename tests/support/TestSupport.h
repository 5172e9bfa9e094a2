// Helpers shared by the test executables: the PDF corpus manifest, files,
// temporary folders and peer tools used as oracles.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Stream.h"

// One line of the corpus manifest.
struct CorpusFile {
    std::string file;
    std::filesystem::path path;
    std::string source; // where it comes from: "derived from <file> with: ..." for a variant
    std::string pages;  // as in the manifest: a number or "-"
    std::string userPassword;
    std::string ownerPassword;
    std::set<std::string> features;
    std::string peerCheck;
    std::string notes;

    bool Has(const std::string& feature) const { return features.count(feature) != 0; }
};

// Passwords in the manifest are UTF-8 text; a file whose notes say its
// passwords are Latin-1 bytes is opened with those bytes.
std::string PasswordBytes(const CorpusFile& file, const std::string& text);

std::filesystem::path CorpusDir();

// The rows of a manifest (tab-separated, a header row first), each field
// found by its column's name; a manifest or column that is missing fails the
// test that reads it (and gives no rows, or empty fields).
class Manifest {
public:
    explicit Manifest(const std::filesystem::path& file);
    size_t Rows() const { return rows_.size(); }
    const std::string& Field(size_t row, const std::string& column) const;

private:
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
    std::string none_;
};
// Every file of the corpus manifest; fails the calling test when it is missing.
std::vector<CorpusFile> CorpusFiles();

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Runs a shell command and returns its standard output; exitCode receives
// the exit status when given.
std::string RunCommand(const std::string& command, int* exitCode = nullptr);
// The command run under timeout(1): stopped (and killed 5 s later) after the
// seconds, when it exits with 124.
std::string WithTimeout(int seconds, const std::string& command);
// Quotes a path or argument for the shell.
std::string ShellQuote(const std::string& text);

// A memory stream over the given bytes, starting at 0, unbounded.
TvqStreamRef MemoryStreamOf(const std::string& bytes);
// Every byte a stream yields through ReadByte.
std::string ReadAll(TvqStream& stream);

// A fresh folder removed with its contents at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};
