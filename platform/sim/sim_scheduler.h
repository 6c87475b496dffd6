#pragma once
// Deterministic simulation of the program's two threads and the device on virtual time.
//
// The user-interface timeline is the thread that owns the scheduler (a test's thread); it is also
// the scheduler itself. Worker timelines are fibers on that same thread, each with a stack of its
// own, and exactly one timeline runs at any moment: the turn passes only where a timeline waits
// (Sleep, Signal::Wait) or ends, so every run with the same seed interleaves identically. The
// product's code is unchanged: its Sleep and its reads block as they would on real threads, only
// the turn-taking is the scheduler's. The scheduler and everything on its timelines is used from
// the one thread that made it.
//
// A blocking wait on the user-interface thread lets device events and worker timelines run while
// user-interface events (posted events, timer ticks) stay queued until the wait is over.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/ui_loop.h"
#include "platform/worker_runner.h"

namespace hexlift {

class SimScheduler final : public Clock, public WorkerRunner, public UiLoop {
  public:
    explicit SimScheduler(uint64_t seed = 1);
    ~SimScheduler() override;
    SimScheduler(const SimScheduler&) = delete;
    SimScheduler& operator=(const SimScheduler&) = delete;

    // Clock
    uint32_t TickCount() override;
    void Sleep(uint32_t ms) override;
    std::unique_ptr<Signal> MakeSignal() override;

    // WorkerRunner
    void Start(std::function<void()> body) override;
    void Release(bool exited) override;

    // UiLoop
    void Post(std::function<void()> fn) override;
    int StartTimer(uint32_t periodMs, std::function<void()> onTick) override;
    void StopTimer(int handle) override;
    bool RunUntil(const std::function<bool()>& done, uint32_t maxMs) override;

    // Device-side events: run by the scheduler on the user-interface thread at virtual time `at`,
    // also during a blocking wait of that thread. Any timeline may call.
    uint64_t At(uint64_t at, std::function<void()> fn);
    uint64_t After(uint32_t ms, std::function<void()> fn) { return At(Now() + ms, std::move(fn)); }
    void Cancel(uint64_t id);

    // Opt-in, for long campaigns: a worker's Sleep or signal wait during which no event of any
    // timeline falls due, within the deadline of the running RunUntil or blocking wait, moves
    // virtual time on without handing the turn over. Runs are the same; only RunUntil's done() is
    // looked at less often (after events, not at the skipped points in between).
    void SetShortcutWaits(bool on);

    // Virtual milliseconds since the start, without wrap-around.
    uint64_t Now();
    std::mt19937_64& Random() { return random; }
    // No worker timeline holds the turn.
    bool OnUiThread();
    // Worker timelines started and not yet released.
    int LiveWorkers();

  private:
    enum class Kind { Background, Resume, Ui, Timer };
    struct Timeline;
    struct Event {
        Kind kind;
        std::function<void()> fn;
        std::shared_ptr<Timeline> timeline;  // Resume
        int timer = 0;                       // Timer
    };
    struct TimerState {
        uint32_t period;
        std::function<void()> onTick;
        uint64_t pending;  // sequence number of the next tick's event
    };
    class SimSignal;
    class Horizon;
    using Key = std::pair<uint64_t, uint64_t>;  // (time, sequence)

    uint64_t PushLocked(uint64_t at, Event event);
    // With shortcuts on: whether a worker may move time on to `until` without a turn change.
    bool CanRunOnLocked(uint64_t until) const;
    void CancelLocked(uint64_t sequence);
    // Takes the earliest event due by `deadline` (user-interface events only when uiToo).
    bool PopDue(uint64_t deadline, bool uiToo, Key& key, Event& out);
    void Execute(const Key& key, Event& event);
    void RunBackgroundUntil(uint64_t deadline, const std::function<bool()>& stop);
    // Worker side: hand the turn back to the scheduler and wait for a Resume of `self`.
    void HandBack(const std::shared_ptr<Timeline>& self);
    void Resume(const std::shared_ptr<Timeline>& timeline);

    std::mutex mutex;
    uint64_t now = 0;
    uint64_t nextSequence = 1;
    std::map<Key, Event> queue;
    std::unordered_map<uint64_t, uint64_t> timeOfSequence;
    std::unordered_map<int, TimerState> timers;
    int nextTimer = 1;
    std::shared_ptr<Timeline> running;  // the worker timeline holding the turn, or none (UI)
    std::shared_ptr<Timeline> current;  // the worker last started and not yet released
    std::vector<std::shared_ptr<Timeline>> abandoned;
    std::mt19937_64 random;
    bool shortcutWaits = false;
    uint64_t horizon = 0;  // deadline of the innermost run of the queue; 0 while none may pass
};

}  // namespace hexlift
