#include "TaskbarProgress.h"

#include <QWidget>

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <shobjidl.h>
// clang-format on
#elif defined(VELLUMO_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#endif

TaskbarProgress::TaskbarProgress(QWidget& window) : window_(window) {
#ifdef _WIN32
    ITaskbarList3* list = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList3, reinterpret_cast<void**>(&list)))) {
        if (SUCCEEDED(list->HrInit())) {
            taskbarList_ = list;
        } else {
            list->Release();
        }
    }
#endif
}

TaskbarProgress::~TaskbarProgress() {
#ifdef _WIN32
    if (taskbarList_) static_cast<ITaskbarList3*>(taskbarList_)->Release();
#endif
}

void TaskbarProgress::SetMaximum(int maximum) {
    maximum_ = maximum;
    Show();
}

void TaskbarProgress::SetPosition(int position) {
    position_ = position;
    Show();
}

void TaskbarProgress::Show() {
#ifdef _WIN32
    if (!taskbarList_ || maximum_ <= 0) return;
    const HWND handle = reinterpret_cast<HWND>(window_.winId());
    static_cast<ITaskbarList3*>(taskbarList_)
        ->SetProgressValue(handle, ULONGLONG(position_), ULONGLONG(maximum_));
#elif defined(VELLUMO_DBUS)
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || maximum_ <= 0) return;
    // Docks and task managers that follow the launcher entry of our desktop
    // file draw this share on the program's button.
    QDBusMessage signal = QDBusMessage::createSignal("/com/canonical/unity/launcherentry/vellumo",
                                                     "com.canonical.Unity.LauncherEntry", "Update");
    const double share = double(position_) / maximum_;
    signal << QString("application://vellumo.desktop")
           << QVariantMap{{"progress", share}, {"progress-visible", position_ > 0}};
    bus.send(signal);
#endif
    (void)window_;
}
