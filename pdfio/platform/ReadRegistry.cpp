/*
 * Counts the reading streams per file, so a file stays held until its last stream lets go.
 */
#include "ReadRegistry.h"

#include "OsFile.h"

TvqReadRegistry& TvqReadRegistry::Instance() {
    static TvqReadRegistry registry;
    return registry;
}

void TvqReadRegistry::Add(const FileIdentity& file) {
    std::lock_guard lock(mutex_);
    // The key leaves out time and size, so a file modified meanwhile still counts as the same one.
    ++held_[KeyOf(file)];
}

void TvqReadRegistry::Remove(const FileIdentity& file) {
    std::lock_guard lock(mutex_);
    auto it = held_.find(KeyOf(file));
    if (it != held_.end() && --it->second == 0) held_.erase(it);
}

bool TvqReadRegistry::Holds(const std::filesystem::path& path) {
    {
        // With nothing held, the system lookup below is spared.
        std::lock_guard lock(mutex_);
        if (held_.empty()) return false;
    }
    FileIdentity file;
    if (!vqOsFile::IdentityOfPath(path, file)) return false;
    std::lock_guard lock(mutex_);
    return held_.count(KeyOf(file)) != 0;
}
