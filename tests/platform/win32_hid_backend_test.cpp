// The Windows HID backend under Wine, for real: the device is a named pipe that the test serves,
// standing in for the interface path (two pipe instances for the backend's two handles, one
// 65-byte message per report); enumeration goes through Wine's SetupAPI and "HID.DLL".
#include "platform/win32/win32_hid_backend.h"

#include <gtest/gtest.h>
#include <windows.h>
// dbt.h needs windows.h first
#include <dbt.h>

#include <chrono>
#include <string>
#include <vector>

#include "link/hid_device.h"
#include "platform/win32/dll_search.h"

namespace hexlift {
namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point since) {
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// The device end: two pipe instances, told apart by which one the backend's write reaches.
class PipeDevice {
  public:
    PipeDevice() {
        static int serial = 0;
        path = "\\\\.\\pipe\\hexlift-hid-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(++serial);
        for (HANDLE& end : ends)
            end = CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 2, 4096,
                                   4096, 0, nullptr);
    }
    ~PipeDevice() { Vanish(); }

    // After the backend's first write: which end is its writing handle's.
    bool FindEnds() {
        for (int i = 0; i < 2; ++i) {
            DWORD available = 0;
            if (PeekNamedPipe(ends[i], nullptr, 0, nullptr, &available, nullptr) && available) {
                hostWrites = ends[i];
                hostReads = ends[1 - i];
                return true;
            }
        }
        return false;
    }
    std::vector<uint8_t> Received() {
        std::vector<uint8_t> message(128);
        DWORD count = 0;
        if (!ReadFile(hostWrites, message.data(), DWORD(message.size()), &count, nullptr))
            return {};
        message.resize(count);
        return message;
    }
    void Send(const std::vector<uint8_t>& message) {
        DWORD count = 0;
        ASSERT_TRUE(WriteFile(hostReads, message.data(), DWORD(message.size()), &count, nullptr));
    }
    void Vanish() {
        for (HANDLE& end : ends) {
            if (end != INVALID_HANDLE_VALUE) CloseHandle(end);
            end = INVALID_HANDLE_VALUE;
        }
    }

    std::string path;
    HANDLE ends[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
    HANDLE hostWrites = INVALID_HANDLE_VALUE;
    HANDLE hostReads = INVALID_HANDLE_VALUE;
};

std::vector<uint8_t> Report(uint8_t first) {
    std::vector<uint8_t> report(65);
    report[0] = 0x00;
    for (int i = 1; i < 65; ++i) report[i] = uint8_t(first + i);
    return report;
}

class Win32HidBackendPipe : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(device.ends[1], INVALID_HANDLE_VALUE);
        ASSERT_EQ(backend.Open(device.path, handle), HidOpenResult::Opened);
        uint8_t report[65];
        std::vector<uint8_t> bytes = Report(0x10);
        std::copy(bytes.begin(), bytes.end(), report);
        ASSERT_TRUE(backend.Write(*handle, report));
        ASSERT_TRUE(device.FindEnds());
        ASSERT_EQ(device.Received(), bytes);
    }

    void TearDown() override {
        if (handle) backend.Close(std::move(handle));
    }

    PipeDevice device;
    Win32HidBackend backend;
    std::unique_ptr<HidHandle> handle;
    uint8_t data[64] = {};
};

TEST_F(Win32HidBackendPipe, WritesEachReportAsOne65ByteMessage) {
    uint8_t report[65];
    std::vector<uint8_t> bytes = Report(0xA0);
    std::copy(bytes.begin(), bytes.end(), report);
    EXPECT_TRUE(backend.Write(*handle, report));
    EXPECT_TRUE(backend.Write(*handle, report));
    EXPECT_EQ(device.Received(), bytes);
    EXPECT_EQ(device.Received(), bytes);
}

TEST_F(Win32HidBackendPipe, ReadGivesTheDataAfterTheReportId) {
    device.Send(Report(0x40));
    EXPECT_EQ(backend.Read(*handle, data, 100), 64);
    std::vector<uint8_t> expected = Report(0x40);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 64),
              std::vector<uint8_t>(expected.begin() + 1, expected.end()));
}

TEST_F(Win32HidBackendPipe, SilenceEndsTheReadAfter100MsAndTheCancelledReadTakesNothing) {
    for (int round = 0; round < 3; ++round) {
        auto start = Clock::now();
        EXPECT_EQ(backend.Read(*handle, data, 100), 0);
        long waited = ElapsedMs(start);
        EXPECT_GE(waited, 90);
        EXPECT_LT(waited, 1000);
    }
    // A report sent after the cancelled reads reaches the next read whole.
    device.Send(Report(0x70));
    EXPECT_EQ(backend.Read(*handle, data, 100), 64);
    EXPECT_EQ(data[0], 0x71);
    EXPECT_EQ(data[63], uint8_t(0x70 + 64));
}

TEST_F(Win32HidBackendPipe, VanishedDeviceFailsReadsAndWritesWithoutWaiting) {
    device.Vanish();
    auto start = Clock::now();
    EXPECT_EQ(backend.Read(*handle, data, 5000), -1);
    uint8_t report[65] = {};
    EXPECT_FALSE(backend.Write(*handle, report));
    EXPECT_LT(ElapsedMs(start), 1000);
}

