/*
 * Appends each host call to one list, stamped with the time, from which Count and Summary answer.
 */
#include "platform/recording/recording_host_session.h"

namespace hexlift {

void RecordingHostSession::BeginRun() {
    holding = true;
    Add(HostCall::Begin);
}

void RecordingHostSession::ShowProgress(uint32_t done, uint32_t total) {
    Add(HostCall::Progress, done, total);
}

void RecordingHostSession::ShowFailure() {
    Add(HostCall::Failure);
}

void RecordingHostSession::EndRun() {
    holding = false;
    Add(HostCall::End);
}

void RecordingHostSession::ClearProgress() {
    Add(HostCall::Clear);
}

void RecordingHostSession::Add(HostCall::Kind kind, uint32_t done, uint32_t total) {
    // Without a clock the stamp is 0.
    calls.push_back({kind, done, total, clock ? clock->TickCount() : 0});
}

int RecordingHostSession::Count(HostCall::Kind kind) const {
    int n = 0;
    for (const HostCall& call : calls) n += call.kind == kind;
    return n;
}

std::string RecordingHostSession::Summary() const {
    std::string summary;
    for (const HostCall& call : calls) {
        // The letters follow the order of HostCall::Kind; a change there must be made here too.
        const char letter = "BPFEC"[call.kind];
        // Only neighbours merge: Begin, Progress, Progress, Failure, Progress reads "BPFP".
        if (letter == 'P' && !summary.empty() && summary.back() == 'P') continue;
        summary += letter;
    }
    return summary;
}

}  // namespace hexlift
