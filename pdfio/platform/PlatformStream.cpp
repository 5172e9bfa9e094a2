/*
 * Implements the memory and file streams. Both keep their own position, hold seeks at zero or
 * above but not below the end, and advance by the bytes transferred. A file opened for reading is
 * entered in the read registry, then either copied into memory while the process-wide byte count
 * has room, or its descriptor goes to the descriptor pool, which serves the later reads. A file
 * created for writing keeps its own descriptor until the destructor closes it. Create asks the
 * registry first and refuses a file that some stream is reading.
 */
#include "PlatformStream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "DescriptorPool.h"
#include "OsFile.h"
#include "ReadRegistry.h"

using namespace vqOsFile;

namespace {

// The result may be negative or past the end; both Seek methods raise a negative one to 0. With
// size 100, an offset of -10 from the end gives 90.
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

} // namespace

// --- memory ---

int64_t PlatformMemoryStream::Read(void* buffer, int64_t count) {
    const int64_t size = Size();
    // A seek may have left the position past the end, where there is nothing to read.
    if (count <= 0 || position_ >= size || position_ < 0) return 0;
    const int64_t n = std::min(count, size - position_);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t PlatformMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0 || position_ < 0) return 0;
    const auto end = static_cast<size_t>(position_ + count);
    // After a seek past the end, resize fills the gap with zero bytes: with 4 bytes held and 2
    // written at position 10, the size becomes 12 and bytes 4 to 9 are zero.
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
    : fd_(fd), path_(std::move(path)), reading_(reading) {}

namespace {
// The bytes of all files read whole at this moment.
std::atomic<int64_t> gSnapshotBytes{0};
} // namespace

PlatformFileStream::~PlatformFileStream() {
    // Zero unless the file was read whole, so other streams give nothing back.
    gSnapshotBytes -= snapshotBytes_;
    if (reading_) {
        if (registered_) TvqReadRegistry::Instance().Remove(identity_);
        TvqDescriptorPool::Instance().Forget(this);
    }
    if (fd_ >= 0) CloseFile(fd_);
}

namespace {
// The error comes in as a value, so building the message cannot disturb it through errno.
EPlatformStream Refused(const std::string& verb, const std::filesystem::path& path, int error) {
    return EPlatformStream(verb + " " + TextOfPath(path) + ": " + std::strerror(error), error);
}
} // namespace

std::shared_ptr<PlatformFileStream>
PlatformFileStream::OpenRead(const std::filesystem::path& path) {
    const int fd =
        TvqDescriptorPool::Instance().OpenWithRoom([&] { return OpenFile(path, false); });
    if (fd < 0) throw Refused("Cannot open", path, errno);
    FileIdentity identity;
    if (!IdentityOf(fd, identity)) {
        CloseFile(fd);
        throw EPlatformStream("Cannot open " + TextOfPath(path) + ": not a regular file");
    }
    const int64_t size = identity.size;
    // The stream exists before anything is registered or counted, so a later exception undoes both
    // through its destructor. Its descriptor is -1 because fd is closed below or handed to the
    // pool.
    std::shared_ptr<PlatformFileStream> stream(new PlatformFileStream(-1, path, true));
    stream->identity_ = identity;
    TvqReadRegistry::Instance().Add(identity);
    stream->registered_ = true;
    // The size is added before the comparison, so two threads opening files at once cannot both
    // claim the same room. With 3 MiB counted, a 1 MiB file just fits the 4 MiB limit; a 2 MiB
    // file would make 5 and is taken off again in the other branch.
    if (gSnapshotBytes.fetch_add(size) + size <= kSnapshotLimit) {
        stream->snapshotBytes_ = size;
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size) + 1);
        const int64_t n = ReadFully(fd, bytes.get(), size, 0);
        FileIdentity after;
        // Time and size are compared along with the file number, so a write that changed either
        // during the copy is noticed instead of leaving a mix of two versions.
        const bool same = IdentityOf(fd, after) && after == identity;
        CloseFile(fd);
        if (!same) throw ChangedWhileOpen(path);
        stream->snapshot_ = std::move(bytes);
        // The count really read, not the size asked for: the buffer was not initialised, and bytes
        // past n hold nothing of the file.
        stream->size_ = n;
    } else {
        gSnapshotBytes -= size;
        stream->size_ = size;
        TvqDescriptorPool::Instance().Adopt(stream.get(), fd);
    }
    // Either way the stream holds no descriptor of its own; the registry
    // still holds the file against writes of ours.
    return stream;
}

std::shared_ptr<PlatformFileStream> PlatformFileStream::Create(const std::filesystem::path& path) {
    // This comes before the open because creating replaces what the file holds, which its readers
    // may still need.
    if (IsHeldForReading(path))
        throw EPlatformStream("Cannot create " + TextOfPath(path) +
                              ": the file is open for reading");
    const int fd = TvqDescriptorPool::Instance().OpenWithRoom([&] { return OpenFile(path, true); });
    if (fd < 0) throw Refused("Cannot create", path, errno);
    return std::shared_ptr<PlatformFileStream>(new PlatformFileStream(fd, path, false));
}

std::shared_ptr<PlatformFileStream>
PlatformFileStream::CreateNew(const std::filesystem::path& path) {
    const int fd = TvqDescriptorPool::Instance().OpenWithRoom([&] { return CreateNewFile(path); });
    if (fd < 0) throw Refused("Cannot create", path, errno);
    return std::shared_ptr<PlatformFileStream>(new PlatformFileStream(fd, path, false));
}

bool PlatformFileStream::IsHeldForReading(const std::filesystem::path& path) {
    return TvqReadRegistry::Instance().Holds(path);
}

int64_t PlatformFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || position_ < 0) return 0;
    int64_t n = 0;
    if (snapshot_) {
        // With size 100 and position 90, a count of 20 gives 10; at position 120 the difference is
        // negative and becomes 0.
        n = std::clamp<int64_t>(size_ - position_, 0, count);
        std::memcpy(buffer, snapshot_.get() + position_, static_cast<size_t>(n));
    } else if (reading_) {
        n = TvqDescriptorPool::Instance().Read(this, path_, identity_, buffer, count, position_);
    } else {
        // A file created for writing can be read back through its own descriptor.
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
        // A signal interrupted the call before anything was written, so the same piece is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of nothing without an error is a full device too.
            writeError_ = n < 0 ? errno : ENOSPC;
            break;
        }
        total += n;
    }
    // After a short write the position stands behind the last byte written: if 6 of 10 bytes went
    // out, it moves by 6 and 6 is returned, with the reason in writeError_.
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
    // A negative result counts as an empty file.
    return std::max<int64_t>(0, RegularFileSize(fd_));
}
