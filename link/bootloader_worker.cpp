// The link's worker: one pass reads a report, dispatches a completed reply or reports a time-out,
// then transmits or retransmits, then sleeps 1 ms.
//
// Sharing with the user-interface thread:
// - commandMutex guards the command side (txMessage, txFrame, txLength, currentCommand, the
//   attempts, the time-out, firstRecord and currentImage's reading position). SendCommand holds it
//   while it builds a frame; the worker holds it while it handles a completed frame (DispatchReply
//   may build the next program batch) and while it decides whether to transmit. It is never held
//   across a device call or a sleep: the read happens before it is taken, and the write sends a
//   copy of the frame (txCopy) after it is released, so SendCommand may build the next frame
//   while the reports of this one go out.
// - A reply event carries the payload straight from the decoder's buffer; only the worker writes
//   that buffer, in its next read, and the sink copies the bytes before PostBootReply returns.
// - stopRequested and threadExited are atomics; GetProgress reads the counters it needs as
//   atomics too, without waiting for the worker.
//
// Forced end: a Linux thread cannot be ended from outside, so a worker that has not ended when
// StopWorker's 1000 ms are over is fenced off and left to finish alone. The fence is the session
// below, which the worker's body co-owns (the link may be destroyed right after StopWorker): the
// worker touches the link, and through it the device, the images, the clock and the sink, only
// while it holds the session's mutex and finds the session not revoked. StopWorker revokes the
// session under that mutex, so it waits at most for the pass in progress, which the read's 100 ms
// and the backend's bounded writes keep short; after that the worker can neither read, write nor
// post, and the only memory it still touches is the session itself.
#include <algorithm>
#include <cstring>

#include "link/bootloader_link.h"

namespace hexlift {

struct BootloaderLink::WorkerSession {
    std::mutex fence;
    bool revoked = false;
    std::shared_ptr<BootEventSink> sink;  // the notifyWindow the worker was started with
};

namespace {

// The codes whose outcome reaches the pages as an event.
bool IsReported(uint8_t command) {
    switch (command) {
        case CmdReadBootInfo:
        case CmdEraseFlash:
        case CmdProgramFlash:
        case CmdReadCrc:
        case CmdReadFirmwareInfo:
        case CmdEraseRangeAlt:
        case CmdEraseRange:
            return true;
        default:
            return false;
    }
}

}  // namespace

void BootloaderLink::StartWorker() {
    if (workerThread) return;
    auto session = std::make_shared<WorkerSession>();
    session->sink = notifyWindow;
    stopRequested = 0;
    workerThread = session;
    runner.Start([link = this, session] { RunWorker(link, session); });
}

void BootloaderLink::StopWorker() {
    if (!workerThread) return;
    threadExited = 0;
    stopRequested = 1;
    clock.Sleep(1000);
    bool exited = threadExited != 0;
    if (!exited) {
        Revoke(*workerThread);
        exited = threadExited != 0;
    }
    runner.Release(exited);
    workerThread.reset();
}

// Polls rather than blocks: on the simulated scheduler the worker runs only while this thread
// waits through the clock.
void BootloaderLink::Revoke(WorkerSession& session) {
    while (!session.fence.try_lock()) clock.Sleep(1);
    session.revoked = true;
    session.fence.unlock();
}

// Static, so that a worker left behind does not even call into a link that may be gone: the link
// pointer is used only under the fence.
void BootloaderLink::RunWorker(BootloaderLink* link,
                               const std::shared_ptr<WorkerSession>& session) {
    for (;;) {
        std::lock_guard fence(session->fence);
        if (session->revoked) return;
        if (link->stopRequested) {
            // The jump hands the device over to another image, and the page stops the worker
            // right after asking for it: a stop that arrives during the sleep must not swallow it.
            link->TransmitPendingJump();
            link->threadExited = 1;
            return;
        }
        link->ReceiveStep(session->sink.get());
        link->TransmitStep();
        link->clock.Sleep(1);
    }
}

void BootloaderLink::ReceiveStep(BootEventSink* sink) {
    uint16_t count = std::min<uint16_t>(hid.ReadReport(rxChunk), sizeof rxChunk);
    decoder.DecodeBytes(rxChunk, count);
    if (decoder.rxComplete) {
        bool report;
        {
            std::lock_guard lock(commandMutex);
            awaitingReply = 0;
            // A frame ends the attempts of the command on the wire, whatever code it carries. A
            // command given since then and not yet sent cannot be what it answers: it stays
            // pending and goes out in this pass rather than vanishing without an event.
            if (attemptsLeft != attemptLimit) attemptsLeft = 0;
            decoder.rxComplete = 0;
            report = DispatchReply();
        }
        // A completed frame holds at least its code and the two CRC bytes.
        if (report && sink)
            sink->PostBootReply(decoder.rxFrame[0], decoder.rxFrame + 1, decoder.rxLength - 3);
        return;
    }
    if (timeoutPending) {
        timeoutPending = 0;
        uint8_t command = currentCommand;
        if (IsReported(command) && sink) sink->PostBootTimeout(command);
    }
}

// With commandMutex held. True when the reply is to be posted.
bool BootloaderLink::DispatchReply() {
    uint8_t code = decoder.rxFrame[0];
    if (code != CmdProgramFlash) return IsReported(code);
    // The device is ready for the next batch; only the last reply of the image is reported.
    firstRecord = 0;
    bool more = SendCommandLocked(CmdProgramFlash, attemptLimit, timeoutMs);
    firstRecord = 1;
    if (more) return false;
    // The end of a transfer is reported once. Later replies of code 3 (duplicates, or the
    // answers to batches sent ahead on them) answer nothing outstanding; each reported, the page
    // would wait its reply pause for it, hundreds of times over.
    const bool first = !transferReported;
    transferReported = true;
    return first;
}

void BootloaderLink::TransmitStep() {
    uint16_t length;
    uint16_t timeout;
    {
        std::lock_guard lock(commandMutex);
        if (attemptsLeft == 0) {
            if (awaitingReply) {
                timeoutPending = 1;
                awaitingReply = 0;
            }
            return;
        }
        if (awaitingReply && clock.TickCount() <= retryDeadline) return;
        timeout = timeoutMs;
        length = ClaimTransmission();
    }
    Transmit(length, timeout);
}

void BootloaderLink::TransmitPendingJump() {
    uint16_t length;
    uint16_t timeout;
    {
        std::lock_guard lock(commandMutex);
        if (currentCommand != CmdJumpToApp || attemptsLeft == 0) return;
        timeout = timeoutMs;
        length = ClaimTransmission();
    }
    Transmit(length, timeout);
}

// With commandMutex held: takes one attempt and copies the frame for the write.
uint16_t BootloaderLink::ClaimTransmission() {
    std::memcpy(txCopy, txFrame, txLength);
    awaitingReply = 1;
    attemptsLeft = attemptsLeft - 1;
    return txLength;
}

// The deadline counts from the end of the write: the device can answer only a whole frame.
void BootloaderLink::Transmit(uint16_t length, uint16_t timeout) {
    hid.WriteReports(txCopy, length);
    retryDeadline = clock.TickCount() + timeout;
}

}  // namespace hexlift
