// Files held open for reading, by what tells one file from another (so under
// every name that leads to it), with how many streams hold each. Creating
// such a file fails, so a document is never overwritten while it is being
// read lazily.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "PlatformStream.h"

class TvqReadRegistry {
public:
    static TvqReadRegistry& Instance();
    // Holds the file once more.
    void Add(const FileIdentity& file);
    void Remove(const FileIdentity& file);
    // Whether the file path leads to is held; false when it leads to none.
    bool Holds(const std::filesystem::path& path);

private:
    using Key = std::pair<uint64_t, uint64_t>; // device, file
    static Key KeyOf(const FileIdentity& file) { return {file.device, file.file}; }

    std::mutex mutex_;
    std::map<Key, int> held_;
};
