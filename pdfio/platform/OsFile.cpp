#include "OsFile.h"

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
#include <cerrno>

// On Windows the path goes to the wide (UTF-16) calls, so any file name opens
// whatever the code page.
namespace vqOsFile {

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
bool IdentityOfPath(const std::filesystem::path& path, FileIdentity& identity) {
    const int fd = OpenFile(path, false);
    if (fd < 0) return false;
    const bool found = IdentityOf(fd, identity);
    CloseFile(fd);
    return found;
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
// What a status gives of a file's identity; false for anything but a regular
// file.
static bool IdentityOfStatus(const struct stat& st, FileIdentity& identity) {
    if (!S_ISREG(st.st_mode)) return false;
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.file = static_cast<uint64_t>(st.st_ino);
    identity.modified = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    identity.size = static_cast<int64_t>(st.st_size);
    return true;
}
bool IdentityOf(int fd, FileIdentity& identity) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && IdentityOfStatus(st, identity);
}
bool IdentityOfPath(const std::filesystem::path& path, FileIdentity& identity) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && IdentityOfStatus(st, identity);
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

} // namespace vqOsFile
