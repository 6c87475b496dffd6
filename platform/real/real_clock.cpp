/*
 * Supplies time, sleeping and signals from the standard library, with signals built on a condition
 * variable and a flag.
 */
#include "platform/real/real_clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace hexlift {

namespace {

class CvSignal final : public Signal {
  public:
    void Notify() override {
        std::lock_guard lock(mutex);
        notified = true;
        wake.notify_all();
    }

    // The flag keeps a Notify that comes before Wait, and several before one Wait count as one.
    // Wait clears it under the lock, so each success consumes the notification.
    bool Wait(uint32_t timeoutMs) override {
        std::unique_lock lock(mutex);
        bool got =
            wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return notified; });
        notified = false;
        return got;
    }

  private:
    std::mutex mutex;
    std::condition_variable wake;
    bool notified = false;
};

}  // namespace

uint32_t RealClock::TickCount() {
    using namespace std::chrono;
    // Wraps after 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RealClock::Sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::unique_ptr<Signal> RealClock::MakeSignal() {
    return std::make_unique<CvSignal>();
}

}  // namespace hexlift
