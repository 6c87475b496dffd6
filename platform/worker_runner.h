#pragma once
// The worker seam: where the link's worker loop runs. Real: a std::thread. Simulated: a timeline
// of the deterministic scheduler that runs only while the scheduler hands it the turn.
#include <functional>

namespace hexlift {

class WorkerRunner {
  public:
    virtual ~WorkerRunner() = default;
    // User-interface thread. Starts body on a new worker timeline, running at once. At most one
    // body is started per Release.
    virtual void Start(std::function<void()> body) = 0;
    // User-interface thread, after the stop grace period. exited: the body has signalled its end.
    // Then the timeline is joined; otherwise it is abandoned (never joined, never waited for) and
    // the body must already be fenced off from everything it could touch. Never blocks for long.
    virtual void Release(bool exited) = 0;
};

}  // namespace hexlift
