// The link's worker: one pass reads a report, dispatches a completed reply or reports a time-out,
// then transmits or retransmits, then sleeps 1 ms.
//
// Sharing with the user-interface thread:
// - commandMutex guards the command side (txMessage, txFrame, txLength, currentCommand, the
//   attempts, the time-out, firstRecord, currentImage and its reading position). SendCommand
//   holds it while it builds a frame; the worker holds it while it handles a completed frame
//   (DispatchReply may build the next program batch) and while it decides whether to transmit.
//   It is never held across a device call or a sleep: the write sends a copy of the frame, so
//   SendCommand may build the next frame while the reports of this one go out.
// - A reply event carries the payload straight from the decoder's buffer; only the worker writes
//   that buffer, in its next pass, and the sink copies the bytes before PostBootReply returns.
// - stopRequested and threadExited are atomics; GetProgress reads the counters it needs as
//   atomics too, without waiting for the worker.
//
// Forced end: a Linux thread cannot be ended from outside, so a worker that has not ended when
// StopWorker's 1000 ms are over is fenced off and left to finish alone. The fence is the session
// below, which the worker's body co-owns (the link may be destroyed right after StopWorker): the
// worker touches the link only while it holds the session's mutex and finds the session not
// revoked. The worker never holds that mutex across a device call or a sleep, so revoking waits
// for no read or write, however long a stalled device keeps it: StopWorker returns on time. What
// a call in progress uses is the session's own (the port, the report buffers, the clock), and the
// port closes its handle only once that call has returned.
#include <algorithm>
#include <cstring>

#include "link/bootloader_link.h"

namespace hexlift {

struct BootloaderLink::WorkerSession {
    WorkerSession(Clock& clock, std::shared_ptr<BootEventSink> sink, std::shared_ptr<HidPort> port)
        : clock(clock), sink(std::move(sink)), port(std::move(port)) {}

