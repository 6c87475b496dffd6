#pragma once
// The HID seam: what the transport needs of the platform's HID stack. Real: hidapi on hidraw
// (platform/hidapi); SetupAPI, "HID.DLL" and file I/O on Windows (platform/win32). Simulated: the
// device simulator (sim/).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hexlift {

struct HidInterface {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

enum class HidOpenResult { Opened, NotFound, AccessDenied };

class HidBackend {
public:
    virtual ~HidBackend() = default;
    // User-interface thread, while no worker runs. The HID interfaces present now, in the
    // platform's enumeration order. Never fails: an empty list when nothing can be listed.
    virtual std::vector<HidInterface> Enumerate() = 0;
    // User-interface thread, while no worker runs. Opens path for reading and writing, closing
    // whatever was open before. AccessDenied: the node exists but this user may not open it.
    virtual HidOpenResult Open(const std::string& path) = 0;
    // User-interface thread, while no worker runs. Closes the open interface; nothing when closed.
    virtual void Close() = 0;
    // Worker thread. Writes one output report: byte 0 the report ID, then 64 data bytes. Returns
    // false on error (closed, unplugged); bounded in time, it never blocks indefinitely.
    virtual bool Write(const uint8_t (&report)[65]) = 0;
    // Worker thread. Reads one input report's 64 data bytes. Returns 64 when a report came, 0 when
    // timeoutMs passed without one, -1 on error (closed, unplugged: may return at once).
    virtual int Read(uint8_t (&data)[64], uint32_t timeoutMs) = 0;
    // User-interface thread. receiver(path) is called, on whichever thread notices it, when the
    // open interface disappears; on Windows, for every removal notice of a HID interface, whose
    // name the sheet compares with the open one. An empty function unregisters.
    virtual void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) = 0;
};

}  // namespace hexlift
