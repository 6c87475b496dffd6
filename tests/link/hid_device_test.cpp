// HidDevice over the simulated backend: reports, time-outs, discovery, paths.
#include "link/hid_device.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tests/sim/sim_host.h"

namespace hexlift::test {
namespace {

// Exercises HidDevice in two ways: most tests drive a ready-made SimHost, while those that need
// several devices or foreign interfaces build a SimHidBackend by hand and attach devices to it.
// Sent data is checked against whole 65-byte reports built by ReportOf, with the id in byte 0 and
// the data from byte 1. Waits are measured on the simulated scheduler, so elapsed times are
// compared exactly. Connection tests open the device first, then close or unplug it and look at
// what the port, the path and the removal list still show.
std::array<uint8_t, 65> ReportOf(uint8_t reportId, const Bytes& data) {
    std::array<uint8_t, 65> report;
    // Filling comes first so that whatever the data leaves over stays 0xFF: a 7-byte frame
    // occupies bytes 1 to 7, and bytes 8 to 64 are padding.
    report.fill(0xFF);
    report[0] = reportId;
    // The copy has no bounds check, so data may hold at most 64 bytes.
    std::copy(data.begin(), data.end(), report.begin() + 1);
    return report;
}

TEST(HidDevice, WriteReportsSplitsIntoPaddedReportsOfSixtyFourBytes) {
    const Bytes frame7 = {0x01, 0x10, 0x01, 0x21, 0x10, 0x10, 0x04};
    // One byte more than a report carries, so the second report holds a single data byte and 63
    // bytes of padding.
    const Bytes range65 = Pattern(65, 0x41);
    struct Case {
        const char* name;
        Bytes bytes;
        // Kept apart from the size of bytes so that 0 and -1 can be passed with a non-empty
        // buffer; both must send no report.
        int count;
        std::vector<std::array<uint8_t, 65>> expected;
    };
    const std::vector<Case> cases = {
        {"7-byte frame", frame7, 7, {ReportOf(0, frame7)}},
        {"64 bytes", Pattern(64, 1), 64, {ReportOf(0, Pattern(64, 1))}},
        {"65 bytes",
         range65,
         65,
         {ReportOf(0, Bytes(range65.begin(), range65.begin() + 64)), ReportOf(0, {range65[64]})}},
        {"count 0", frame7, 0, {}},
        {"negative count", frame7, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case keeps the reports of earlier cases out of the comparison.
        SimHost host;
        ASSERT_TRUE(host.Open());
        host.WriteReports(c.bytes.data(), c.count);
        EXPECT_EQ(host.device.OutputReports(), c.expected);
    }
}

// A worker that a stop left behind still holds the port of the device that was closed under it.
TEST(HidDevice, APortKeptPastItsDevicesCloseWritesNothingAndReadsReturnAtOnce) {
    SimHost host;
    EXPECT_EQ(host.hid.Port(), nullptr);
    ASSERT_TRUE(host.Open());
    // This shared pointer keeps the port object alive after the device has let go of its own.
    const std::shared_ptr<HidPort> port = host.hid.Port();
    ASSERT_NE(port, nullptr);
    host.hid.CloseDevice();
    EXPECT_EQ(host.hid.Port(), nullptr);
    const Bytes frame = {0x01, 0x10, 0x01, 0x21, 0x10, 0x10, 0x04};
    port->WriteReports(frame.data(), static_cast<int>(frame.size()));
    uint8_t chunk[64];
    uint64_t before = host.scheduler.Now();
    EXPECT_EQ(port->ReadReport(chunk), 0);
    // A read that times out also returns 0, so only the unmoved clock shows that this one did not
    // wait.
    EXPECT_EQ(host.scheduler.Now(), before);
    EXPECT_TRUE(host.device.OutputReports().empty());
}

TEST(HidDevice, SilentDeviceReadTimesOutAfterAHundredMillisecondsAndTheNextReadWorks) {
    SimHost host;
    ASSERT_TRUE(host.Open());
    host.device.SetSilent(true);
    host.Send(Message(1));
    uint8_t chunk[64];
    uint64_t before = host.scheduler.Now();
    EXPECT_EQ(host.ReadReport(chunk), 0);
    EXPECT_EQ(host.scheduler.Now() - before, 100u);

    host.device.SetSilent(false);
    host.Send(Message(1));
    before = host.scheduler.Now();
    ASSERT_EQ(host.ReadReport(chunk), 64);
    EXPECT_EQ(host.scheduler.Now(), before);
    const uint8_t reply[] = {0x01, 0x10, 0x01, 0x10, 0x01, 0x02, 0x43, 0x24, 0x04};
    // The read returns a full 64-byte report, but only the nine bytes of the reply are compared.
    EXPECT_TRUE(std::equal(std::begin(reply), std::end(reply), chunk));
}

TEST(HidDevice, OpenTakesTheFirstInterfaceWithTheBootloaderIds) {
    SimScheduler scheduler;
    SimDevice tooLong(scheduler, std::string(490, 'x'));  // its path passes 499 characters
    SimDevice first(scheduler, "first"), second(scheduler, "second");
    std::shared_ptr<SimHidBackend> backend = std::make_shared<SimHidBackend>();
    backend->AddForeignInterface({"/dev/hidraw-keyboard", 0x046D, 0xC31C});
    backend->AddForeignInterface({"/dev/hidraw-other", 0x04D8, 0x003D});
    // Attached ahead of the usable devices, so opening must pass over it and still succeed.
    backend->Attach(tooLong);
    backend->Attach(first);
    backend->Attach(second);
    HidDevice hid(backend);
    ASSERT_TRUE(hid.OpenDevice({}));
    EXPECT_TRUE(hid.Connected());
    EXPECT_FALSE(hid.AccessDenied());
    EXPECT_EQ(std::string(hid.DevicePath()), first.Presence()->path);
}

TEST(HidDevice, AccessDeniedOnlyWhenEveryMatchingInterfaceRefusedTheUser) {
    struct Case {
        // An empty list means no device at all, which must count as not found rather than as
        // denied.
        std::vector<bool> denied;  // one device per entry
        bool opened;
        bool accessDenied;
    };
    const Case cases[] = {
        {{}, false, false},
        {{true}, false, true},
        {{true, true}, false, true},
        {{true, false}, true, false},
    };
    for (const Case& c : cases) {
        SimScheduler scheduler;
        // Held by pointer so that a device already attached keeps its address when the vector
        // grows.
        std::vector<std::unique_ptr<SimDevice>> devices;
        std::shared_ptr<SimHidBackend> backend = std::make_shared<SimHidBackend>();
        for (size_t i = 0; i < c.denied.size(); ++i) {
            devices.push_back(std::make_unique<SimDevice>(scheduler, "d" + std::to_string(i)));
            devices.back()->SetAccessDenied(c.denied[i]);
            backend->Attach(*devices.back());
        }
        HidDevice hid(backend);
        EXPECT_EQ(hid.OpenDevice({}), c.opened);
        EXPECT_EQ(hid.AccessDenied(), c.accessDenied);
    }
}

TEST(HidDevice, MatchesDevicePathComparesTheWholePathIgnoringCase) {
    SimScheduler scheduler;
    SimDevice device(scheduler, "Boot");
    std::shared_ptr<SimHidBackend> backend = std::make_shared<SimHidBackend>();
    backend->Attach(device);
    HidDevice hid(backend);
    ASSERT_TRUE(hid.OpenDevice({}));
    const std::string path = hid.DevicePath();
    std::string upper = path;
    // The cast to unsigned char is needed because toupper is undefined for negative char values
    // other than EOF.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Without a lowercase letter in the path, the check on the uppercase form would prove nothing.
    ASSERT_NE(upper, path);

    EXPECT_TRUE(hid.MatchesDevicePath(path));
    EXPECT_TRUE(hid.MatchesDevicePath(upper));
    EXPECT_FALSE(hid.MatchesDevicePath(path.substr(0, path.size() - 1)));
    EXPECT_FALSE(hid.MatchesDevicePath(path + "0"));
    hid.CloseDevice();
    // The path is still matched after closing, so it must outlast the open handle.
    EXPECT_TRUE(hid.MatchesDevicePath(upper));
}

TEST(HidDevice, RemovalIsAnnouncedOnceToTheReceiverOfTheOpenDevice) {
    SimHost host;
    ASSERT_TRUE(host.Open());
    const std::string path = host.hid.DevicePath();
    host.device.Unplug();
    uint8_t chunk[64];
    EXPECT_EQ(host.ReadReport(chunk), 0);
    host.Send(Message(1));
    EXPECT_EQ(host.ReadReport(chunk), 0);
    // Two reads and a send followed the unplugging, yet the path may appear only once.
    EXPECT_EQ(host.removals, std::vector<std::string>{path});

    // After CloseDevice the receiver is no longer registered.
    host.device.Plug();
    ASSERT_TRUE(host.Open());
    host.hid.CloseDevice();
    host.device.Unplug();
    host.backend->Enumerate();
    // The count is still the one from the first unplugging; the second came after the close and
    // must add nothing.
    EXPECT_EQ(host.removals.size(), 1u);
}

}  // namespace
}  // namespace hexlift::test
