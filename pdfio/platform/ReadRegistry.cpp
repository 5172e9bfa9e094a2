#include "ReadRegistry.h"

#include "PathText.h"

TvqReadRegistry& TvqReadRegistry::Instance() {
    static TvqReadRegistry registry;
    return registry;
}

std::string TvqReadRegistry::Add(const std::filesystem::path& path) {
    std::string key = Key(path);
    std::lock_guard lock(mutex_);
    ++held_[key];
    return key;
}

void TvqReadRegistry::Remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = held_.find(key);
    if (it != held_.end() && --it->second == 0) held_.erase(it);
}

bool TvqReadRegistry::Holds(const std::filesystem::path& path) {
    const std::string key = Key(path);
    std::lock_guard lock(mutex_);
    return held_.count(key) != 0;
}

std::string TvqReadRegistry::Key(const std::filesystem::path& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    return TextOfPath(ec ? std::filesystem::absolute(path) : canonical);
}
