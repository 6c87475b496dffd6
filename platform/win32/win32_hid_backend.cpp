#include "platform/win32/win32_hid_backend.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/win32/win32_api.h"

namespace hexlift {

using namespace win32;

namespace {

constexpr DWORD kReportBytes = 65;
constexpr char kWindowClass[] = "HexliftHidNotifications";

HANDLE OpenPath(const std::string& path, DWORD flags) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
}

void CloseIfOpen(HANDLE& handle) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

LRESULT __stdcall NotificationWindowProc(HWND window, unsigned message, WPARAM wParam,
                                         LPARAM lParam) {
    auto* backend = reinterpret_cast<Win32HidBackend*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_DEVICECHANGE && backend != nullptr) {
        backend->OnDeviceChange(DWORD(wParam), reinterpret_cast<const void*>(lParam));
        return 1;  // a removal request is always granted
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// "HID.DLL" and its two entry points; loaded is false when any of them is missing.
struct Win32HidBackend::Library {
    explicit Library(const char* name) : module(LoadLibraryA(name)) {
        if (module == nullptr) return;
        getHidGuid = reinterpret_cast<HidD_GetHidGuid_t>(GetProcAddress(module, "HidD_GetHidGuid"));
        getAttributes =
            reinterpret_cast<HidD_GetAttributes_t>(GetProcAddress(module, "HidD_GetAttributes"));
        loaded = getHidGuid != nullptr && getAttributes != nullptr;
    }
    ~Library() {
        if (module != nullptr) FreeLibrary(module);
    }

    HMODULE module;
    HidD_GetHidGuid_t getHidGuid = nullptr;
    HidD_GetAttributes_t getAttributes = nullptr;
    bool loaded = false;
};

// An open interface: its two file handles and the event its overlapped reads complete on.
struct Win32HidBackend::Device final : HidHandle {
    ~Device() {
        CloseIfOpen(writeHandle);
        CloseIfOpen(readHandle);
        if (readDone != nullptr) CloseHandle(readDone);
    }

    HANDLE writeHandle = INVALID_HANDLE_VALUE;
    HANDLE readHandle = INVALID_HANDLE_VALUE;
    HANDLE readDone = nullptr;
};

Win32HidBackend::Win32HidBackend(const char* hidLibrary)
    : hid(std::make_unique<Library>(hidLibrary)) {}

Win32HidBackend::~Win32HidBackend() {
    Unregister();
    if (window != nullptr) DestroyWindow(window);
}

std::vector<HidInterface> Win32HidBackend::Enumerate() {
    std::vector<HidInterface> found;
    if (!hid->loaded) return found;
    GUID hidGuid{};
    hid->getHidGuid(&hidGuid);
    HANDLE set =
        SetupDiGetClassDevsA(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return found;
    SP_DEVICE_INTERFACE_DATA entry{};
    entry.cbSize = sizeof entry;
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, index, &entry);
         ++index) {
        DWORD required = 0;
        SetupDiGetDeviceInterfaceDetailA(set, &entry, nullptr, 0, &required, nullptr);
        if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) continue;
        // DWORD-aligned storage for the variable-length record.
        std::vector<DWORD> storage((required + sizeof(DWORD) - 1) / sizeof(DWORD));
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        if (!SetupDiGetDeviceInterfaceDetailA(set, &entry, detail, required, nullptr, nullptr))
            continue;
        const size_t pathRoom = required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, devicePath);
        std::string path(detail->devicePath, strnlen(detail->devicePath, pathRoom));

