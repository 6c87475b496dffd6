#pragma once
// A body of code with a stack of its own that runs on the calling thread, switched to and from
// explicitly: the simulated scheduler's worker timelines. Only one timeline runs at any moment, so
// a real thread per timeline buys nothing but the operating system's hand-over between threads,
// which costs tens of microseconds per turn and far more on a loaded machine.
#include <functional>
#include <memory>

namespace hexlift {

class Fiber {
  public:
    explicit Fiber(std::function<void()> body);
    // Only for a fiber that has finished or never run: the objects on the stack of one left in
    // the middle would never be destroyed.
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // From the thread itself, not from inside another fiber: runs this one until it switches out
    // or its body returns.
    void SwitchIn();
    // From inside the fiber: back to where SwitchIn was called.
    void SwitchOut();
    bool Finished() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace hexlift
