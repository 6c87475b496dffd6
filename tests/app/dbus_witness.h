#pragma once
// The test's own view of the private buses that tools/with-private-buses.sh starts: the logind
// mock's inhibitors on the system bus, and the launcher-entry signals on the session bus. Its
// connections are its own, apart from the program's.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>
#include <string>
#include <vector>

namespace hexlift {

struct Inhibitor {
    std::string what, who, why, mode;
};

struct LauncherUpdate {
    std::string app;
    bool progressVisible = false;
    double progress = -1;
    bool urgent = false;
};

// logind's list as the mock keeps it; any thread may ask.
std::vector<Inhibitor> ListInhibitors();

class LauncherListener final : public QObject {
    Q_OBJECT
  public:
    LauncherListener();
    std::vector<LauncherUpdate> updates;

  private slots:
    void Update(const QString& app, const QVariantMap& properties);
};

}  // namespace hexlift