    std::mutex fence;
    bool revoked = false;
    Clock& clock;
    std::shared_ptr<BootEventSink> sink;  // the eventSink the worker was started with
    std::shared_ptr<HidPort> port;        // the device as it was open at the start; or none
    uint8_t rxChunk[64] = {};
    uint8_t txCopy[kFrameBufferSize] = {};
    // The message of the frame in txCopy, for the sink.
    uint8_t txMessageCopy[kFrameBufferSize] = {};
    uint16_t txMessageLength = 0;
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
    auto session = std::make_shared<WorkerSession>(clock, eventSink, hid.Port());
    stopRequested = false;
    workerThread = session;
    runner.Start([link = this, session] { RunWorker(link, session); });
}

void BootloaderLink::StopWorker() {
    if (!BeginStopWorker()) return;
    clock.Sleep(kWorkerStopGraceMs);
    EndStopWorker();
}

bool BootloaderLink::BeginStopWorker() {
    if (!workerThread) return false;
    threadExited = false;
    stopRequested = true;
    return true;
}

void BootloaderLink::EndStopWorker() {
    if (!workerThread) return;
    bool exited = threadExited;
    if (!exited) {
        Revoke(*workerThread);
        exited = threadExited;
    }
    runner.Release(exited);
    workerThread.reset();
}

// Polls rather than blocks: on the simulated scheduler the worker runs only while this thread
// waits through the clock. The worker holds the fence only for moments without device calls.
void BootloaderLink::Revoke(WorkerSession& session) {
    while (!session.fence.try_lock()) clock.Sleep(1);
    session.revoked = true;
    session.fence.unlock();
}

// Static, so that a worker left behind does not even call into a link that may be gone: the link
// pointer is used only under the fence. Each pass: read (outside the fence), handle what came and
// decide what to send (inside), write (outside), then note the deadline (inside), sleep 1 ms.
void BootloaderLink::RunWorker(BootloaderLink* link,
                               const std::shared_ptr<WorkerSession>& session) {
    WorkerSession& s = *session;
    for (;;) {
        uint16_t length = 0;
        uint16_t timeout = 0;
        bool stopping;
        {
            std::lock_guard fence(s.fence);
            if (s.revoked) return;
            // The jump hands the device over to another image, and the page stops the worker
            // right after asking for it: a stop that arrives during the sleep must not swallow it.
            stopping = link->stopRequested;
            if (stopping) length = link->ClaimPendingJump(s, timeout);
        }
        if (!stopping) {
            uint16_t count = s.port ? s.port->ReadReport(s.rxChunk) : 0;
            std::lock_guard fence(s.fence);
            if (s.revoked) return;
            link->ReceiveStep(s, count);
            length = link->TransmitStep(s, timeout);
        }
        if (length != 0) {
            const bool written = s.port && s.port->WriteReports(s.txCopy, length);
            std::lock_guard fence(s.fence);
            if (s.revoked) return;
            if (written && s.sink)
                s.sink->PostFrame(FrameDirection::Sent, s.clock.TickCount(), s.txMessageCopy,
                                  s.txMessageLength);
            // The deadline counts from the end of the write: the device can answer only a whole
            // frame.
            link->retryDeadline = s.clock.TickCount() + timeout;
        }
        if (stopping) {
            std::lock_guard fence(s.fence);
            if (!s.revoked) link->threadExited = true;
            return;
        }
        s.clock.Sleep(1);
    }
}

void BootloaderLink::ReceiveStep(WorkerSession& session, uint16_t count) {
    decoder.DecodeBytes(session.rxChunk, std::min<uint16_t>(count, sizeof session.rxChunk));
    BootEventSink* sink = session.sink.get();
    if (decoder.rxComplete) {
        bool report;
        {
            std::lock_guard lock(commandMutex);
            awaitingReply = false;
            // A frame ends the attempts of the command on the wire, whatever code it carries. A
            // command given since then and not yet sent cannot be what it answers: it stays
            // pending and goes out in this pass rather than vanishing without an event.
            if (attemptsLeft != attemptLimit) attemptsLeft = 0;
            decoder.rxComplete = false;
            report = DispatchReply();
        }
        // A completed frame holds at least its code and the two CRC bytes.
        if (sink)
            sink->PostFrame(FrameDirection::Received, session.clock.TickCount(), decoder.rxFrame,
                            uint16_t(decoder.rxLength - 2));
        if (report && sink)
            sink->PostBootReply(decoder.rxFrame[0], decoder.rxFrame + 1, decoder.rxLength - 3);
        return;
    }
    if (timeoutPending) {
        timeoutPending = false;
        uint8_t command = currentCommand;
        if (IsReported(command) && sink) sink->PostBootTimeout(command);
    }
}

// With commandMutex held. True when the reply is to be posted.
bool BootloaderLink::DispatchReply() {
    uint8_t code = decoder.rxFrame[0];
    if (code != CmdProgramFlash) return IsReported(code);
    // The device is ready for the next batch; only the last reply of the image is reported.
    firstRecord = false;
    bool more = SendCommandLocked(CmdProgramFlash, attemptLimit, timeoutMs);
    firstRecord = true;
    if (more) return false;
    // The end of a transfer is reported once. Later replies of code 3 (duplicates, or the
    // answers to batches sent ahead on them) answer nothing outstanding; each reported, the page
    // would wait its reply pause for it, hundreds of times over.
    const bool first = !transferReported;
    transferReported = true;
    return first;
}

// The bytes of the session's txCopy to write in this pass (0: nothing), with their time-out.
uint16_t BootloaderLink::TransmitStep(WorkerSession& session, uint16_t& timeout) {
    std::lock_guard lock(commandMutex);
    if (attemptsLeft == 0) {
        if (awaitingReply) {
            timeoutPending = true;
            awaitingReply = false;
        }
        return 0;
    }
    if (awaitingReply && session.clock.TickCount() <= retryDeadline) return 0;
    return ClaimTransmission(session, timeout);
}

uint16_t BootloaderLink::ClaimPendingJump(WorkerSession& session, uint16_t& timeout) {
    std::lock_guard lock(commandMutex);
    if (currentCommand != CmdJumpToApp || attemptsLeft == 0) return 0;
    return ClaimTransmission(session, timeout);
}

// With commandMutex held: takes one attempt and copies the frame for the write.
uint16_t BootloaderLink::ClaimTransmission(WorkerSession& session, uint16_t& timeout) {
    std::memcpy(session.txCopy, txFrame, txLength);
    std::memcpy(session.txMessageCopy, txMessage, txMessageLength);
    session.txMessageLength = txMessageLength;
    awaitingReply = true;
    attemptsLeft = attemptsLeft - 1;
    timeout = timeoutMs;
    return txLength;
}

}  // namespace hexlift
