/*
 * Filters a HID backend so that a run sees and opens only the device it is meant for. Enumerate
 * records what is on the bus and which bootloaders to shun, Passes judges a path by that record,
 * and Open applies the same test. An enumeration has to come before the first open, because the
 * list of others is frozen from then on.
 */
#include "cli/device_choice.h"

#include <algorithm>

#include "device/device_facts.h"
#include "platform/same_letters.h"

namespace hexlift {

namespace {

bool Contains(const std::vector<std::string>& paths, const std::string& path) {
    return std::any_of(paths.begin(), paths.end(),
                       [&](const std::string& each) { return SameLetters(each, path); });
}

}  // namespace

std::vector<std::string> BootloaderPaths(const std::vector<HidInterface>& interfaces) {
    std::vector<std::string> paths;
    for (const HidInterface& each : interfaces)
        if (each.vendorId == kBootloaderVendorId && each.productId == kBootloaderProductId)
            paths.push_back(each.path);
    return paths;
}

// With A and B present and A chosen, others is {B}; after the open, A may return as C and pass
// while B still fails.
bool DeviceChoice::Passes(const std::string& path) const {
    if (opened) return !Contains(others, path);
    return !chosen || SameLetters(*chosen, path);
}

std::vector<HidInterface> DeviceChoice::Enumerate() {
    std::vector<HidInterface> present = inner->Enumerate();
    bootloaders = BootloaderPaths(present);
    chosenPresent =
        chosen && std::any_of(present.begin(), present.end(), [this](const HidInterface& each) {
            return SameLetters(each.path, *chosen);
        });
    ambiguous.clear();
    // Nothing is returned, so the caller cannot pick one by chance; the candidates stay readable
    // through Ambiguous().
    if (!opened && !chosen && bootloaders.size() > 1) {
        ambiguous = bootloaders;
        return {};
    }
    if (!opened) {
        others.clear();
        for (const std::string& path : bootloaders)
            if (!Passes(path)) others.push_back(path);
    }
    std::erase_if(present, [this](const HidInterface& each) { return !Passes(each.path); });
    return present;
}

HidOpenResult DeviceChoice::Open(const std::string& path, std::unique_ptr<HidHandle>& handle) {
    if (!Passes(path)) return HidOpenResult::NotFound;
    const HidOpenResult result = inner->Open(path, handle);
    if (result == HidOpenResult::Opened) opened = true;
    return result;
}

}  // namespace hexlift
