#pragma once
// The link as the connect page leaves it once it has found the device.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "link/bootloader_link.h"

namespace hexlift::test {

// Opens the device, hands the events to `sink` and starts the worker.
inline testing::AssertionResult Connect(BootloaderLink& link, std::shared_ptr<BootEventSink> sink) {
    if (!link.hid.OpenDevice({})) return testing::AssertionFailure() << "the device did not open";
    link.eventSink = std::move(sink);
    link.StartWorker();
    return testing::AssertionSuccess();
}

}  // namespace hexlift::test
