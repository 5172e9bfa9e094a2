// Files are written under a hidden name of their own beside their target and
// take their final name only once complete, so a failed write never leaves a
// half-written file under a name anybody reads. The hidden files of this
// process are removed when it is interrupted, terminated or hung up, and
// those of a process that is gone by the next process that writes into the
// folder.
#pragma once

#include <filesystem>
#include <memory>

#include "PlatformStream.h"

class TemporaryFile {
public:
    // Creates a new, empty hidden file ".vq<process>-<n>.tmp" in the folder of
    // target: exclusively, so never over a file or through a link of that
    // name. Raises EPlatformStream, with the system's error, when it cannot.
    explicit TemporaryFile(const std::filesystem::path& target);
    // Removes the file unless it was given its name.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The file, open for writing until Close.
    const std::shared_ptr<PlatformFileStream>& Stream() const { return stream_; }
    // Lets go of the stream, so that the file is complete on disk once every
    // other holder of the stream has let go too.
    void Close() { stream_.reset(); }

    // Gives the closed file the name, replacing whatever has it: a link of that
    // name is replaced itself, never the file it leads to. Raises
    // EPlatformStream, with the system's error, when it cannot.
    void Replace(const std::filesystem::path& name);
    // Gives the closed file the name unless anything (a file, a folder, a
    // link) has it already; false then, and the file stays for another name.
    // The name is taken atomically: of two processes placing files under one
    // name, one gets it and the other is told it is taken.
    bool PlaceNew(const std::filesystem::path& name);

private:
    // The file has its name: nothing is left to remove.
    void Placed();

    std::filesystem::path path_;
    std::shared_ptr<PlatformFileStream> stream_;
    // Where the file stands in the list the signal handlers remove; -1 when
    // the list was full.
    int slot_ = -1;
};

// From now on, an interrupt, a termination or a hang-up (on Windows, a
// console's Ctrl+C, Ctrl+Break or close) first removes the hidden files of
// this process that have not taken their name, then ends the process as it
// would have ended. A signal the process ignores stays ignored. The fronts
// call it once at start.
void RemoveTemporariesOnSignals();
