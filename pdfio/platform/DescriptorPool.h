// Descriptors of the files read in place (those too large to be read whole
// when opened). A join keeps every source open until it writes, so streams do
// not hold descriptors of their own, which would run out with a few thousand
// sources: the pool keeps a few, as many as the process's descriptor limit
// leaves room for, closes the one used least recently when it needs another,
// and opens a file again on its next read. Reads run under the pool's lock,
// so no descriptor is closed under a read.
//
// The pool keeps the last few blocks it read. A document reads each object
// through a window of its own, and the objects a page needs lie close to
// those of the page before (page dictionaries near each other, contents near
// each other) or are the same (shared fonts): most of them are then found in
// a block, without a system call.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "FileIdentity.h"
#include "OsFile.h"

// The refusal to read a file that is no longer the one opened.
EPlatformStream ChangedWhileOpen(const std::filesystem::path& path);

class TvqDescriptorPool {
public:
    static TvqDescriptorPool& Instance();
    // Takes over fd, open on the owner's file.
    void Adopt(const void* owner, int fd);
    void Forget(const void* owner);
    // Reads up to count bytes at offset of the owner's file, which was
    // identity when it was opened; returns how many were read. Raises
    // EPlatformStream when the file cannot be opened again, or when it is no
    // longer the file that was opened: replaced by another, or written since.
    int64_t Read(const void* owner, const std::filesystem::path& path, const FileIdentity& identity,
                 void* buffer, int64_t count, int64_t offset);
    // Runs open, closing descriptors of the pool while the process has no
    // descriptor left for it; open's result, with errno set when it is -1.
    template <typename Open> int OpenWithRoom(Open open) {
        std::lock_guard lock(mutex_);
        return OpenLocked(open);
    }

private:
    struct Entry {
        const void* owner;
        int fd;
    };
    // Bytes of the owner's file from `at` on, as read; no owner when none.
    struct Block {
        const void* owner = nullptr;
        std::unique_ptr<uint8_t[]> bytes;
        int64_t capacity = 0;
        int64_t at = 0;
        int64_t size = 0;
        uint64_t used = 0; // when it was last used, by the pool's reads
    };
    // Reads of up to kLargestBlock bytes are served from a block of at least
    // kBlock; longer ones go to the file directly. The pool keeps kBlocks
    // blocks for all files together, the least recently used read anew.
    static constexpr int64_t kBlock = 16 * 1024;
    static constexpr int64_t kLargestBlock = 64 * 1024;
    static constexpr size_t kBlocks = 16;
    // Descriptors kept for the rest of the process: the standard streams,
    // the outputs being written, the libraries' own.
    static constexpr int64_t kReserved = 16;
    static constexpr int64_t kMaxOpen = 64;

    // Half of what the descriptor limit leaves beyond the reserve: the limit
    // may be as low as a few dozen (ulimit -n), and the rest of the process
    // must still be able to open its outputs.
    static size_t Capacity();

    template <typename Open> int OpenLocked(Open open) {
        for (;;) {
            const int fd = open();
            const int error = errno;
            if (fd >= 0 || !vqOsFile::OutOfDescriptors(error) || entries_.empty()) {
                errno = error;
                return fd;
            }
            CloseLeastRecent();
        }
    }
    int Use(const void* owner, const std::filesystem::path& path, const FileIdentity& identity);
    // Reads at offset of the owner's file and checks that it is still the
    // file opened.
    int64_t ReadChecked(const void* owner, const std::filesystem::path& path,
                        const FileIdentity& identity, void* buffer, int64_t count, int64_t offset);
    void Insert(const void* owner, int fd);
    void CloseLeastRecent();

    std::mutex mutex_;
    std::list<Entry> entries_; // the most recently used first
    std::unordered_map<const void*, std::list<Entry>::iterator> index_;
    std::array<Block, kBlocks> blocks_;
    uint64_t reads_ = 0;
};
