#pragma once
// systemd-logind's inhibitor lock: while it is held, the computer neither sleeps (lid, idle timer,
// the menu's suspend) nor shuts down or logs out without asking, and says why. logind holds the
// lock as long as the descriptor it handed out is open anywhere, so the lock also ends with the
// process, however it ends.

namespace hexlift {

class LogindInhibitor {
  public:
    LogindInhibitor() = default;
    ~LogindInhibitor();  // releases a lock still held
    LogindInhibitor(const LogindInhibitor&) = delete;
    LogindInhibitor& operator=(const LogindInhibitor&) = delete;

    // Asks logind on the system bus for a blocking lock on sleep, shutdown and idle. Without a
    // system bus or logind (a container, another init system), nothing is held, silently.
    void Acquire();
    void Release();
    bool Held() const { return fd >= 0; }

  private:
    int fd = -1;
};

}  // namespace hexlift
