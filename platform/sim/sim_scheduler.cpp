/*
 * Runs workers, device events and user-interface events by turns on one thread, from a single
 * queue sorted by virtual time and then by order of queueing. RunUntil and the user-interface
 * timeline's blocking waits take events with PopDue, which moves the clock on, and hand them to
 * Execute; a Resume event switches into a worker's fiber until that worker waits or ends. A worker
 * that has to wait queues its own Resume and switches out. The mutex is let go before every
 * callback and fiber switch, since both sides lock it on the same thread.
 */
#include "platform/sim/sim_scheduler.h"

#include <algorithm>
#include <vector>

#include "platform/sim/fiber.h"

namespace hexlift {

struct SimScheduler::Timeline {
    std::unique_ptr<Fiber> fiber;
    bool finished = false;
};

namespace {

// A worker that never got its turn back stays parked with all it holds, for the rest of the
// process, as a thread blocked for good would.
void Park(std::unique_ptr<Fiber> fiber) {
    static std::mutex mutex;
    static auto* parked = new std::vector<std::unique_ptr<Fiber>>;  // reachable, never freed
    std::lock_guard lock(mutex);
    parked->push_back(std::move(fiber));
}

}  // namespace

class SimScheduler::SimSignal final : public Signal {
  public:
    explicit SimSignal(SimScheduler& owner) : scheduler(owner) {}

    // Does not switch to the waiter: it swaps the pending time-out for a Resume at the present
    // time, which the queue runs in its turn. Clearing timeoutEvent keeps a second Notify from
    // queueing another Resume.
    void Notify() override {
        std::lock_guard lock(scheduler.mutex);
        notified = true;
        if (waiter && timeoutEvent != 0) {
            scheduler.CancelLocked(timeoutEvent);
            scheduler.PushLocked(scheduler.now, Event{Kind::Resume, {}, waiter, 0});
            timeoutEvent = 0;
        }
    }

    bool Wait(uint32_t timeoutMs) override {
        if (scheduler.OnUiThread()) {
            scheduler.RunBackgroundUntil(scheduler.Now() + timeoutMs, [this] {
                std::lock_guard lock(scheduler.mutex);
                return notified;
            });
            return Consume();
        }
        std::shared_ptr<Timeline> self;
        {
            std::lock_guard lock(scheduler.mutex);
            self = scheduler.running;
            if (notified) {
                notified = false;
                return true;
            }
            // Nothing that could notify falls due before the time-out.
            if (scheduler.CanRunOnLocked(scheduler.now + timeoutMs)) {
                scheduler.now += timeoutMs;
                return false;
            }
            waiter = self;
            timeoutEvent =
                scheduler.PushLocked(scheduler.now + timeoutMs, Event{Kind::Resume, {}, self, 0});
        }
        // The lock has to be gone by now: the scheduler takes the same mutex on this same thread
        // before it can resume anyone.
        scheduler.HandBack(self);
        {
            std::lock_guard lock(scheduler.mutex);
            waiter.reset();
            timeoutEvent = 0;
        }
        return Consume();
    }

  private:
    // Takes the notification with it: several Notify calls before one Wait count as one, and the
    // next Wait starts afresh.
    bool Consume() {
        std::lock_guard lock(scheduler.mutex);
        bool was = notified;
        notified = false;
        return was;
    }

