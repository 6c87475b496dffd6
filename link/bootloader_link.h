#pragma once
// The protocol engine: the current command with its attempts and time-out, the frame buffers, the
// three embedded images, the HID device and the worker that transmits, retransmits, receives and
// dispatches. The upgrade session calls SendCommand and learns the outcome from posted events.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "device/device_facts.h"
#include "device/host_timing.h"
#include "images/hex_image.h"
#include "link/frame_codec.h"
#include "link/hid_device.h"
#include "platform/clock.h"
#include "platform/hid_backend.h"
#include "platform/worker_runner.h"

namespace hexlift {

// The link's traffic: a frame written to the device or one completed from its reports.
enum class FrameDirection { Sent, Received };

// Where the worker's events go: called on the worker thread; an implementation copies what it
// needs and posts the event to the user-interface thread's queue, in call order, without waiting.
class BootEventSink {
  public:
    virtual ~BootEventSink() = default;
    // A reply: its command code and its payload (the bytes after the code, CRC
    // excluded). payload is valid only during the call.
    virtual void PostBootReply(uint8_t command, const uint8_t* payload, uint16_t count) = 0;
    // A time-out: the command that ran out of attempts.
    virtual void PostBootTimeout(uint8_t command) = 0;
    // Every frame written to the open device and every one completed from it, reported or not,
    // with the tick count of its write or completion: the message (command code and payload,
    // without the CRC). message is valid only during the call. A sink that only waits for the
    // outcome ignores them.
    virtual void PostFrame(FrameDirection /*direction*/, uint32_t /*time*/,
                           const uint8_t* /*message*/, uint16_t /*count*/) {}
};

// Threads: the user-interface thread owns the link; the worker is the one thread that StartWorker
// starts, and the events reach the user-interface thread through eventSink's queue. The
// command lock guards what both share and is never held across a device call or a sleep, so a
// call that takes it waits moments, never for the device.
class BootloaderLink {
  public:
    // User-interface thread. Loads the three embedded images (one that is missing has no records)
    // and makes the agent the current image. Opens nothing, starts no worker.
    // The worker's passes and the user-interface thread's waits for the worker run on clock.
    BootloaderLink(std::shared_ptr<HidBackend> backend, Clock& clock, WorkerRunner& runner);
    // User-interface thread. StopWorker (and so its grace when a worker runs), then the device,
    // then the images agent, bootloader, firmware.
    ~BootloaderLink();

    // User-interface thread (safe on any: it takes the command lock). Makes command the one the
    // worker sends: up to attempts tries, each awaiting a reply for timeoutMs from the end of its
    // write. A command still in its attempts is given up; no time-out is reported for it.
    // CmdJumpToApp goes out once with kJumpTimeoutMs whatever is asked, and is never reported.
    // CmdProgramFlash builds the first batch of the current image (reading up to kRecordsPerBatch
    // records); each batch's reply sends the next, and only the end of the image is reported.
    // Returns at once: false, changing nothing, for an unknown code or an image without records.
    // The outcome comes later, on eventSink: a reply event with any reply that arrives (also a
    // late one, to a command given up), a time-out event once the last attempt's time-out has
    // passed without one. Nothing goes out until a worker runs.
    bool SendCommand(uint8_t command, uint16_t attempts, uint16_t timeoutMs);
    // User-interface thread; never blocks (it reads atomics). During a transfer, the records read
    // of the current image and its line count; otherwise the attempts used and allowed of the
    // current command. Leaves both as they are while no command has been given.
    void GetProgress(int32_t& done, int32_t& total);
    // User-interface thread; returns at once. Starts the worker with eventSink and the device
    // as they are now; does nothing while one runs. Without an open device the worker writes
    // nothing and reads nothing, and each reported command ends in a time-out event.
    void StartWorker();
    // User-interface thread. Blocks for the worker's grace (kWorkerStopGraceMs), however soon it
    // ends, then for the moment the worker may hold the fence. A jump still pending is sent before
    // the worker ends. A worker that has not ended by then (stuck in a device call) is fenced off
    // and left to finish alone: it touches neither the link nor eventSink again, and the link
    // may start another worker or be destroyed at once. Never fails; does nothing without a
    // worker.
    void StopWorker();
    // StopWorker in two halves, for a caller that waits the grace on its own timer rather than
    // block: Begin asks the worker to stop and returns whether one runs; End, after the grace,
    // fences it off if it has not ended (nothing without a Begin). Between them nothing may be
    // sent.
    bool BeginStopWorker();
    void EndStopWorker();
    // Any thread; never blocks. The version in the firmware image's info text (empty without
    // one), and the bootloader image's own.
    std::string FirmwareImageVersion() const;
    std::string BootloaderImageVersion() const;

    // Points the link at the image that CmdProgramFlash and CmdReadCrc use. User-interface
    // thread, also while a worker runs: taken under the command lock, because a reply the worker
    // is dispatching (a late code-3 reply of the phase before) builds its batch from it.
    void SetCurrentImage(HexImage& image);
    // User-interface thread, the only one that sets it.
    HexImage* CurrentImage() const { return currentImage; }
    // Any thread: the tick count of the clock the worker's passes and the frames' times run on.
    uint32_t TickCount() { return clock.TickCount(); }
    // The embedded images, for SetCurrentImage and to be read; their records are the link's to
    // read while a transfer runs.
    HexImage& FirmwareImage() { return firmwareImage; }
    HexImage& BootloaderImage() { return bootloaderImage; }
    HexImage& AgentImage() { return agentImage; }
    const HexImage& FirmwareImage() const { return firmwareImage; }
    const HexImage& BootloaderImage() const { return bootloaderImage; }
    const HexImage& AgentImage() const { return agentImage; }

    // Set by the upgrade session while no worker runs. Shared, like a window handle
    // that outlives its owner: a worker that is still stopping may post to it after the session is
    // gone, and the sink then drops the event.
    std::shared_ptr<BootEventSink> eventSink;
    // Read only by SendCommand for the erase commands, which the worker never builds: set and
    // read on the user-interface thread alone.
    uint32_t eraseStart = 0;
    uint32_t eraseEnd = 0;

  private:
    // The images, then the device, which goes before them.
    HexImage firmwareImage;
    HexImage bootloaderImage;
    HexImage agentImage;

  public:
    // The device: opened and closed by the session on the user-interface thread while no worker
    // runs (see HidDevice).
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
    uint16_t txMessageLength = 0;
    uint8_t txFrame[kFrameBufferSize] = {};
    uint16_t txLength = 0;
    std::atomic<uint16_t> attemptsLeft{0};
    std::atomic<uint8_t> currentCommand{0};
    std::atomic<uint16_t> attemptLimit{0};
    uint16_t timeoutMs = 0;
    bool firstRecord = true;
    // A record read from currentImage that did not fit the batch being built; it opens the next.
    uint8_t heldRecord[kMaxRecordBytes] = {};
    uint16_t heldLength = 0;
    bool imageEnded = false;
    bool transferReported = false;  // the current transfer's end has been posted

    // The worker's own side.
    FrameDecoder decoder;
    bool awaitingReply = false;
    bool timeoutPending = false;
    uint32_t retryDeadline = 0;

    std::atomic<bool> stopRequested{false};
    std::atomic<bool> threadExited{false};
};

}  // namespace hexlift
