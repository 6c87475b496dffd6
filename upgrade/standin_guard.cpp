/*
 * Settles at construction whether the wrapped backend can be reached: a refusing guard answers
 * both enumeration and opening itself, any other hands them on unchanged.
 */
#include "upgrade/standin_guard.h"

#include <cstdlib>
#include <cstring>

namespace hexlift {

namespace {

constexpr const char* kMark = " [STAND-IN FIRMWARE]";
constexpr const char* kWhat =
    "Development build: the firmware built in is a stand-in, not firmware for an R-482-6. ";
constexpr const char* kRefused =
    "It opens no device. To try it on a simulated or spare R-482-6, start it with "
    "HEXLIFT_ALLOW_STANDIN_FIRMWARE=1.";
constexpr const char* kAllowed =
    "Writing to a device is allowed: never use it on an R-482-6 that you need.";

}  // namespace

bool StandinWritesAllowed() {
    const char* value = std::getenv(kAllowStandinVariable);
    // Exact match: unset, empty, "true" or "01" all leave writing refused.
    return value && std::strcmp(value, "1") == 0;
}

StandinGuard::StandinGuard(std::shared_ptr<HidBackend> hid, const Notice& notice,
                           bool writesAllowed, bool standinBuild)
    : ForwardingBackend(std::move(hid)), refuses(standinBuild && !writesAllowed) {
    if (standinBuild) notice(kMark, std::string(kWhat) + (writesAllowed ? kAllowed : kRefused));
}

std::vector<HidInterface> StandinGuard::Enumerate() {
    if (refuses) return {};
    return inner->Enumerate();
}

HidOpenResult StandinGuard::Open(const std::string& path, std::unique_ptr<HidHandle>& handle) {
    // Refuses a path that did not come from Enumerate too, and leaves handle untouched.
    if (refuses) return HidOpenResult::NotFound;
    return inner->Open(path, handle);
}

}  // namespace hexlift