        HANDLE probe = OpenPath(path, 0);
        if (probe == INVALID_HANDLE_VALUE) continue;
        HIDD_ATTRIBUTES attributes{};
        attributes.size = sizeof attributes;
        bool known = hid->getAttributes(probe, &attributes) != 0;
        CloseHandle(probe);
        if (known) found.push_back({path, attributes.vendorId, attributes.productId});
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

HidOpenResult Win32HidBackend::Open(const std::string& path, std::unique_ptr<HidHandle>& handle) {
    auto opened = std::make_unique<Device>();
    opened->writeHandle = OpenPath(path, 0);
    if (opened->writeHandle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_ACCESS_DENIED ? HidOpenResult::AccessDenied
                                                     : HidOpenResult::NotFound;
    opened->readHandle = OpenPath(path, FILE_FLAG_OVERLAPPED);
    if (opened->readHandle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_ACCESS_DENIED ? HidOpenResult::AccessDenied
                                                     : HidOpenResult::NotFound;
    // Made once per open rather than per read: a read costs no kernel object.
    opened->readDone = CreateEventA(nullptr, 1, 0, nullptr);
    if (opened->readDone == nullptr) return HidOpenResult::NotFound;
    handle = std::move(opened);
    return HidOpenResult::Opened;
}

void Win32HidBackend::Close(std::unique_ptr<HidHandle> handle) {
    handle.reset();  // the Device closes its file handles and its event
}

bool Win32HidBackend::Write(HidHandle& handle, const uint8_t (&report)[65]) {
    auto* device = static_cast<Device*>(&handle);
    DWORD written = 0;
    return WriteFile(device->writeHandle, report, kReportBytes, &written, nullptr) != 0 &&
           written == kReportBytes;
}

int Win32HidBackend::Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) {
    auto* device = static_cast<Device*>(&handle);
    uint8_t report[kReportBytes] = {};
    OVERLAPPED pending{};
    pending.event = device->readDone;
    ResetEvent(device->readDone);
    if (!ReadFile(device->readHandle, report, kReportBytes, nullptr, &pending) &&
        GetLastError() != ERROR_IO_PENDING)
        return -1;
    DWORD transferred = 0;
    if (WaitForSingleObject(device->readDone, timeoutMs) != WAIT_OBJECT_0) {
        CancelIo(device->readHandle);
        // The driver writes into report until the cancellation completes: wait for it. A report
        // that arrived in the meantime is dropped, like one that arrives after the wait.
        GetOverlappedResult(device->readHandle, &pending, &transferred, 1);
        return 0;
    }
    if (!GetOverlappedResult(device->readHandle, &pending, &transferred, 0) || transferred < 2)
        return -1;
    std::memset(data, 0, sizeof data);
    std::memcpy(data, report + 1, transferred - 1);
    return 64;
}

void Win32HidBackend::SetRemovalReceiver(std::function<void(const std::string& path)> receiver) {
    Unregister();
    {
        std::lock_guard lock(receiverMutex);
        removalReceiver = std::move(receiver);
        if (!removalReceiver) return;
    }
    if (!hid->loaded) return;
    if (window == nullptr) {
        WNDCLASSA windowClass{};
        windowClass.wndProc = NotificationWindowProc;
        windowClass.instance = GetModuleHandleA(nullptr);
        windowClass.className = kWindowClass;
        RegisterClassA(&windowClass);  // fails harmlessly when a backend before registered it
        window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.instance, nullptr);
        if (window == nullptr) return;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    }
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.size = sizeof filter;
    filter.deviceType = DBT_DEVTYP_DEVICEINTERFACE;
    hid->getHidGuid(&filter.classGuid);
    notification = RegisterDeviceNotificationA(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void Win32HidBackend::Unregister() {
    if (notification != nullptr) UnregisterDeviceNotification(notification);
    notification = nullptr;
}

void Win32HidBackend::OnDeviceChange(unsigned long event, const void* data) {
    if (data == nullptr || event < DBT_DEVICEQUERYREMOVE || event > DBT_DEVICETYPESPECIFIC) return;
    auto* header = static_cast<const DEV_BROADCAST_HDR*>(data);
    if (header->deviceType != DBT_DEVTYP_DEVICEINTERFACE ||
        header->size <= offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, name))
        return;
    auto* broadcast = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(data);
    std::string name(
        broadcast->name,
        strnlen(broadcast->name, header->size - offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, name)));
    std::function<void(const std::string& path)> receiver;
    {
        std::lock_guard lock(receiverMutex);
        receiver = removalReceiver;
    }
    if (receiver) receiver(name);
}

}  // namespace hexlift
