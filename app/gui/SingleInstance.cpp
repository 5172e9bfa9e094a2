#include "SingleInstance.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#endif

SingleInstance::SingleInstance(const QString& name) : name_(name) {}

#ifdef _WIN32
SingleInstance::~SingleInstance() {
    if (mutex_) CloseHandle(static_cast<HANDLE>(mutex_));
}

bool SingleInstance::Acquire() {
    const std::wstring name = name_.toStdWString();
    if (HANDLE other = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str())) {
        CloseHandle(other);
        return false;
    }
    mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
    return true;
}
#else
SingleInstance::~SingleInstance() = default;

bool SingleInstance::Acquire() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    lock_ = std::make_unique<QLockFile>(folder + "/" + name_ + ".lock");
    // A lock whose process is gone is taken over at once, not after a delay.
    lock_->setStaleLockTime(0);
    return lock_->tryLock(0);
}
#endif
