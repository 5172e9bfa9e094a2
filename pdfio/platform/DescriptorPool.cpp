/*
 * Serves positioned reads of many files from a few shared blocks and descriptors. Read looks for a
 * block holding the whole range; failing that, ReadChecked gets a descriptor from Use, which
 * reopens the file if need be, and compares the file's identity after reading. Public calls take
 * mutex_ once, and the private methods rely on it being held.
 */
#include "DescriptorPool.h"

#include "PathText.h"

#include <algorithm>
#include <cstring>

using namespace vqOsFile;

EPlatformStream ChangedWhileOpen(const std::filesystem::path& path) {
    return EPlatformStream("Cannot read " + TextOfPath(path) +
                           ": the file changed while it was open");
}

TvqDescriptorPool& TvqDescriptorPool::Instance() {
    static TvqDescriptorPool pool;
    return pool;
}

void TvqDescriptorPool::Adopt(const void* owner, int fd) {
    std::lock_guard lock(mutex_);
    Insert(owner, fd);
}

void TvqDescriptorPool::Forget(const void* owner) {
    std::lock_guard lock(mutex_);
    // Another stream may come to live at the owner's address.
    for (Block& block : blocks_)
        if (block.owner == owner) block.owner = nullptr;
    const auto it = index_.find(owner);
    if (it == index_.end()) return;
    CloseFile(it->second->fd);
    entries_.erase(it->second);
    index_.erase(it);
}

int64_t TvqDescriptorPool::Read(const void* owner, const std::filesystem::path& path,
                                const FileIdentity& identity, void* buffer, int64_t count,
                                int64_t offset) {
    std::lock_guard lock(mutex_);
    if (count > kLargestBlock) return ReadChecked(owner, path, identity, buffer, count, offset);
    auto holds = [&](const Block& block) {
        return block.owner == owner && block.at <= offset &&
               offset + count <= block.at + block.size;
    };
    // Blocks never filled have used 0, so they are taken before any filled one.
    Block* block = &blocks_.front();
    for (Block& candidate : blocks_) {
        if (holds(candidate)) {
            block = &candidate;
            break;
        }
        if (candidate.used < block->used) block = &candidate;
    }
    if (!holds(*block)) {
        // A read of 100 bytes at 5000 loads up to 16384 bytes, so one of 200 at 6000 then needs no
        // system call.
        const int64_t size = std::max(count, kBlock);
        if (block->capacity < size) {
            block->bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
            block->capacity = size;
        }
        // ReadChecked may throw with the bytes already overwritten; without an owner the block
        // cannot match a later read.
        block->owner = nullptr;
        block->size = ReadChecked(owner, path, identity, block->bytes.get(), size, offset);
        block->owner = owner;
        block->at = offset;
    }
    block->used = ++reads_;
    // The block is short at the end of the file: 500 bytes asked at 9800 of 10000 give 200.
    const int64_t n = std::clamp<int64_t>(block->at + block->size - offset, 0, count);
    std::memcpy(buffer, block->bytes.get() + (offset - block->at), static_cast<size_t>(n));
    return n;
}

int64_t TvqDescriptorPool::ReadChecked(const void* owner, const std::filesystem::path& path,
                                       const FileIdentity& identity, void* buffer, int64_t count,
                                       int64_t offset) {
    const int fd = Use(owner, path, identity);
    const int64_t n = ReadFully(fd, buffer, count, offset);
    // A file written while it is read gives a mix of two versions: what
    // was read is only used if the file is still as it was opened.
    FileIdentity now;
    if (!IdentityOf(fd, now) || now != identity) throw ChangedWhileOpen(path);
    return n;
}

size_t TvqDescriptorPool::Capacity() {
    // A limit of 40 gives 12, 256 gives 64, 16 gives 1. Zero would make Insert close the
    // descriptor it just added.
    return static_cast<size_t>(
        std::clamp<int64_t>((DescriptorLimit() - kReserved) / 2, 1, kMaxOpen));
}

int TvqDescriptorPool::Use(const void* owner, const std::filesystem::path& path,
                           const FileIdentity& identity) {
    const auto it = index_.find(owner);
    if (it != index_.end()) {
        // Splicing moves the node without invalidating the iterator in index_.
        entries_.splice(entries_.begin(), entries_, it->second);
        return it->second->fd;
    }
    const int fd = OpenLocked([&] { return OpenFile(path, false); });
    if (fd < 0) {
        // Saved first, since building the message may change errno.
        const int error = errno;
        throw EPlatformStream("Cannot open " + TextOfPath(path) + ": " + std::strerror(error),
                              error);
    }
    // The name may lead to another file by now, or the file may have
    // been written: the same size is not enough to read it as the same.
    FileIdentity now;
    if (!IdentityOf(fd, now) || now != identity) {
        // Not yet in the pool, so nothing else would close it.
        CloseFile(fd);
        throw ChangedWhileOpen(path);
    }
    Insert(owner, fd);
    return fd;
}

void TvqDescriptorPool::Insert(const void* owner, int fd) {
    entries_.push_front({owner, fd});
    index_[owner] = entries_.begin();
    const size_t capacity = Capacity();
    while (entries_.size() > capacity)
        CloseLeastRecent();
}

void TvqDescriptorPool::CloseLeastRecent() {
    CloseFile(entries_.back().fd);
    // The index entry goes first, as its key is read from the list node.
    index_.erase(entries_.back().owner);
    entries_.pop_back();
}
