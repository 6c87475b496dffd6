#pragma once
// The real worker seam: one std::thread per Start.
#include <thread>

#include "platform/worker_runner.h"

namespace hexlift {

class ThreadRunner final : public WorkerRunner {
  public:
    ~ThreadRunner() override;
    void Start(std::function<void()> body) override;
    // A thread that did not signal its end is detached, on every platform: a thread ended from
    // outside could leave a lock held or a handle in mid-call. The body itself must be fenced off
    // (the link does that) and is left to finish alone.
    void Release(bool exited) override;

  private:
    std::thread thread;
};

}  // namespace hexlift