    SimScheduler& scheduler;
    bool notified = false;
    std::shared_ptr<Timeline> waiter;
    uint64_t timeoutEvent = 0;
};

SimScheduler::SimScheduler(uint64_t seed) : random(seed) {}

// Destroying a fiber halfway through its body would give up the stack with live frames on it, so
// unfinished workers go to Park and only finished ones are freed.
SimScheduler::~SimScheduler() {
    std::vector<std::shared_ptr<Timeline>> all = abandoned;
    if (current) all.push_back(current);
    for (auto& timeline : all)
        if (!timeline->finished) Park(std::move(timeline->fiber));
}

bool SimScheduler::OnUiThread() {
    std::lock_guard lock(mutex);
    return running == nullptr;
}

uint32_t SimScheduler::TickCount() {
    return static_cast<uint32_t>(Now());
}

uint64_t SimScheduler::Now() {
    std::lock_guard lock(mutex);
    return now;
}

void SimScheduler::Sleep(uint32_t ms) {
    if (OnUiThread()) {
        RunBackgroundUntil(Now() + ms, nullptr);
        return;
    }
    std::shared_ptr<Timeline> self;
    {
        std::lock_guard lock(mutex);
        self = running;
        if (CanRunOnLocked(now + ms)) {
            now += ms;
            return;
        }
        PushLocked(now + ms, Event{Kind::Resume, {}, self, 0});
    }
    HandBack(self);
}

void SimScheduler::SetShortcutWaits(bool on) {
    std::lock_guard lock(mutex);
    shortcutWaits = on;
}

// Strictly before the next event: one due at `until` itself was queued first and runs first.
bool SimScheduler::CanRunOnLocked(uint64_t until) const {
    // With now at 20, the horizon at 100 and the next event at 50, Sleep(29) moves on to 49 at
    // once, while Sleep(30) reaches 50 and has to queue.
    return shortcutWaits && until <= horizon &&
           (queue.empty() || queue.begin()->first.first > until);
}

std::unique_ptr<Signal> SimScheduler::MakeSignal() {
    return std::make_unique<SimSignal>(*this);
}

// Nothing of body runs here: its first Resume is queued at the present time. The lambda keeps a
// plain pointer to the timeline, since a shared one would let an unfinished timeline keep itself
// alive through its own fiber.
void SimScheduler::Start(std::function<void()> body) {
    auto timeline = std::make_shared<Timeline>();
    timeline->fiber =
        std::make_unique<Fiber>([this, self = timeline.get(), body = std::move(body)] {
            body();
            std::lock_guard lock(mutex);
            self->finished = true;
        });
    std::lock_guard lock(mutex);
    current = timeline;
    PushLocked(now, Event{Kind::Resume, {}, timeline, 0});
}

// An unfinished worker may still have a Resume in the queue and run on after this; abandoned keeps
// its timeline for the destructor to park.
void SimScheduler::Release(bool exited) {
    std::shared_ptr<Timeline> timeline;
    {
        std::lock_guard lock(mutex);
        timeline = std::move(current);
        current.reset();
    }
    if (!timeline) return;
    if (!(exited && timeline->finished)) abandoned.push_back(timeline);
}

int SimScheduler::LiveWorkers() {
    std::lock_guard lock(mutex);
    return current ? 1 : 0;
}

void SimScheduler::Post(std::function<void()> fn) {
    std::lock_guard lock(mutex);
    PushLocked(now, Event{Kind::Ui, std::move(fn), {}, 0});
}

int SimScheduler::StartTimer(uint32_t periodMs, std::function<void()> onTick) {
    std::lock_guard lock(mutex);
    int handle = nextTimer++;
    uint64_t first = PushLocked(now + periodMs, Event{Kind::Timer, {}, {}, handle});
    timers[handle] = TimerState{periodMs, std::move(onTick), first};
    return handle;
}

void SimScheduler::StopTimer(int handle) {
    std::lock_guard lock(mutex);
    auto it = timers.find(handle);
    if (it == timers.end()) return;
    CancelLocked(it->second.pending);
    timers.erase(it);
}

// A time in the past is raised to now: At(50) called at time 80 falls due at 80.
uint64_t SimScheduler::At(uint64_t at, std::function<void()> fn) {
    std::lock_guard lock(mutex);
    return PushLocked(std::max(at, now), Event{Kind::Background, std::move(fn), {}, 0});
}

void SimScheduler::Cancel(uint64_t id) {
    std::lock_guard lock(mutex);
    CancelLocked(id);
}

// Events of equal time sort in the order they were pushed: (30, 4) comes before (30, 7).
// timeOfSequence keeps the time so that a cancel, which knows only the sequence, can rebuild the
// key.
uint64_t SimScheduler::PushLocked(uint64_t at, Event event) {
    uint64_t sequence = nextSequence++;
    queue.emplace(Key{at, sequence}, std::move(event));
    timeOfSequence[sequence] = at;
    return sequence;
}

void SimScheduler::CancelLocked(uint64_t sequence) {
    auto it = timeOfSequence.find(sequence);
    if (it == timeOfSequence.end()) return;
    queue.erase(Key{it->second, sequence});
    timeOfSequence.erase(it);
}

bool SimScheduler::PopDue(uint64_t deadline, bool uiToo, Key& key, Event& out) {
    std::lock_guard lock(mutex);
    for (auto it = queue.begin(); it != queue.end() && it->first.first <= deadline; ++it) {
        bool ui = it->second.kind == Kind::Ui || it->second.kind == Kind::Timer;
        if (ui && !uiToo) continue;
        key = it->first;
        out = std::move(it->second);
        timeOfSequence.erase(key.second);
        queue.erase(it);
        // A held-back user-interface event may lie in the past: a tick due at 20 but taken at 50
        // leaves now at 50.
        now = std::max(now, key.first);
        return true;
    }
    return false;
}

void SimScheduler::Execute(const Key& key, Event& event) {
    switch (event.kind) {
        case Kind::Background:
        case Kind::Ui:
            event.fn();
            return;
        case Kind::Resume:
            Resume(event.timeline);
            return;
        case Kind::Timer: {
            std::function<void()> tick;
            {
                std::lock_guard lock(mutex);
                auto it = timers.find(event.timer);
                if (it == timers.end() || it->second.pending != key.second) return;
                // A thread that was blocked gets one tick, not a backlog of them; the timer keeps
                // its own rhythm.
                uint64_t period = std::max<uint32_t>(it->second.period, 1);
                // With a period of 10, a tick due at 20 and delivered at 47 is followed by one at
                // 50, not at 30 or 40. A period of 0 counts as 1, or the loop would never end.
                uint64_t next = key.first + period;
                while (next <= now) next += period;
                it->second.pending = PushLocked(next, Event{Kind::Timer, {}, {}, event.timer});
                // A copy, because the tick may stop its own timer and so erase the stored function
                // while it runs.
                tick = it->second.onTick;
            }
            tick();
            return;
        }
    }
}

// The horizon of a run of the queue, restored when it ends (runs nest: a blocking wait inside
// an event handler).
class SimScheduler::Horizon {
  public:
    Horizon(SimScheduler& owner, uint64_t deadline) : owner(owner) {
        std::lock_guard lock(owner.mutex);
        saved = owner.horizon;
        owner.horizon = deadline;
    }
    ~Horizon() {
        std::lock_guard lock(owner.mutex);
        owner.horizon = saved;
    }

