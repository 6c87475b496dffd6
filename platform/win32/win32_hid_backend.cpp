#include "platform/win32/win32_hid_backend.h"

#include <windows.h>
// The headers below need windows.h first.
#include <dbt.h>
#include <hidsdi.h>
#include <setupapi.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "device/host_timing.h"

namespace hexlift {

namespace {

constexpr DWORD kReportBytes = 65;
constexpr wchar_t kWindowClass[] = L"HexliftHidNotifications";

// The interface's paths travel through the program as UTF-8; the system names them in UTF-16.
std::wstring Wide(const std::string& text) {
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), count);
    return wide;
}

std::string Utf8(const wchar_t* text, size_t length) {
    const int count =
        WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), narrow.data(), count, nullptr, nullptr);
    return narrow;
}

HANDLE OpenPath(const std::string& path, DWORD flags) {
    return CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
}

void CloseIfOpen(HANDLE& handle) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
}

// One overlapped transfer of a report on file, waited for at most timeoutMs. On time-out it is
// cancelled, and the cancellation has completed before the report buffer is given up: the driver
// uses it until then. The transferred byte count, or -1 on error, 0 on time-out.
long Transfer(HANDLE file, HANDLE done, void* report, bool write, DWORD timeoutMs) {
    OVERLAPPED pending{};
    pending.hEvent = done;
    ResetEvent(done);
    BOOL started = write ? WriteFile(file, report, kReportBytes, nullptr, &pending)
                         : ReadFile(file, report, kReportBytes, nullptr, &pending);
    if (!started && GetLastError() != ERROR_IO_PENDING) return -1;
    DWORD transferred = 0;
    if (WaitForSingleObject(done, timeoutMs) != WAIT_OBJECT_0) {
        CancelIo(file);
        // A transfer that completed in the meantime is dropped, like one that completes later.
        GetOverlappedResult(file, &pending, &transferred, TRUE);
        return 0;
    }
    if (!GetOverlappedResult(file, &pending, &transferred, FALSE)) return -1;
    return long(transferred);
}

