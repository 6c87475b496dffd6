/*
 * Broadcasts the launcher state as a D-Bus signal, skipping a state equal to the last one sent.
 */
#include "platform/linux/launcher_entry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>

namespace hexlift {

void LauncherEntry::Show(const LauncherState& state) {
    if (state == shown) return;
    const QString desktopFile = QGuiApplication::desktopFileName();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Docks match the signal to an entry by its desktop file, so without a name there is nothing
    // to address.
    if (desktopFile.isEmpty() || !bus.isConnected()) return;
    QDBusMessage update = QDBusMessage::createSignal("/io/hexlift/Hexlift/LauncherEntry",
                                                     "com.canonical.Unity.LauncherEntry", "Update");
    QVariantMap properties;
    properties["progress-visible"] = state.progressVisible;
    properties["progress"] = state.progress;
    properties["urgent"] = state.urgent;
    update << "application://" + desktopFile + ".desktop" << properties;
    // Remembered only once sent, so a failed update is tried again at the next Show.
    if (bus.send(update)) shown = state;
}

}  // namespace hexlift
