#pragma once
// The host session of a program without a window (the command line): logind's inhibitor lock
// keeps the computer awake and the session from ending while a run writes, exactly as the
// wizard's does; there is no dock entry to show progress on.
#include "platform/host_session.h"
#include "platform/linux/logind_inhibitor.h"

namespace hexlift {

class ConsoleHostSession final : public HostSession {
  public:
    void BeginRun() override { inhibitor.Acquire(); }
    void ShowProgress(uint32_t /*done*/, uint32_t /*total*/) override {}
    void ShowFailure() override {}
    void EndRun() override { inhibitor.Release(); }
    void ClearProgress() override {}

  private:
    LogindInhibitor inhibitor;
};

}  // namespace hexlift
