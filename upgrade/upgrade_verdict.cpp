/*
 * Turns the outcome of an upgrade run into text: fixed keys and sentences for its kind and cause,
 * and advice on what to do next. The functions keep no state and don't call each other, so they
 * can be used in any order. The key and cause functions map one enum value each, while the advice
 * combines the verdict's kind, device and cause. The verdict's own statusText and infoText are
 * neither read nor filled here.
 */
#include "upgrade/upgrade_verdict.h"

#include "device/host_timing.h"

namespace hexlift {

const char* VerdictCauseKey(VerdictCause cause) {
    switch (cause) {
        case VerdictCause::NotBackAfterJump:
            return "not-back-after-jump";
        case VerdictCause::WrongImage:
            return "wrong-image";
        case VerdictCause::CrcMismatch:
            return "crc-mismatch";
        case VerdictCause::DeviceRemoved:
            return "device-removed";
        case VerdictCause::NoAnswer:
            return "no-answer";
        case VerdictCause::StepTooLong:
            return "step-too-long";
        case VerdictCause::StoppedByUser:
            return "stopped-by-user";
        case VerdictCause::StoppedBySignal:
            return "stopped-by-signal";
        // None leaves the switch and shares the final return with any value outside the enum. With
        // no default label, compilers can warn when a new cause has no case here.
        case VerdictCause::None:
            break;
    }
    return "none";
}

std::string VerdictCauseText(VerdictCause cause) {
    switch (cause) {
        case VerdictCause::NotBackAfterJump:
            return "the R-482-6 did not come back after it was told to start the image just "
                   "written";
        case VerdictCause::WrongImage:
            return "the R-482-6 came back running another image than the one that writes the "
                   "next";
        case VerdictCause::CrcMismatch:
            return "what the R-482-6 holds is not what was sent (its checksum differs)";
        case VerdictCause::DeviceRemoved:
            return "the R-482-6 went away (the cable was pulled, the power cut or a hub dropped "
                   "it)";
        case VerdictCause::NoAnswer:
            return "the R-482-6 stopped answering";
        case VerdictCause::StepTooLong:
            // The figure is derived from kWatchdogMs, so the sentence follows a change to that
            // limit.
            return "a step took longer than " + std::to_string(kWatchdogMs / 1000) + " seconds";
        case VerdictCause::StoppedByUser:
            return "stopped by the user";
        case VerdictCause::StoppedBySignal:
            return "stopped because the system asked the program to end";
        case VerdictCause::None:
            break;
    }
    return "no failure";
}

const char* VerdictKey(VerdictKind kind) {
    switch (kind) {
        case VerdictKind::Upgraded:
            return "upgraded";
        case VerdictKind::NothingToDo:
            return "nothing-to-do";
        case VerdictKind::Failed:
            return "failed";
        case VerdictKind::Cancelled:
            return "cancelled";
        case VerdictKind::None:
            break;
    }
    return "none";
}

// Only Failed and Cancelled get past the first check; an empty result means there is nothing to
// advise. The device mode then picks the main advice, and the cause may add a sentence.
std::string NextStepAdvice(const UpgradeVerdict& verdict) {
    if (verdict.kind == VerdictKind::Upgraded || verdict.kind == VerdictKind::NothingToDo ||
        verdict.kind == VerdictKind::None)
        return "";
    std::string advice;
    switch (verdict.device) {
        case DeviceMode::Agent:
            advice =
                "Leave the R-482-6 connected and run the upgrade again: it resumes the "
                "unfinished bootloader upgrade.";
            break;
        case DeviceMode::Bootloader:
            advice =
                "Leave the R-482-6 as it is (do not switch it off and on without SHIFT held) and "
                "run the upgrade again: a second run finishes it.";
            break;
        // Unknown, the initial value of the device field, lands here with every mode not named
        // above, so the advice assumes nothing about the device's state and starts from entering
        // bootloader mode by hand.
        default:
            advice =
                "Do not switch the R-482-6 on without SHIFT held. Put it back into bootloader "
                "mode (power it off, hold SHIFT, power it on with SHIFT held, connect it by USB) "
                "and run the upgrade again: a second run finishes it.";
            break;
    }
    // These causes add port advice whatever the mode. Failed with Agent and NoAnswer gives the
    // resume text plus this sentence; with CrcMismatch it gives the resume text alone. The leading
    // space separates the two sentences.
    if (verdict.cause == VerdictCause::DeviceRemoved || verdict.cause == VerdictCause::NoAnswer ||
        verdict.cause == VerdictCause::NotBackAfterJump)
        advice += " Plug it into a port of the computer itself rather than a hub.";
    return advice;
}

}  // namespace hexlift
