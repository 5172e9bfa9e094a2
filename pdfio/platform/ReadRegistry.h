// Files held open for reading, by canonical path, with how many streams hold
// each. Creating such a file fails, so a document is never overwritten while
// it is being read lazily.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

class TvqReadRegistry {
public:
    static TvqReadRegistry& Instance();
    // Holds the file once more; gives the key to let go of it by.
    std::string Add(const std::filesystem::path& path);
    void Remove(const std::string& key);
    bool Holds(const std::filesystem::path& path);

private:
    // The same file under every name that leads to it.
    static std::string Key(const std::filesystem::path& path);

    std::mutex mutex_;
    std::map<std::string, int> held_;
};
