#include "PlatformStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace {

int64_t SeekTarget(int64_t offset, SeekOrigin origin, int64_t position, int64_t size) {
    switch (origin) {
    case SeekOrigin::soBeginning: return offset;
    case SeekOrigin::soCurrent: return position + offset;
    case SeekOrigin::soEnd: return size + offset;
    }
    return position;
}

// Files held open for reading, by canonical path, with how many streams hold
// each. Creating such a file fails, so a document is never overwritten while
// it is being read lazily.
class ReadRegistry {
public:
    static ReadRegistry& Instance() {
        static ReadRegistry registry;
        return registry;
    }
    void Add(const std::string& key) {
        std::lock_guard lock(mutex_);
        ++held_[key];
    }
    void Remove(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto it = held_.find(key);
        if (it != held_.end() && --it->second == 0) held_.erase(it);
    }
    bool Holds(const std::string& key) {
        std::lock_guard lock(mutex_);
        return held_.count(key) != 0;
    }

private:
    std::mutex mutex_;
    std::map<std::string, int> held_;
};

std::string RegistryKey(const std::filesystem::path& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    return (ec ? std::filesystem::absolute(path) : canonical).string();
}

} // namespace

// --- memory ---

int64_t PlatformMemoryStream::Read(void* buffer, int64_t count) {
    const int64_t size = Size();
    if (count <= 0 || position_ >= size || position_ < 0) return 0;
    const int64_t n = std::min(count, size - position_);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t PlatformMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0 || position_ < 0) return 0;
    const auto end = static_cast<size_t>(position_ + count);
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
    position_ += count;
    return count;
}

int64_t PlatformMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    position_ = std::max<int64_t>(0, SeekTarget(offset, origin, position_, Size()));
    return position_;
}

// --- file ---

PlatformFileStream::PlatformFileStream(int fd, std::filesystem::path path, bool reading)
    : fd_(fd), path_(std::move(path)), reading_(reading) {
    if (reading_) ReadRegistry::Instance().Add(RegistryKey(path_));
}

PlatformFileStream::~PlatformFileStream() {
    if (reading_) ReadRegistry::Instance().Remove(RegistryKey(path_));
    if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<PlatformFileStream> PlatformFileStream::OpenRead(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw EPlatformStream("Cannot open " + path.string() + ": " + std::strerror(error), error);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EPlatformStream("Cannot open " + path.string() + ": not a regular file");
    }
    std::shared_ptr<PlatformFileStream> stream(new PlatformFileStream(fd, path, true));
    if (st.st_size <= kSnapshotLimit) {
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(st.st_size) + 1);
        const int64_t n = stream->Read(bytes.get(), st.st_size);
        stream->position_ = 0;
        stream->snapshot_ = std::move(bytes);
        stream->snapshotSize_ = n;
        // The bytes are all here: the descriptor goes back at once, so a join
        // of thousands of files never runs out of descriptors. The registry
        // still holds the file against writes of ours.
        ::close(stream->fd_);
        stream->fd_ = -1;
    }
    return stream;
}

std::shared_ptr<PlatformFileStream> PlatformFileStream::Create(const std::filesystem::path& path) {
    if (IsHeldForReading(path))
        throw EPlatformStream("Cannot create " + path.string() + ": the file is open for reading");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        throw EPlatformStream("Cannot create " + path.string() + ": " + std::strerror(error), error);
    }
    return std::shared_ptr<PlatformFileStream>(new PlatformFileStream(fd, path, false));
}

bool PlatformFileStream::IsHeldForReading(const std::filesystem::path& path) {
    return ReadRegistry::Instance().Holds(RegistryKey(path));
}

int64_t PlatformFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || position_ < 0) return 0;
    if (snapshot_) {
        const int64_t n = std::clamp<int64_t>(snapshotSize_ - position_, 0, count);
        std::memcpy(buffer, snapshot_.get() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int64_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < count) {
        const ssize_t n = ::pread(fd_, out + total, static_cast<size_t>(count - total),
                                  static_cast<off_t>(position_ + total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    position_ += total;
    return total;
}

int64_t PlatformFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0 || position_ < 0) return 0;
    int64_t total = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (total < count) {
        const ssize_t n = ::pwrite(fd_, in + total, static_cast<size_t>(count - total),
                                   static_cast<off_t>(position_ + total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of nothing without an error is a full device too.
            writeError_ = n < 0 ? errno : ENOSPC;
            break;
        }
        total += n;
    }
    position_ += total;
    return total;
}

int64_t PlatformFileStream::Seek(int64_t offset, SeekOrigin origin) {
    // Only a seek from the end asks the system for the size: every buffer
    // refill seeks, and the lookup would cost a system call each time.
    const int64_t size = origin == SeekOrigin::soEnd ? Size() : 0;
    position_ = std::max<int64_t>(0, SeekTarget(offset, origin, position_, size));
    return position_;
}

int64_t PlatformFileStream::Size() const {
    if (snapshot_) return snapshotSize_;
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}
