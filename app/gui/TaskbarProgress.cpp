#include "TaskbarProgress.h"

#ifdef VELLUMO_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#endif

void TaskbarProgress::SetMaximum(int maximum) {
    maximum_ = maximum;
    Show();
}

void TaskbarProgress::SetPosition(int position) {
    position_ = position;
    Show();
}

void TaskbarProgress::Show() {
#ifdef VELLUMO_DBUS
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
}
