/*
 * Reads the corpus manifest into records and gives the tests file, process, stream and
 * temporary-folder helpers. CorpusFiles loads MANIFEST.tsv through Manifest, which splits each
 * line at tabs and looks fields up by column name, so columns may be reordered. A missing manifest
 * or column is recorded as a test failure and reading goes on, while a file, process or folder
 * that cannot be opened or made throws std::runtime_error. Command lines are plain text: callers
 * quote arguments with ShellQuote, may wrap the command in WithTimeout, then pass it to
 * RunCommand.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

fs::path CorpusDir() {
    return fs::path(VELLUMO_CORPUS_DIR);
}

namespace {
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    // getline yields nothing after a final tab, so the empty last field is added here: "a\tb\t"
    // gives "a", "b" and "".
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}
} // namespace

Manifest::Manifest(const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        ADD_FAILURE() << "manifest missing: " << file;
        return;
    }
    std::string line;
    std::getline(in, line);
    header_ = SplitTabs(line);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        auto fields = SplitTabs(line);
        // Every row gets exactly the header's width, short ones padded with empty fields, so an
        // index found in header_ is valid in any row.
        fields.resize(header_.size());
        rows_.push_back(std::move(fields));
    }
}

// The reference points into this Manifest and must not outlive it. The row must be below Rows(),
// as it is not checked.
const std::string& Manifest::Field(size_t row, const std::string& column) const {
    for (size_t i = 0; i < header_.size(); ++i)
        if (header_[i] == column) return rows_[row][i];
    ADD_FAILURE() << "manifest has no column " << column;
    return none_;
}

std::vector<CorpusFile> CorpusFiles() {
    const Manifest manifest(CorpusDir() / "MANIFEST.tsv");
    std::vector<CorpusFile> files;
    for (size_t row = 0; row < manifest.Rows(); ++row) {
        auto field = [&](const char* column) { return manifest.Field(row, column); };
        CorpusFile c;
        c.file = field("file");
        c.path = CorpusDir() / c.file;
        c.source = field("source");
        c.pages = field("pages");
        c.userPassword = field("user_password");
        c.ownerPassword = field("owner_password");
        std::istringstream features(field("features"));
        for (std::string t; std::getline(features, t, ',');)
            if (!t.empty()) c.features.insert(t);
        c.peerCheck = field("peer_check");
        c.notes = field("notes");
        files.push_back(std::move(c));
    }
    return files;
}

std::string PasswordBytes(const CorpusFile& file, const std::string& text) {
    if (file.notes.find("Latin-1") == std::string::npos) return text;
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        // Folds a two-byte UTF-8 sequence into one byte: C3 A9 gives 03 << 6 | 29 = E9, the
        // Latin-1 e acute. Other bytes pass through unchanged.
        if (c >= 0xC0 && c < 0xE0 && i + 1 < text.size())
            bytes.push_back(static_cast<char>((c & 0x1F) << 6 | (text[++i] & 0x3F)));
        else
            bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string RunCommand(const std::string& command, int* exitCode) {
    std::string output;
#ifdef _WIN32
    FILE* pipe = ::_popen(command.c_str(), "rb");
#else
    FILE* pipe = ::popen(command.c_str(), "r");
#endif
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::array<char, 65536> buffer;
    size_t n;
    // The pipe is drained before it is closed, since a command with much output would otherwise
    // block on a full pipe. Standard error is captured only when the command redirects it.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
#ifdef _WIN32
    const int status = ::_pclose(pipe);
    if (exitCode) *exitCode = status;
#else
    const int status = ::pclose(pipe);
    // A shell ended by a signal has no exit status and gives -1.
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return output;
}

std::string WithTimeout(int seconds, const std::string& command) {
    return "timeout -k 5 " + std::to_string(seconds) + " " + command;
}

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

TvqStreamRef MemoryStreamOf(const std::string& bytes) {
    return MakeStream<TvqMemoryStream>(std::make_shared<PlatformMemoryStream>(bytes), 0, 0, false);
}

std::string ReadAll(TvqStream& stream) {
    std::string out;
    // The result stays an int until tested, so that byte FF (255) is not mistaken for the negative
    // end mark.
    for (int b; (b = stream.ReadByte()) >= 0;)
        out.push_back(static_cast<char>(b));
    return out;
}

TempDir::TempDir() {
#ifdef _WIN32
    // A fresh name that nobody else holds: create_directory fails on an
    // existing folder.
    static unsigned counter = 0;
    for (;;) {
        path_ = fs::temp_directory_path() /
                ("vellumo-test-" + std::to_string(std::rand()) + "-" + std::to_string(counter++));
        if (fs::create_directory(path_)) return;
    }
#else
    std::string pattern = (fs::temp_directory_path() / "vellumo-test-XXXXXX").string();
    // mkdtemp creates the folder and replaces the X's in pattern itself, so path_ is taken from it
    // afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
#endif
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}
