#pragma once
// The program's entry in the dock or task manager (GNOME's and KDE's docks, among others): its
// progress and its call for attention, sent as the launcher-entry signal on the session bus for
// the desktop file the application names (QGuiApplication::desktopFileName). Only a change is
// sent; without a session bus nothing is.

namespace hexlift {

struct LauncherState {
    bool progressVisible = false;
    double progress = 0;  // 0 to 1
    bool urgent = false;
    bool operator==(const LauncherState&) const = default;
};

class LauncherEntry {
  public:
    void Show(const LauncherState& state);

  private:
    LauncherState shown;
};

}  // namespace hexlift
