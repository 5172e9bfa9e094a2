#include "PlatformStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

namespace {

// The few file calls the stream makes. On Windows the path goes to the wide
// (UTF-16) calls, so any file name opens whatever the code page.
#ifdef _WIN32
int OpenFile(const std::filesystem::path& path, bool create) {
    return create ? ::_wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                             _S_IREAD | _S_IWRITE)
                  : ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
void CloseFile(int fd) {
    ::_close(fd);
}
// Regular file size, -1 for anything else.
int64_t RegularFileSize(int fd) {
    struct _stati64 st {};
    return ::_fstati64(fd, &st) == 0 && (st.st_mode & _S_IFREG) ? st.st_size : -1;
}
// Each stream belongs to one thread at a time, so seeking and then reading is
// as good as a positioned read.
int64_t ReadAt(int fd, void* buffer, int64_t count, int64_t offset) {
    if (::_lseeki64(fd, offset, SEEK_SET) < 0) return -1;
    return ::_read(fd, buffer, static_cast<unsigned>(std::min<int64_t>(count, 1 << 30)));
}
int64_t WriteAt(int fd, const void* buffer, int64_t count, int64_t offset) {
    if (::_lseeki64(fd, offset, SEEK_SET) < 0) return -1;
    return ::_write(fd, buffer, static_cast<unsigned>(std::min<int64_t>(count, 1 << 30)));
}
#else
int OpenFile(const std::filesystem::path& path, bool create) {
    return create ? ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                  : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}
void CloseFile(int fd) {
    ::close(fd);
}
int64_t RegularFileSize(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
}
int64_t ReadAt(int fd, void* buffer, int64_t count, int64_t offset) {
    return ::pread(fd, buffer, static_cast<size_t>(count), static_cast<off_t>(offset));
}
int64_t WriteAt(int fd, const void* buffer, int64_t count, int64_t offset) {
    return ::pwrite(fd, buffer, static_cast<size_t>(count), static_cast<off_t>(offset));
}
#endif

// Reads until count bytes are in or the file ends (or fails); returns how
// many were read.
int64_t ReadFully(int fd, void* buffer, int64_t count, int64_t offset) {
    int64_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < count) {
        const int64_t n = ReadAt(fd, out + total, count - total, offset + total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    return total;
}

int64_t SeekTarget(int64_t offset, SeekOrigin origin, int64_t position, int64_t size) {
    switch (origin) {
    case SeekOrigin::soBeginning:
        return offset;
    case SeekOrigin::soCurrent:
        return position + offset;
    case SeekOrigin::soEnd:
        return size + offset;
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

// Descriptors of the files read in place (those too large to be read whole
// when opened). A join keeps every source open until it writes, so streams do
// not hold descriptors of their own, which would run out with a few thousand
// sources: the pool keeps at most kOpen, closes the one used least recently
// when it needs another, and opens a file again on its next read. Reads run
// under the pool's lock, so no descriptor is closed under a read.
class DescriptorPool {
public:
    static constexpr size_t kOpen = 64;

    static DescriptorPool& Instance() {
        static DescriptorPool pool;
        return pool;
    }
    // Takes over fd, open on the owner's file.
    void Adopt(const void* owner, int fd) {
        std::lock_guard lock(mutex_);
        Insert(owner, fd);
    }
    void Forget(const void* owner) {
        std::lock_guard lock(mutex_);
        const auto it = index_.find(owner);
        if (it == index_.end()) return;
        CloseFile(it->second->fd);
        entries_.erase(it->second);
        index_.erase(it);
    }
    // Reads up to count bytes at offset of the owner's file, which has size
    // bytes; returns how many were read. Raises EPlatformStream when the file
    // cannot be opened again or has changed since.
    int64_t Read(const void* owner, const std::filesystem::path& path, int64_t size, void* buffer,
                 int64_t count, int64_t offset) {
        std::lock_guard lock(mutex_);
        return ReadFully(Use(owner, path, size), buffer, count, offset);
    }

private:
    struct Entry {
        const void* owner;
        int fd;
    };

    int Use(const void* owner, const std::filesystem::path& path, int64_t size) {
        const auto it = index_.find(owner);
        if (it != index_.end()) {
            entries_.splice(entries_.begin(), entries_, it->second);
            return it->second->fd;
        }
        const int fd = OpenFile(path, false);
        if (fd < 0) {
            const int error = errno;
            throw EPlatformStream("Cannot open " + TextOfPath(path) + ": " + std::strerror(error),
                                  error);
        }
        if (RegularFileSize(fd) != size) {
            CloseFile(fd);
            throw EPlatformStream("Cannot read " + TextOfPath(path) +
                                  ": the file changed while it was open");
        }
        Insert(owner, fd);
        return fd;
    }
    void Insert(const void* owner, int fd) {
        entries_.push_front({owner, fd});
        index_[owner] = entries_.begin();
        while (entries_.size() > kOpen) {
            CloseFile(entries_.back().fd);
            index_.erase(entries_.back().owner);
            entries_.pop_back();
        }
    }

    std::mutex mutex_;
    std::list<Entry> entries_; // the most recently used first
    std::unordered_map<const void*, std::list<Entry>::iterator> index_;
};

std::string RegistryKey(const std::filesystem::path& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    return TextOfPath(ec ? std::filesystem::absolute(path) : canonical);
}

} // namespace

std::filesystem::path PathOfText(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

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

namespace {
// The bytes of all files read whole at this moment.
std::atomic<int64_t> gSnapshotBytes{0};
} // namespace

PlatformFileStream::~PlatformFileStream() {
    gSnapshotBytes -= snapshotBytes_;
    if (reading_) {
        ReadRegistry::Instance().Remove(RegistryKey(path_));
        DescriptorPool::Instance().Forget(this);
    }
    if (fd_ >= 0) CloseFile(fd_);
}

std::shared_ptr<PlatformFileStream>
PlatformFileStream::OpenRead(const std::filesystem::path& path) {
    const int fd = OpenFile(path, false);
    if (fd < 0) {
        const int error = errno;
        throw EPlatformStream("Cannot open " + TextOfPath(path) + ": " + std::strerror(error),
                              error);
    }
    const int64_t size = RegularFileSize(fd);
    if (size < 0) {
        CloseFile(fd);
        throw EPlatformStream("Cannot open " + TextOfPath(path) + ": not a regular file");
    }
    std::shared_ptr<PlatformFileStream> stream(new PlatformFileStream(-1, path, true));
    if (gSnapshotBytes.fetch_add(size) + size <= kSnapshotLimit) {
        stream->snapshotBytes_ = size;
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size) + 1);
        const int64_t n = ReadFully(fd, bytes.get(), size, 0);
        CloseFile(fd);
        stream->snapshot_ = std::move(bytes);
        stream->size_ = n;
    } else {
        gSnapshotBytes -= size;
        stream->size_ = size;
        DescriptorPool::Instance().Adopt(stream.get(), fd);
    }
    // Either way the stream holds no descriptor of its own; the registry
    // still holds the file against writes of ours.
    return stream;
}

std::shared_ptr<PlatformFileStream> PlatformFileStream::Create(const std::filesystem::path& path) {
    if (IsHeldForReading(path))
        throw EPlatformStream("Cannot create " + TextOfPath(path) +
                              ": the file is open for reading");
    const int fd = OpenFile(path, true);
    if (fd < 0) {
        const int error = errno;
        throw EPlatformStream("Cannot create " + TextOfPath(path) + ": " + std::strerror(error),
                              error);
    }
    return std::shared_ptr<PlatformFileStream>(new PlatformFileStream(fd, path, false));
}

bool PlatformFileStream::IsHeldForReading(const std::filesystem::path& path) {
    return ReadRegistry::Instance().Holds(RegistryKey(path));
}

int64_t PlatformFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || position_ < 0) return 0;
    int64_t n = 0;
    if (snapshot_) {
        n = std::clamp<int64_t>(size_ - position_, 0, count);
        std::memcpy(buffer, snapshot_.get() + position_, static_cast<size_t>(n));
    } else if (reading_) {
        n = DescriptorPool::Instance().Read(this, path_, size_, buffer, count, position_);
    } else {
        n = ReadFully(fd_, buffer, count, position_);
    }
    position_ += n;
    return n;
}

int64_t PlatformFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0 || position_ < 0) return 0;
    int64_t total = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (total < count) {
        const int64_t n = WriteAt(fd_, in + total, count - total, position_ + total);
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
    if (reading_) return size_;
    return std::max<int64_t>(0, RegularFileSize(fd_));
}