LRESULT CALLBACK NotificationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* backend = reinterpret_cast<Win32HidBackend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_DEVICECHANGE && backend != nullptr) {
        backend->OnDeviceChange(DWORD(wParam), reinterpret_cast<const void*>(lParam));
        return TRUE;  // a removal request is always granted
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// "HID.DLL" and its two entry points; loaded is false when any of them is missing. Only the
// system folder is searched: a library of that name beside the program (in a downloads folder,
// say) is never loaded.
struct Win32HidBackend::Library {
    explicit Library(const char* name)
        : module(LoadLibraryExW(Wide(name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        if (module == nullptr) return;
        getHidGuid = reinterpret_cast<decltype(&HidD_GetHidGuid)>(
            reinterpret_cast<void*>(GetProcAddress(module, "HidD_GetHidGuid")));
        getAttributes = reinterpret_cast<decltype(&HidD_GetAttributes)>(
            reinterpret_cast<void*>(GetProcAddress(module, "HidD_GetAttributes")));
        loaded = getHidGuid != nullptr && getAttributes != nullptr;
    }
    ~Library() {
        if (module != nullptr) FreeLibrary(module);
    }

    HMODULE module;
    decltype(&HidD_GetHidGuid) getHidGuid = nullptr;
    decltype(&HidD_GetAttributes) getAttributes = nullptr;
    bool loaded = false;
};

// An open interface: its two overlapped file handles and the events their transfers complete on,
// made once per open rather than per transfer.
struct Win32HidBackend::Device final : HidHandle {
    ~Device() {
        CloseIfOpen(writeHandle);
        CloseIfOpen(readHandle);
        if (writeDone != nullptr) CloseHandle(writeDone);
        if (readDone != nullptr) CloseHandle(readDone);
    }

    HANDLE writeHandle = INVALID_HANDLE_VALUE;
    HANDLE readHandle = INVALID_HANDLE_VALUE;
    HANDLE writeDone = nullptr;
    HANDLE readDone = nullptr;
};

Win32HidBackend::Win32HidBackend(const char* hidLibrary)
    : hid(std::make_unique<Library>(hidLibrary)) {}

Win32HidBackend::~Win32HidBackend() {
    DropWindow();
}

std::vector<HidInterface> Win32HidBackend::Enumerate() {
    std::vector<HidInterface> found;
    if (!hid->loaded) return found;
    GUID hidGuid{};
    hid->getHidGuid(&hidGuid);
    HDEVINFO set =
        SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return found;
    SP_DEVICE_INTERFACE_DATA entry{};
    entry.cbSize = sizeof entry;
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, index, &entry);
         ++index) {
        DWORD required = 0;
        SetupDiGetDeviceInterfaceDetailW(set, &entry, nullptr, 0, &required, nullptr);
        if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
        // DWORD-aligned storage for the variable-length record.
        std::vector<DWORD> storage((required + sizeof(DWORD) - 1) / sizeof(DWORD));
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set, &entry, detail, required, nullptr, nullptr))
            continue;
        const size_t pathRoom =
            (required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(wchar_t);
        const std::string path = Utf8(detail->DevicePath, wcsnlen(detail->DevicePath, pathRoom));

        HANDLE probe = OpenPath(path, 0);
        if (probe == INVALID_HANDLE_VALUE) continue;
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof attributes;
        bool known = hid->getAttributes(probe, &attributes) != 0;
        CloseHandle(probe);
        if (known) found.push_back({path, attributes.VendorID, attributes.ProductID});
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

HidOpenResult Win32HidBackend::Open(const std::string& path, std::unique_ptr<HidHandle>& handle) {
    auto opened = std::make_unique<Device>();
    for (HANDLE* file : {&opened->writeHandle, &opened->readHandle}) {
        *file = OpenPath(path, FILE_FLAG_OVERLAPPED);
        if (*file == INVALID_HANDLE_VALUE)
            return GetLastError() == ERROR_ACCESS_DENIED ? HidOpenResult::AccessDenied
                                                         : HidOpenResult::NotFound;
    }
    opened->writeDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    opened->readDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (opened->writeDone == nullptr || opened->readDone == nullptr) return HidOpenResult::NotFound;
    handle = std::move(opened);
    return HidOpenResult::Opened;
}

void Win32HidBackend::Close(std::unique_ptr<HidHandle> handle) {
    handle.reset();  // the Device closes its file handles and its events
}

bool Win32HidBackend::Write(HidHandle& handle, const uint8_t (&report)[65]) {
    auto* device = static_cast<Device*>(&handle);
    return Transfer(device->writeHandle, device->writeDone, const_cast<uint8_t*>(report), true,
                    kWriteTimeoutMs) == long(kReportBytes);
}

int Win32HidBackend::Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) {
    auto* device = static_cast<Device*>(&handle);
    uint8_t report[kReportBytes] = {};
    long transferred = Transfer(device->readHandle, device->readDone, report, false, timeoutMs);
    if (transferred == 0) return 0;
    if (transferred < 2) return -1;
    std::memset(data, 0, sizeof data);
    std::memcpy(data, report + 1, size_t(transferred - 1));
    return 64;
}

void Win32HidBackend::SetRemovalReceiver(std::function<void(const std::string& path)> receiver) {
    bool wanted = bool(receiver);
    {
        std::lock_guard lock(receiverMutex);
        removalReceiver = std::move(receiver);
    }
    if (!wanted) DropWindow();
    if (!wanted || !hid->loaded || window != nullptr) return;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = NotificationWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);  // fails harmlessly when a backend before registered it
    HWND created = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
    if (created == nullptr) return;
    SetWindowLongPtrW(created, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window = created;
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    hid->getHidGuid(&filter.dbcc_classguid);
    notification = RegisterDeviceNotificationW(created, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

// The window lives only while a receiver is set, and goes on the user-interface thread that made
// it: the last owner of the backend may be a worker that a stop left behind.
void Win32HidBackend::DropWindow() {
    if (notification != nullptr) UnregisterDeviceNotification(notification);
    notification = nullptr;
    if (window == nullptr) return;
    HWND closing = static_cast<HWND>(window);
    window = nullptr;
    SetWindowLongPtrW(closing, GWLP_USERDATA, 0);
    DestroyWindow(closing);
}

void Win32HidBackend::OnDeviceChange(unsigned long event, const void* data) {
    if (data == nullptr || event < DBT_DEVICEQUERYREMOVE || event > DBT_DEVICETYPESPECIFIC) return;
    auto* header = static_cast<const DEV_BROADCAST_HDR*>(data);
    if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
        header->dbch_size <= offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name))
        return;
    auto* broadcast = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(data);
    const size_t nameRoom =
        (header->dbch_size - offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) /
        sizeof(wchar_t);
    const std::string name = Utf8(broadcast->dbcc_name, wcsnlen(broadcast->dbcc_name, nameRoom));
    std::function<void(const std::string& path)> receiver;
    {
        std::lock_guard lock(receiverMutex);
        receiver = removalReceiver;
    }
    if (receiver) receiver(name);
}

}  // namespace hexlift
