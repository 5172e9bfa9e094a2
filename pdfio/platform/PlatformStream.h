// The platform byte stream under every PDF stream: an open file or a memory
// buffer with read, write, seek, position and size. PDF streams never open
// files themselves; callers hand them platform streams.
//
// Ownership: platform streams are held by std::shared_ptr. Every PDF stream
// over a platform stream keeps one reference, so a sub-stream can never
// outlive the bytes it reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FileIdentity.h"
#include "PathText.h"

enum class SeekOrigin { soBeginning, soCurrent, soEnd };

class PlatformStream {
public:
    virtual ~PlatformStream() = default;
    PlatformStream() = default;
    PlatformStream(const PlatformStream&) = delete;
    PlatformStream& operator=(const PlatformStream&) = delete;

    // Reads up to count bytes at the position; returns how many were read.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes count bytes at the position; returns how many were written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position; returns the new position.
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t Position() const = 0;
    virtual int64_t Size() const = 0;
    // All the stream's bytes when they are held in memory and cannot change
    // while the stream exists (readers may then use them in place); nullptr
    // otherwise.
    virtual const uint8_t* Contents() const { return nullptr; }
};

using PlatformStreamPtr = std::shared_ptr<PlatformStream>;

// A growable buffer in memory.
class PlatformMemoryStream final : public PlatformStream {
public:
    PlatformMemoryStream() = default;
    explicit PlatformMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Position() const override { return position_; }
    int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }

    const std::string& Bytes() const { return bytes_; }
    std::string& Bytes() { return bytes_; }

    // One byte at the position (advancing past it, or not), -1 at the end:
    // the per-byte reads of memory streams without a call through the base.
    int ReadOne() {
        return position_ < Size() ? static_cast<uint8_t>(bytes_[static_cast<size_t>(position_++)])
                                  : -1;
    }
    int PeekOne() const {
        return position_ < Size() ? static_cast<uint8_t>(bytes_[static_cast<size_t>(position_)])
                                  : -1;
    }

private:
    std::string bytes_;
    int64_t position_ = 0;
};

// A file opened for reading (others may not write it while it is open) or
// created for writing.
class PlatformFileStream final : public PlatformStream {
public:
    // Opens an existing file for reading and records it in the process-wide
    // registry of files held for reading. Raises EPlatformStream on failure,
    // and on reads once the file has been replaced or written since.
    static std::shared_ptr<PlatformFileStream> OpenRead(const std::filesystem::path& path);
    // Creates (or replaces) a file for writing. Fails with EPlatformStream when
    // the file cannot be created or a platform stream holds it open for reading.
    static std::shared_ptr<PlatformFileStream> Create(const std::filesystem::path& path);
    // Creates a new file for writing; fails with EPlatformStream (error EEXIST)
    // when anything has that name, a link included, which is never followed.
    static std::shared_ptr<PlatformFileStream> CreateNew(const std::filesystem::path& path);
    // True while some platform stream holds the file open for reading.
    static bool IsHeldForReading(const std::filesystem::path& path);

    ~PlatformFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Position() const override { return position_; }
    int64_t Size() const override;
    const uint8_t* Contents() const override { return snapshot_.get(); }

    const std::filesystem::path& Path() const { return path_; }
    // The system's error number of the last write that fell short, 0 when
    // every write went through.
    int WriteError() const { return writeError_; }

private:
    PlatformFileStream(int fd, std::filesystem::path path, bool reading);

    // The descriptor of a file created for writing; files opened for reading
    // borrow theirs from a process-wide pool.
    int fd_;
    std::filesystem::path path_;
    bool reading_;
    // Whether the registry of files held for reading holds the file for this
    // stream.
    bool registered_ = false;
    int64_t position_ = 0;
    int writeError_ = 0;
    // A file opened for reading is read whole when opened as long as all the
    // files read whole at that time, it included, take no more than
    // kSnapshotLimit: documents read thousands of small objects from it, each
    // of which would otherwise cost system calls. Any other file is read in
    // place, so memory grows neither with the size of a file nor with the
    // number of files open at once (a join holds all its sources).
    static constexpr int64_t kSnapshotLimit = int64_t{4} << 20;
    std::unique_ptr<uint8_t[]> snapshot_;
    int64_t snapshotBytes_ = 0; // what this file counts against kSnapshotLimit
    // The size of a file opened for reading, taken when it was opened.
    int64_t size_ = 0;
    // Which file, in which version, was opened for reading: a file read in
    // place is read only while it stays that file.
    FileIdentity identity_;
};
