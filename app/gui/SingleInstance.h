// One copy of the program at a time: a lock of the given name held for the
// life of this object. On Windows it is a named mutex; elsewhere a lock file
// in the user's runtime folder, which the system lets go when the process
// ends, however it ends.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock; false when another copy holds it.
    bool Acquire();

private:
    QString name_;
#ifdef _WIN32
    void* mutex_ = nullptr;
#else
    std::unique_ptr<QLockFile> lock_;
#endif
};