// A device that takes no output report (a pipe without buffer that nobody reads): the write fails
// after its 1000 ms, and the handle is as good as before.
TEST(Win32HidBackend, WriteToADeviceThatTakesNothingFailsAfterItsTimeOut) {
    const std::string path =
        "\\\\.\\pipe\\hexlift-hid-stalled-" + std::to_string(GetCurrentProcessId());
    HANDLE ends[2];
    for (HANDLE& end : ends)
        end = CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX,
                               PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 2, 0, 0, 0,
                               nullptr);
    Win32HidBackend backend;
    std::unique_ptr<HidHandle> handle;
    ASSERT_EQ(backend.Open(path, handle), HidOpenResult::Opened);
    uint8_t report[65] = {};
    for (int round = 0; round < 2; ++round) {
        auto start = Clock::now();
        EXPECT_FALSE(backend.Write(*handle, report));
        long waited = ElapsedMs(start);
        EXPECT_GE(waited, 990);
        EXPECT_LT(waited, 2000);
    }
    uint8_t data[64];
    EXPECT_EQ(backend.Read(*handle, data, 50), 0);
    backend.Close(std::move(handle));
    for (HANDLE end : ends) CloseHandle(end);
}

TEST(Win32HidBackend, OpenOfAPathThatIsNotThereFindsNothing) {
    Win32HidBackend backend;
    std::unique_ptr<HidHandle> handle;
    EXPECT_EQ(backend.Open("\\\\.\\pipe\\hexlift-no-such-device", handle), HidOpenResult::NotFound);
    EXPECT_EQ(handle, nullptr);
}

// Wine's SetupAPI and "HID.DLL", with no device attached; and a system without "HID.DLL".
TEST(Win32HidBackend, FindsNoBootloaderAndSaysSoCleanly) {
    for (const char* library : {"HID.DLL", "hexlift-no-such-hid.dll"}) {
        SCOPED_TRACE(library);
        auto backend = std::make_shared<Win32HidBackend>(library);
        for (const HidInterface& present : backend->Enumerate()) {
            EXPECT_FALSE(present.path.empty());
            EXPECT_FALSE(present.vendorId == kBootloaderVendorId &&
                         present.productId == kBootloaderProductId);
        }
        HidDevice hid(backend);
        EXPECT_FALSE(hid.OpenDevice([](const std::string&) {}));
        EXPECT_FALSE(hid.Connected());
        EXPECT_FALSE(hid.AccessDenied());
    }
}

// The build puts a hid.dll beside this program that ends the process with exit code 77 as it
// loads (tests/platform/planted_dll.cpp): the backend's comes from the system folder all the same.
TEST(Win32HidBackend, LoadsHidDllFromTheSystemFolderOnly) {
    char program[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
    std::string planted(program);
    planted = planted.substr(0, planted.find_last_of('\\') + 1) + "hid.dll";
    ASSERT_NE(GetFileAttributesA(planted.c_str()), INVALID_FILE_ATTRIBUTES) << planted;

    Win32HidBackend backend;
    HMODULE hid = GetModuleHandleA("hid.dll");
    ASSERT_NE(hid, nullptr);
    char loaded[MAX_PATH] = {};
    char system[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(hid, loaded, MAX_PATH), 0u);
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    EXPECT_EQ(
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, loaded, int(strlen(system)), system, -1),
        CSTR_EQUAL)
        << loaded;
}

// What the program does first thing: afterwards no library is loaded by name from beside it
// (planted.dll, the same library, lies there), for the program and the system's libraries alike.
TEST(Win32HidBackend, RestrictedSearchLoadsNothingFromBesideTheProgram) {
    ASSERT_TRUE(RestrictDllSearchToSystemFolder());
    EXPECT_EQ(LoadLibraryA("planted.dll"), nullptr);
    EXPECT_NE(LoadLibraryA("hid.dll"), nullptr);
}

TEST(Win32HidBackend, MissingHidLibraryListsNothing) {
    Win32HidBackend backend("hexlift-no-such-hid.dll");
    EXPECT_TRUE(backend.Enumerate().empty());
}

// The notification window hands removal notices of device interfaces, with their names, to the
// receiver; everything else stays with the window. Every notice is answered TRUE.
TEST(Win32HidBackend, NotificationWindowPassesOnRemovalNoticesOfInterfaces) {
    PipeDevice device;
    Win32HidBackend backend;
    std::unique_ptr<HidHandle> handle;
    ASSERT_EQ(backend.Open(device.path, handle), HidOpenResult::Opened);
    std::vector<std::string> heard;
    backend.SetRemovalReceiver([&heard](const std::string& path) { heard.push_back(path); });
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"HexliftHidNotifications", nullptr);
    ASSERT_NE(window, nullptr);

    // As the system sends it to a window that registered for the wide form.
    const std::string name = "\\\\?\\HID#VID_04D8&PID_003C#7&1a2b3c&0&0000#{4d1e55b2-f16f-11cf}";
    std::vector<char> storage(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) +
                              name.size() * sizeof(wchar_t));
    auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(storage.data());
    broadcast->dbcc_size = DWORD(storage.size());
    broadcast->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    std::copy(name.begin(), name.end(), broadcast->dbcc_name);  // ASCII widens as it is
    DEV_BROADCAST_HDR volume{sizeof(DEV_BROADCAST_HDR), 2 /* a volume */, 0};

    struct Case {
        WPARAM event;
        void* data;
        bool passedOn;
    };
    const Case cases[] = {
        {0x8004 /* remove complete */, broadcast, true},
        {0x8001 /* query remove */, broadcast, true},
        {0x8005 /* type specific */, broadcast, true},
        {0x8000 /* arrival */, broadcast, false},
        {0x8006 /* user defined */, broadcast, false},
        {0x8004, &volume, false},
        {0x8004, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        heard.clear();
        EXPECT_EQ(SendMessageW(window, WM_DEVICECHANGE, c.event, LPARAM(c.data)), TRUE);
        EXPECT_EQ(heard, c.passedOn ? std::vector<std::string>{name} : std::vector<std::string>{});
    }

    backend.SetRemovalReceiver({});
    heard.clear();
    SendMessageW(window, WM_DEVICECHANGE, 0x8004, LPARAM(broadcast));
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace hexlift
