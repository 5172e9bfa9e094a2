#include "TemporaryFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr char kPrefix[] = ".vq";
constexpr char kSuffix[] = ".tmp";

// The hidden files of this process that have not taken their name yet, for
// the signal handlers: fixed slots of plain characters, which a handler may
// read at any moment.
constexpr int kSlots = 16;
constexpr size_t kMaxPath = 4096;
struct Slot {
    std::atomic<bool> taken{false}; // the slot belongs to a file
    std::atomic<bool> live{false};  // its path is complete and to be removed
    fs::path::value_type path[kMaxPath];
};
Slot gSlots[kSlots];

int Register(const fs::path& path) {
    const fs::path::string_type& native = path.native();
    if (native.size() >= kMaxPath) return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!gSlots[i].taken.compare_exchange_strong(expected, true)) continue;
        std::copy(native.begin(), native.end(), gSlots[i].path);
        gSlots[i].path[native.size()] = 0;
        gSlots[i].live.store(true);
        return i;
    }
    return -1;
}

void Unregister(int slot) {
    if (slot < 0) return;
    gSlots[slot].live.store(false);
    gSlots[slot].taken.store(false);
}

// Only calls a signal handler may make.
void RemoveRegistered() {
    for (Slot& slot : gSlots)
        if (slot.live.load()) {
#ifdef _WIN32
            ::DeleteFileW(slot.path);
#else
            ::unlink(slot.path);
#endif
        }
}

#ifdef _WIN32
long CurrentProcess() {
    return static_cast<long>(::GetCurrentProcessId());
}
bool ProcessRunning(long process) {
    const HANDLE handle =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
    if (!handle) return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(handle, &code) && code == STILL_ACTIVE;
    ::CloseHandle(handle);
    return running;
}
int LastError() {
    switch (::GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
        return ENOENT;
    default:
        return EIO;
    }
}
// 0 when the file took the name, else the error.
int MoveTo(const fs::path& from, const fs::path& to, bool replace) {
    return ::MoveFileExW(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)
               ? 0
               : LastError();
}
int MoveToNew(const fs::path& from, const fs::path& to) {
    return MoveTo(from, to, false);
}
#else
long CurrentProcess() {
    return static_cast<long>(::getpid());
}
bool ProcessRunning(long process) {
    return ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}
int MoveTo(const fs::path& from, const fs::path& to, bool) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
// Whether the file system cannot do what was asked, as opposed to refusing it.
bool Unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EPERM;
}
int MoveToNew(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (!Unsupported(errno)) return errno;
    // File systems without a rename that keeps an existing name: a second
    // link, which fails on an existing name, then the hidden name goes.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (!Unsupported(errno)) return errno;
    // Nor links (FAT): the name is claimed by creating it, then replaced.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    ::close(fd);
    return MoveTo(from, to, true);
}
#endif

// The process that wrote a hidden file of ours named name; 0 for any other
// name.
long ProcessOfTemporary(const std::string& name) {
    const size_t prefix = sizeof kPrefix - 1, suffix = sizeof kSuffix - 1;
    if (name.size() < prefix + suffix + 3 || name.compare(0, prefix, kPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kSuffix) != 0)
        return 0;
    const std::string middle = name.substr(prefix, name.size() - prefix - suffix);
    const size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 9 ||
        middle.find_first_not_of("0123456789-") != std::string::npos ||
        middle.find('-', dash + 1) != std::string::npos || dash + 1 == middle.size())
        return 0;
    return std::stol(middle.substr(0, dash));
}

// Removes from folder the hidden files of processes that are gone (killed
// while writing), once per folder and process.
void RemoveStaleTemporaries(const fs::path& folder) {
    static std::mutex mutex;
    static std::set<fs::path> cleaned;
    {
        std::lock_guard lock(mutex);
        if (!cleaned.insert(folder).second) return;
    }
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
         !error && it != end; it.increment(error)) {
        const long process = ProcessOfTemporary(TextOfPath(it->path().filename()));
        if (process <= 0 || process == CurrentProcess() || ProcessRunning(process)) continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == fs::file_type::regular)
            fs::remove(it->path(), ignored);
    }
}

EPlatformStream CannotWrite(const fs::path& name, int error) {
    return EPlatformStream("Cannot write " + TextOfPath(name) + ": " + std::strerror(error), error);
}
} // namespace

TemporaryFile::TemporaryFile(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.parent_path();
    RemoveStaleTemporaries(folder);
    const std::string stem = kPrefix + std::to_string(CurrentProcess()) + "-";
    for (;;) {
        path_ = folder / PathOfText(stem + std::to_string(counter++) + kSuffix);
        // Listed before it is made, so that no signal finds it made and not
        // listed; a file of that name is ours or left by a process that had
        // our number before, so removing it is never wrong.
        slot_ = Register(path_);
        try {
            stream_ = PlatformFileStream::CreateNew(path_);
            return;
        } catch (const EPlatformStream& refused) {
            Unregister(slot_);
            slot_ = -1;
            if (refused.Error() != EEXIST) throw;
        }
    }
}

TemporaryFile::~TemporaryFile() {
    if (!path_.empty()) {
        stream_.reset();
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    Unregister(slot_);
}

void TemporaryFile::Placed() {
    path_.clear();
    Unregister(slot_);
    slot_ = -1;
}

void TemporaryFile::Replace(const fs::path& name) {
    if (const int error = MoveTo(path_, name, true)) throw CannotWrite(name, error);
    Placed();
}

bool TemporaryFile::PlaceNew(const fs::path& name) {
    const int error = MoveToNew(path_, name);
    if (error == EEXIST) return false;
    if (error) throw CannotWrite(name, error);
    Placed();
    return true;
}

#ifdef _WIN32
namespace {
BOOL WINAPI RemoveOnConsoleEvent(DWORD) {
    RemoveRegistered();
    return FALSE; // the default handler ends the process
}
} // namespace

void RemoveTemporariesOnSignals() {
    ::SetConsoleCtrlHandler(RemoveOnConsoleEvent, TRUE);
}
#else
extern "C" {
static void RemoveAndEnd(int signal) {
    RemoveRegistered();
    // The handler was reset as it was called: the signal, raised again, ends
    // the process once the handler returns.
    ::raise(signal);
}
}

void RemoveTemporariesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = RemoveAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}
#endif
