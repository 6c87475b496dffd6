#pragma once
// The real HID seam on Windows: SetupAPI lists the HID interfaces present, "HID.DLL" (loaded at
// run time from the system folder only, so that a system without it still starts and simply finds
// no device) tells their IDs, and the device path is used with overlapped file I/O.
//
// Removal: the device-interface notifications of the HID class go to a message-only window that
// the backend makes on the user-interface thread; it grants every removal request and hands each
// removal notice (query-remove to type-specific) with its interface name to the receiver, on the
// user-interface thread. Which of them concerns the open device is the receiver's question
// (HidDevice::MatchesDevicePath).
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/hid_backend.h"

namespace hexlift {

class Win32HidBackend final : public HidBackend {
  public:
    // hidLibrary: the HID support library to load; a test may name one that does not exist.
    explicit Win32HidBackend(const char* hidLibrary = "HID.DLL");
    ~Win32HidBackend() override;  // drops the window and unloads the library
    Win32HidBackend(const Win32HidBackend&) = delete;
    Win32HidBackend& operator=(const Win32HidBackend&) = delete;

    // Opens each interface to ask its IDs; one that cannot be opened (a keyboard, say, which
    // Windows keeps to itself) is left out.
    std::vector<HidInterface> Enumerate() override;
    // Two overlapped file handles on the path, one for writing, one for reading.
    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override;
    void Close(std::unique_ptr<HidHandle> handle) override;
    // Overlapped, waited for at most kWriteTimeoutMs: a device that takes no output report
    // (stalled, or a hung endpoint) fails the write then, rather than holding the worker for good.
    // The write is cancelled, and the cancellation has completed, before the report buffer is given
    // up. An unplugged device fails it at once.
    bool Write(HidHandle& handle, const uint8_t (&report)[65]) override;
    // An overlapped read; when timeoutMs runs out it is cancelled, and the cancellation has
    // completed before the report buffer is given up.
    int Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) override;
    // Makes the notification window for the HID class while a receiver is set, and drops it when
    // the receiver is cleared.
    void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) override;

    // The window's message handler, on the user-interface thread.
    void OnDeviceChange(unsigned long event, const void* data);

  private:
    struct Library;
    struct Device;
    void DropWindow();

    std::unique_ptr<Library> hid;
    void* window = nullptr;
    void* notification = nullptr;
    std::mutex receiverMutex;
    std::function<void(const std::string& path)> removalReceiver;
};

}  // namespace hexlift
