#pragma once
// Two copies of Hexlift (the wizard or the command line) must never talk to an R-482-6 at once:
// their commands would interleave on the wire and each would read the other's replies. Between
// phases the device leaves the bus and comes back, possibly under another path, so a lock on one
// path would not hold it; the copy that opens a device first therefore holds one lock for the
// R-482-6 until it is done with it, and any other copy finds no device meanwhile.
#include <memory>
#include <string>

#include "platform/forwarding_backend.h"

namespace hexlift {

// A lock that other processes see: taken or not, never waited for.
class DeviceLock {
  public:
    virtual ~DeviceLock() = default;
    // Takes the lock; false while another holder has it. Taking it again while held succeeds.
    virtual bool TryTake() = 0;
    virtual void Release() = 0;
};

// The user's lock for R-482-6 devices (lock_posix.cpp: a file in the runtime folder;
// lock_win32.cpp: a named mutex of the session). name: another name for tests, so that they meet no
// real copy.
std::unique_ptr<DeviceLock> MakeDeviceLock(const std::string& name = "hexlift-r482-6");

class ExclusiveBackend final : public ForwardingBackend {
  public:
    ExclusiveBackend(std::shared_ptr<HidBackend> inner, std::unique_ptr<DeviceLock> lock)
        : ForwardingBackend(std::move(inner)), lock(std::move(lock)) {}

    // Whether the last Open found the device held by another copy.
    bool HeldElsewhere() const { return heldElsewhere; }
    // The run is over: another copy may have the device. The next Open takes the lock again.
    void Release() { lock->Release(); }

    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override {
        heldElsewhere = !lock->TryTake();
        if (heldElsewhere) return HidOpenResult::NotFound;
        return inner->Open(path, handle);
    }

  private:
    const std::unique_ptr<DeviceLock> lock;
    bool heldElsewhere = false;
};

}  // namespace hexlift
