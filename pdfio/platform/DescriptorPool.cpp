#include "DescriptorPool.h"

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
    Entry& entry = Use(owner, path, identity);
    if (count >= kBlock) return ReadChecked(entry, path, identity, buffer, count, offset);
    ++reads_;
    Block* block = &entry.blocks.front();
    for (Block& candidate : entry.blocks) {
        if (candidate.at <= offset && offset + count <= candidate.at + candidate.size) {
            block = &candidate;
            break;
        }
        if (candidate.used < block->used) block = &candidate;
    }
    if (!(block->at <= offset && offset + count <= block->at + block->size)) {
        // The least recently used block is read anew.
        if (!block->bytes) block->bytes = std::make_unique_for_overwrite<uint8_t[]>(kBlock);
        block->size = 0;
        block->size = ReadChecked(entry, path, identity, block->bytes.get(), kBlock, offset);
        block->at = offset;
    }
    block->used = reads_;
    const int64_t n = std::clamp<int64_t>(block->at + block->size - offset, 0, count);
    std::memcpy(buffer, block->bytes.get() + (offset - block->at), static_cast<size_t>(n));
    return n;
}

int64_t TvqDescriptorPool::ReadChecked(const Entry& entry, const std::filesystem::path& path,
                                       const FileIdentity& identity, void* buffer, int64_t count,
                                       int64_t offset) {
    const int64_t n = ReadFully(entry.fd, buffer, count, offset);
    // A file written while it is read gives a mix of two versions: what
    // was read is only used if the file is still as it was opened.
    FileIdentity now;
    if (!IdentityOf(entry.fd, now) || now != identity) throw ChangedWhileOpen(path);
    return n;
}

size_t TvqDescriptorPool::Capacity() {
    return static_cast<size_t>(
        std::clamp<int64_t>((DescriptorLimit() - kReserved) / 2, 1, kMaxOpen));
}

TvqDescriptorPool::Entry& TvqDescriptorPool::Use(const void* owner,
                                                 const std::filesystem::path& path,
                                                 const FileIdentity& identity) {
    const auto it = index_.find(owner);
    if (it != index_.end()) {
        entries_.splice(entries_.begin(), entries_, it->second);
        return *it->second;
    }
    const int fd = OpenLocked([&] { return OpenFile(path, false); });
    if (fd < 0) {
        const int error = errno;
        throw EPlatformStream("Cannot open " + TextOfPath(path) + ": " + std::strerror(error),
                              error);
    }
    // The name may lead to another file by now, or the file may have
    // been written: the same size is not enough to read it as the same.
    FileIdentity now;
    if (!IdentityOf(fd, now) || now != identity) {
        CloseFile(fd);
        throw ChangedWhileOpen(path);
    }
    Insert(owner, fd);
    return entries_.front();
}

void TvqDescriptorPool::Insert(const void* owner, int fd) {
    entries_.push_front(Entry{owner, fd, {}});
    index_[owner] = entries_.begin();
    const size_t capacity = Capacity();
    while (entries_.size() > capacity)
        CloseLeastRecent();
}

void TvqDescriptorPool::CloseLeastRecent() {
    CloseFile(entries_.back().fd);
    index_.erase(entries_.back().owner);
    entries_.pop_back();
}
