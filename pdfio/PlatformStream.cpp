#include "PlatformStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/resource.h>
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
// The system's error in the terms of errno, for the few errors a new file
// meets.
int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}
// A new file, never one that exists (a link or junction of that name
// included). Others may delete it while it is open, so that the clean-up on
// a console interrupt, which runs on a thread of its own, can remove it.
int CreateNewFile(const std::filesystem::path& path) {
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(::GetLastError());
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}
void CloseFile(int fd) {
    ::_close(fd);
}
// What tells one file from another and one version of it from the next; false
// for anything but a regular file.
bool IdentityOf(int fd, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        ::GetFileType(handle) != FILE_TYPE_DISK)
        return false;
    identity.device = info.dwVolumeSerialNumber;
    identity.file = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    identity.modified = static_cast<int64_t>((uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                             info.ftLastWriteTime.dwLowDateTime);
    identity.size = static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    return true;
}
// Regular file size, -1 for anything else.
int64_t RegularFileSize(int fd) {
    struct _stati64 st {};
    return ::_fstati64(fd, &st) == 0 && (st.st_mode & _S_IFREG) ? st.st_size : -1;
}
// How many descriptors the C library gives the process.
int64_t DescriptorLimit() {
    return ::_getmaxstdio();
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
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; what is
    // opened is checked to be a regular file before it is read.
    return create ? ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                  : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}
int CreateNewFile(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
void CloseFile(int fd) {
    ::close(fd);
}
bool IdentityOf(int fd, FileIdentity& identity) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.file = static_cast<uint64_t>(st.st_ino);
    identity.modified = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    identity.size = static_cast<int64_t>(st.st_size);
    return true;
}
int64_t RegularFileSize(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
}
int64_t DescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 20;
    return static_cast<int64_t>(limit.rlim_cur);
}
int64_t ReadAt(int fd, void* buffer, int64_t count, int64_t offset) {
    return ::pread(fd, buffer, static_cast<size_t>(count), static_cast<off_t>(offset));
}
int64_t WriteAt(int fd, const void* buffer, int64_t count, int64_t offset) {
    return ::pwrite(fd, buffer, static_cast<size_t>(count), static_cast<off_t>(offset));
}
#endif

bool OutOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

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

EPlatformStream ChangedWhileOpen(const std::filesystem::path& path) {
    return EPlatformStream("Cannot read " + TextOfPath(path) +
                           ": the file changed while it was open");
}

// Descriptors of the files read in place (those too large to be read whole
// when opened). A join keeps every source open until it writes, so streams do
// not hold descriptors of their own, which would run out with a few thousand
// sources: the pool keeps a few, as many as the process's descriptor limit
// leaves room for, closes the one used least recently when it needs another,
// and opens a file again on its next read. Reads run under the pool's lock,
// so no descriptor is closed under a read.
class DescriptorPool {
public:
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
    // Reads up to count bytes at offset of the owner's file, which was
    // identity when it was opened; returns how many were read. Raises
    // EPlatformStream when the file cannot be opened again, or when it is no
    // longer the file that was opened: replaced by another, or written since.
    int64_t Read(const void* owner, const std::filesystem::path& path, const FileIdentity& identity,
                 void* buffer, int64_t count, int64_t offset) {
        std::lock_guard lock(mutex_);
        const int fd = Use(owner, path, identity);
        const int64_t n = ReadFully(fd, buffer, count, offset);
        // A file written while it is read gives a mix of two versions: what
        // was read is only used if the file is still as it was opened.
        FileIdentity now;
        if (!IdentityOf(fd, now) || now != identity) throw ChangedWhileOpen(path);
        return n;
    }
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
    // Descriptors kept for the rest of the process: the standard streams,
    // the outputs being written, the libraries' own.
    static constexpr int64_t kReserved = 16;
    static constexpr int64_t kMaxOpen = 64;

    // Half of what the descriptor limit leaves beyond the reserve: the limit
    // may be as low as a few dozen (ulimit -n), and the rest of the process
    // must still be able to open its outputs.
    static size_t Capacity() {
        return static_cast<size_t>(
            std::clamp<int64_t>((DescriptorLimit() - kReserved) / 2, 1, kMaxOpen));
    }

    template <typename Open> int OpenLocked(Open open) {
        for (;;) {
            const int fd = open();
            const int error = errno;
            if (fd >= 0 || !OutOfDescriptors(error) || entries_.empty()) {
                errno = error;
                return fd;
            }
            CloseLeastRecent();
        }
    }
    int Use(const void* owner, const std::filesystem::path& path, const FileIdentity& identity) {
        const auto it = index_.find(owner);
        if (it != index_.end()) {
            entries_.splice(entries_.begin(), entries_, it->second);
            return it->second->fd;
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
        return fd;
    }
    void Insert(const void* owner, int fd) {
        entries_.push_front({owner, fd});
        index_[owner] = entries_.begin();
        const size_t capacity = Capacity();
        while (entries_.size() > capacity)
            CloseLeastRecent();
    }
    void CloseLeastRecent() {
        CloseFile(entries_.back().fd);
        index_.erase(entries_.back().owner);
        entries_.pop_back();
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

namespace {
EPlatformStream Refused(const std::string& verb, const std::filesystem::path& path, int error) {
    return EPlatformStream(verb + " " + TextOfPath(path) + ": " + std::strerror(error), error);
}
} // namespace

std::shared_ptr<PlatformFileStream>
PlatformFileStream::OpenRead(const std::filesystem::path& path) {
    const int fd = DescriptorPool::Instance().OpenWithRoom([&] { return OpenFile(path, false); });
    if (fd < 0) throw Refused("Cannot open", path, errno);
    FileIdentity identity;
    if (!IdentityOf(fd, identity)) {
        CloseFile(fd);
        throw EPlatformStream("Cannot open " + TextOfPath(path) + ": not a regular file");
    }
    const int64_t size = identity.size;
    std::shared_ptr<PlatformFileStream> stream(new PlatformFileStream(-1, path, true));
    stream->identity_ = identity;
    if (gSnapshotBytes.fetch_add(size) + size <= kSnapshotLimit) {
        stream->snapshotBytes_ = size;
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size) + 1);
        const int64_t n = ReadFully(fd, bytes.get(), size, 0);
        FileIdentity after;
        const bool same = IdentityOf(fd, after) && after == identity;
        CloseFile(fd);
        if (!same) throw ChangedWhileOpen(path);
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
    const int fd = DescriptorPool::Instance().OpenWithRoom([&] { return OpenFile(path, true); });
    if (fd < 0) throw Refused("Cannot create", path, errno);
    return std::shared_ptr<PlatformFileStream>(new PlatformFileStream(fd, path, false));
}

std::shared_ptr<PlatformFileStream>
PlatformFileStream::CreateNew(const std::filesystem::path& path) {
    const int fd = DescriptorPool::Instance().OpenWithRoom([&] { return CreateNewFile(path); });
    if (fd < 0) throw Refused("Cannot create", path, errno);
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
        n = DescriptorPool::Instance().Read(this, path_, identity_, buffer, count, position_);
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
