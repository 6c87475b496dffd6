#pragma once
// The host session for tests and tools: asks the computer for nothing and keeps every call, so
// that a test can read what a real one would have been told, and when.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host_session.h"

namespace hexlift {

struct HostCall {
    enum Kind { Begin, Progress, Failure, End, Clear } kind;
    uint32_t done = 0;
    uint32_t total = 0;
    uint32_t time = 0;  // ms, by the clock given, when the call came
};

class RecordingHostSession final : public HostSession {
  public:
    // clock: the time each call is stamped with; none stamps 0.
    explicit RecordingHostSession(Clock* clock = nullptr) : clock(clock) {}

    void BeginRun() override;
    void ShowProgress(uint32_t done, uint32_t total) override;
    void ShowFailure() override;
    void EndRun() override;
    void ClearProgress() override;

    // A run has begun and not ended.
    bool Holding() const { return holding; }
    int Count(HostCall::Kind kind) const;
    // The calls in order, one letter each (B, P, F, E, C), progress calls merged into one: "BPEC".
    std::string Summary() const;

    std::vector<HostCall> calls;

  private:
    void Add(HostCall::Kind kind, uint32_t done = 0, uint32_t total = 0);

    Clock* clock;
    bool holding = false;
};

}  // namespace hexlift
