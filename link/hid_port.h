#pragma once
// One open interface of the bootloader and the call in progress on it. The HidDevice and the
// worker that uses the interface share the port, so that a worker a stop had to leave behind
// (no thread is ended from outside: ThreadRunner detaches it) finishes its call on a handle that
// is still open: a close asked for during a call happens when that call returns, on the thread
// that made it. The port holds the backend too, so that this last call and the close still find
// it.
//
// One worker at a time makes the calls; a worker left behind makes no call after the one it is
// in, since the link has fenced it off.
#include <cstdint>
#include <memory>
#include <mutex>

#include "device/host_timing.h"
#include "platform/hid_backend.h"

namespace hexlift {

class HidPort {
  public:
    HidPort(std::shared_ptr<HidBackend> backend, std::unique_ptr<HidHandle> handle);
    ~HidPort();
    HidPort(const HidPort&) = delete;
    HidPort& operator=(const HidPort&) = delete;

    // Worker thread. count bytes as 65-byte output reports, the last padded with 0xFF. Gives up
    // the rest of the frame at the first report that fails: the link retransmits the whole frame
    // at its deadline, and a stalled endpoint would otherwise stall each report in turn. True when
    // every report was written.
    bool WriteReports(const uint8_t* bytes, int count);
    // Worker thread. 64, or 0 after at most kReadTimeoutMs (at once once closed).
    uint16_t ReadReport(uint8_t* dest);
    // User-interface thread. Closes the handle now, or as the call in progress returns; no call
    // starts after it.
    void Close();

  private:
    HidHandle* BeginCall();
    void EndCall();

    const std::shared_ptr<HidBackend> backend;
    std::mutex mutex;
    std::unique_ptr<HidHandle> handle;  // none once closed
    bool inCall = false;
    bool closeWanted = false;
};

}  // namespace hexlift
