// The real hidapi backend, with no device attached.
#include "platform/hidapi/hidapi_backend.h"

#include <gtest/gtest.h>

#include "link/hid_device.h"

namespace hexlift {
namespace {

// Other HID interfaces may be listed on the machine, so the loop rules out only the bootloader's
// vendor and product pair. With such a device attached, the test fails.
TEST(HidapiBackend, EnumeratesWithoutTheDeviceAndFindsNothingToOpen) {
    auto backend = std::make_shared<HidapiBackend>();
    for (const HidInterface& present : backend->Enumerate())
        EXPECT_FALSE(present.vendorId == kBootloaderVendorId &&
                     present.productId == kBootloaderProductId)
            << present.path;
    HidDevice hid(backend);
    EXPECT_FALSE(hid.OpenDevice({}));
    EXPECT_FALSE(hid.AccessDenied());
    std::unique_ptr<HidHandle> handle;
    // A missing node must come back as NotFound, with the handle left null.
    EXPECT_EQ(backend->Open("/dev/hexlift-no-such-node", handle), HidOpenResult::NotFound);
    EXPECT_EQ(handle, nullptr);
}

}  // namespace
}  // namespace hexlift
