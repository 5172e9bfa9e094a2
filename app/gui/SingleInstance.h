// One copy of the program at a time: a lock file of the given name in the
// user's runtime folder, held for the life of this object; the system lets it
// go when the process ends, however it ends.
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
    std::unique_ptr<QLockFile> lock_;
};