  private:
    SimScheduler& owner;
    uint64_t saved;
};

bool SimScheduler::RunUntil(const std::function<bool()>& done, uint32_t maxMs) {
    uint64_t deadline = Now() + maxMs;
    if (done()) return true;
    Horizon horizon(*this, deadline);
    Key key;
    Event event;
    while (PopDue(deadline, true, key, event)) {
        Execute(key, event);
        if (done()) return true;
    }
    std::lock_guard lock(mutex);
    // A handler's own blocking wait may have carried time past the deadline: in a run from 0 with
    // maxMs 100, a handler at 90 that sleeps 50 leaves now at 140.
    now = std::max(now, deadline);
    return false;
}

void SimScheduler::RunBackgroundUntil(uint64_t deadline, const std::function<bool()>& stop) {
    // A wait for a signal ends when a worker notifies it: no worker runs ahead of it.
    Horizon horizon(*this, stop ? 0 : deadline);
    Key key;
    Event event;
    while (!(stop && stop()) && PopDue(deadline, false, key, event)) Execute(key, event);
    // A wait cut short keeps the time it was cut at: Wait(100) begun at 0 and notified at 30
    // returns at 30.
    if (stop && stop()) return;
    std::lock_guard lock(mutex);
    now = std::max(now, deadline);
}

void SimScheduler::HandBack(const std::shared_ptr<Timeline>& self) {
    self->fiber->SwitchOut();
}

void SimScheduler::Resume(const std::shared_ptr<Timeline>& timeline) {
    {
        std::lock_guard lock(mutex);
        if (timeline->finished) return;
        // Set before the switch, so that Sleep and Wait called on the fiber take the worker's
        // path.
        running = timeline;
    }
    timeline->fiber->SwitchIn();
    std::lock_guard lock(mutex);
    running.reset();
}

}  // namespace hexlift
