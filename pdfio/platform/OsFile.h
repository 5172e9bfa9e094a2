// The few calls to the operating system that platform file streams make, on
// descriptors of the C library. Failures come back as on POSIX: -1 with errno
// set, also on Windows.
#pragma once

#include <cstdint>
#include <filesystem>

#include "PlatformStream.h"

namespace vqOsFile {

// Opens an existing file for reading, or creates (or truncates) one for
// reading and writing.
int OpenFile(const std::filesystem::path& path, bool create);
// A new file, never one that exists (a link of that name included).
int CreateNewFile(const std::filesystem::path& path);
void CloseFile(int fd);
// What tells one file from another and one version of it from the next; false
// for anything but a regular file.
bool IdentityOf(int fd, FileIdentity& identity);
// The identity of the file a path leads to; false when it leads to no
// regular file.
bool IdentityOfPath(const std::filesystem::path& path, FileIdentity& identity);
// Regular file size, -1 for anything else.
int64_t RegularFileSize(int fd);
// How many descriptors the process may hold.
int64_t DescriptorLimit();
int64_t ReadAt(int fd, void* buffer, int64_t count, int64_t offset);
int64_t WriteAt(int fd, const void* buffer, int64_t count, int64_t offset);
bool OutOfDescriptors(int error);
// Reads until count bytes are in or the file ends (or fails); returns how
// many were read.
int64_t ReadFully(int fd, void* buffer, int64_t count, int64_t offset);

} // namespace vqOsFile
