#include "platform/linux/logind_inhibitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

namespace hexlift {

namespace {

constexpr const char* kWhat = "sleep:shutdown:idle";
constexpr const char* kWho = "R-482-6 Firmware Upgrader";
constexpr const char* kWhy = "Upgrading the R-482-6's firmware";
constexpr const char* kMode = "block";
// logind answers a local call at once; a bus that hangs must not hold back the erase for long.
constexpr int kCallTimeoutMs = 500;

}  // namespace

LogindInhibitor::~LogindInhibitor() {
    Release();
}

void LogindInhibitor::Acquire() {
    if (Held()) return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.login1.Manager", "Inhibit");
    call << QString(kWhat) << QString(kWho) << QString(kWhy) << QString(kMode);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return;
    const auto lock = reply.arguments().front().value<QDBusUnixFileDescriptor>();
    // The reply's own copy closes with it; this one is the lock.
    if (lock.isValid()) fd = fcntl(lock.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
}

void LogindInhibitor::Release() {
    if (!Held()) return;
    close(fd);
    fd = -1;
}

}  // namespace hexlift
