/*
 * Asks logind for its inhibitor locks over the system bus and collects launcher-entry signals from
 * the session bus. The query blocks its caller for up to five seconds, while the signals reach the
 * listener's list through its thread's event loop, which must therefore run.
 */
#include "dbus_witness.h"

#include <QDBusReply>

namespace hexlift {

std::vector<Inhibitor> ListInhibitors() {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, "witness");
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.login1.Manager", "ListInhibitors");
    QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    std::vector<Inhibitor> list;
    // A failed call yields one placeholder entry, so that a check for an empty list can't pass by
    // mistake.
    if (reply.type() != QDBusMessage::ReplyMessage) return {{"(no answer)", "", "", ""}};
    const QDBusArgument array = reply.arguments().front().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        array.beginStructure();
        // Values come off in the order of the reply's structure; uid and pid are read too, though
        // not kept.
        array >> what >> who >> why >> mode >> uid >> pid;
        array.endStructure();
        list.push_back(
            {what.toStdString(), who.toStdString(), why.toStdString(), mode.toStdString()});
    }
    array.endArray();
    return list;
}

LauncherListener::LauncherListener() {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "listener");
    // Empty service and path match any sender and object.
    bus.connect("", "", "com.canonical.Unity.LauncherEntry", "Update", this,
                SLOT(Update(QString, QVariantMap)));
}

void LauncherListener::Update(const QString& app, const QVariantMap& properties) {
    // Absent properties get defaults: a signal with only urgent set is stored as not visible,
    // progress -1, urgent.
    updates.push_back({app.toStdString(), properties.value("progress-visible").toBool(),
                       properties.value("progress", -1.0).toDouble(),
                       properties.value("urgent").toBool()});
}

}  // namespace hexlift
