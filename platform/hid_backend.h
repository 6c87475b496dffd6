#pragma once
// The HID seam: what the transport needs of the platform's HID stack. Real: hidapi on hidraw
// (platform/hidapi); SetupAPI, "HID.DLL" and file I/O on Windows (platform/win32). Simulated: the
// device simulator (sim/).
//
// Interfaces are used through handles, several of which may be open at once: a worker that a stop
// had to leave behind may still be inside a Write or Read on one handle while the user-interface
// thread opens the device again. The caller (link/HidPort) guarantees:
// - one call at a time on a handle;
// - Close(handle) once per handle, never while a Write or Read on that handle runs. It may come
//   from a worker thread (the one whose call outlived the stop, as the call returns), while the
//   user-interface thread enumerates or opens other handles.
//
// Ownership: a backend is shared (std::shared_ptr), and whatever holds one of its handles holds
// the backend too, a worker left behind included. So the backend outlives every handle and every
// worker, and nothing calls it after it is gone; its destructor runs on whichever thread lets go
// last, which may be such a worker.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hexlift {

struct HidInterface {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

enum class HidOpenResult { Opened, NotFound, AccessDenied };

// An interface that Open opened; what it holds is the backend's own business.
struct HidHandle {
    virtual ~HidHandle() = default;
};

class HidBackend {
  public:
    HidBackend() = default;
    HidBackend(const HidBackend&) = delete;
    HidBackend& operator=(const HidBackend&) = delete;
    virtual ~HidBackend() = default;
    // User-interface thread. The HID interfaces present now, in the platform's enumeration order.
    // Never fails: an empty list when nothing can be listed.
    virtual std::vector<HidInterface> Enumerate() = 0;
    // User-interface thread. Opens path for reading and writing into handle (set only when
    // Opened); handles opened before stay open. AccessDenied: the node exists but this user may
    // not open it.
    virtual HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) = 0;
    // Closes a handle this backend opened; see above for the thread.
    virtual void Close(std::unique_ptr<HidHandle> handle) = 0;
    // Worker thread. Writes one output report: byte 0 the report ID, then 64 data bytes. Returns
    // false on error (unplugged, stalled past the platform's transfer time-out). Should be
    // bounded in time; the link does not rely on it: a stop never waits for a write.
    virtual bool Write(HidHandle& handle, const uint8_t (&report)[65]) = 0;
    // Worker thread. Reads one input report's 64 data bytes. Returns 64 when a report came, 0 when
    // timeoutMs passed without one, -1 on error (unplugged: may return at once).
    virtual int Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) = 0;
    // User-interface thread. receiver(path) is called, on whichever thread notices it, when the
    // interface opened last disappears; on Windows, for every removal notice of a HID interface,
    // whose name the sheet compares with the open one. An empty function unregisters.
    virtual void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) = 0;
};

}  // namespace hexlift
