#pragma once
// The protocol engine: the current command with its attempts and time-out, the frame buffers, the
// three embedded images, the HID device and the worker that transmits, retransmits, receives and
// dispatches. Pages call SendCommand and learn the outcome from posted events.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "images/hex_image.h"
#include "link/device_facts.h"
#include "link/frame_codec.h"
#include "link/hid_device.h"
#include "platform/clock.h"
#include "platform/hid_backend.h"
#include "platform/worker_runner.h"

namespace hexlift {

inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t WM_BOOT_REPLY = WM_USER + 1;
inline constexpr uint32_t WM_BOOT_TIMEOUT = WM_USER + 2;

// Stands for notifyWindow. Called on the worker thread; an implementation copies what it needs
// and posts the event to the user-interface thread's queue, in call order, without waiting.
class BootEventSink {
  public:
    virtual ~BootEventSink() = default;
    // WM_BOOT_REPLY: the reply's command code and its payload (the bytes after the code, CRC
    // excluded). payload is valid only during the call.
    virtual void PostBootReply(uint8_t command, const uint8_t* payload, uint16_t count) = 0;
    // WM_BOOT_TIMEOUT: the command that ran out of attempts.
    virtual void PostBootTimeout(uint8_t command) = 0;
};

class BootloaderLink {
  public:
    BootloaderLink(HidBackend& backend, Clock& clock, WorkerRunner& runner);
    ~BootloaderLink();  // StopWorker, then the device, then the images agent, bootloader, firmware

    bool SendCommand(uint8_t command, uint16_t attempts, uint16_t timeoutMs);
    void GetProgress(int32_t& done, int32_t& total);
    void StartWorker();
    void StopWorker();
    std::string FirmwareImageVersion() const;
    std::string BootloaderImageVersion() const;

    // Points the link at the image that CmdProgramFlash and CmdReadCrc use. User-interface
    // thread, also while a worker runs: taken under the command lock, because a reply the worker
    // is dispatching (a late code-3 reply of the phase before) builds its batch from it.
    void SetCurrentImage(HexImage& image);
    // User-interface thread, the only one that sets it.
    HexImage* CurrentImage() const { return currentImage; }

    // Set by the pages (notifyWindow only while no worker runs). Shared, like a window handle
    // that outlives its page: a worker that is still stopping may post to it after the page is
    // gone, and the sink then drops the event.
    std::shared_ptr<BootEventSink> notifyWindow;
    // Read only by SendCommand for the erase commands, which the worker never builds: set and
    // read on the user-interface thread alone.
    uint32_t eraseStart = 0;
    uint32_t eraseEnd = 0;

    FlashImage flashImage;  // declared before the images: they parse into it
    HexImage firmwareImage;
    HexImage bootloaderImage;
    HexImage agentImage;
    HidDevice hid;

  private:
    struct WorkerSession;  // the fence between a worker and the link; see bootloader_worker.cpp

    bool SendCommandLocked(uint8_t command, uint16_t attempts, uint16_t timeout);
    size_t BuildProgramBatch();
    static void RunWorker(BootloaderLink* link, const std::shared_ptr<WorkerSession>& session);
    void ReceiveStep(WorkerSession& session, uint16_t count);
    uint16_t TransmitStep(WorkerSession& session, uint16_t& timeout);
    bool DispatchReply();
    uint16_t ClaimPendingJump(WorkerSession& session, uint16_t& timeout);
    uint16_t ClaimTransmission(WorkerSession& session, uint16_t& timeout);
    void Revoke(WorkerSession& session);

    Clock& clock;
    WorkerRunner& runner;
    // The running worker's session, or none.
    std::shared_ptr<WorkerSession> workerThread;

    // The command side, shared by SendCommand (either thread) and the worker's steps. GetProgress
    // reads the three atomics without taking the mutex.
    std::mutex commandMutex;
    HexImage* currentImage;
    uint8_t txMessage[kFrameBufferSize] = {};
    uint8_t txFrame[kFrameBufferSize] = {};
    uint16_t txLength = 0;
    std::atomic<uint16_t> attemptsLeft{0};
    std::atomic<uint8_t> currentCommand{0};
    std::atomic<uint16_t> attemptLimit{0};
    uint16_t timeoutMs = 0;
    uint8_t firstRecord = 1;
    // A record read from currentImage that did not fit the batch being built; it opens the next.
    uint8_t heldRecord[kMaxRecordBytes] = {};
    uint16_t heldLength = 0;
    bool imageEnded = false;
    bool transferReported = false;  // the current transfer's end has been posted

    // The worker's own side.
    FrameDecoder decoder;
    uint32_t awaitingReply = 0;
    uint8_t timeoutPending = 0;
    uint32_t retryDeadline = 0;

    std::atomic<uint8_t> stopRequested{0};
    std::atomic<uint8_t> threadExited{0};
};

}  // namespace hexlift
