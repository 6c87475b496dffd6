/*
 * Declares by hand the records, constants and functions for finding a HID interface, opening it,
 * exchanging reports by overlapped transfer and hearing of its removal. The SetupDi calls yield a
 * path for CreateFileA; ReadFile and WriteFile then work with an OVERLAPPED record whose event
 * signals the end, and device messages arrive at a window procedure. Field order, sizes and values
 * must match what the system libraries expect, as no Windows header is here to check them against.
 */
#pragma once
// The few Windows declarations the HID backend uses, written from the documented interfaces: the
// backend includes no platform header, so that nothing else of Windows leaks into its unit.
// Types keep their documented sizes for 64-bit Windows; calls follow the platform's C convention.
#include <cstdint>

namespace hexlift::win32 {

using BOOL = int;
using DWORD = unsigned long;
using HANDLE = void*;
using HWND = void*;
using HMODULE = void*;
using LPARAM = intptr_t;
using WPARAM = uintptr_t;
using LRESULT = intptr_t;
using FARPROC = void (*)();
using WNDPROC = LRESULT(__stdcall*)(HWND, unsigned, WPARAM, LPARAM);

struct GUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// Belongs to the system while a transfer is pending: it must neither move nor be reused until that
// transfer has completed, even after a cancel.
struct OVERLAPPED {
    uintptr_t internal;
    uintptr_t internalHigh;
    DWORD offset;
    DWORD offsetHigh;
    HANDLE event;
};

// 32 bytes without padding (4 + 16 + 4 + 8); cbSize must hold that size before the record is
// passed in.
struct SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize;
    GUID interfaceClassGuid;
    DWORD flags;
    uintptr_t reserved;
};

// The path runs on past the one-element array, so the caller allocates more than the struct.
// cbSize is still the size of the fixed part: 4 + 1 bytes, padded to 8.
struct SP_DEVICE_INTERFACE_DETAIL_DATA_A {
    DWORD cbSize;
    char devicePath[1];
};

struct HIDD_ATTRIBUTES {
    unsigned long size;
    uint16_t vendorId;
    uint16_t productId;
    uint16_t versionNumber;
};

// The start shared by the broadcast records: deviceType has to be checked before a pointer to it
// is cast to a longer one.
struct DEV_BROADCAST_HDR {
    DWORD size;
    DWORD deviceType;
    DWORD reserved;
};

// The name starts at offset 28 (12 + 16) and runs on past the array, so its room is size - 28, not
// what sizeof, padded to 32, suggests.
struct DEV_BROADCAST_DEVICEINTERFACE_A {
    DWORD size;
    DWORD deviceType;
    DWORD reserved;
    GUID classGuid;
    char name[1];
};

struct WNDCLASSA {
    unsigned style;
    WNDPROC wndProc;
    int classExtra;
    int windowExtra;
    HMODULE instance;
    HANDLE icon;
    HANDLE cursor;
    HANDLE background;
    const char* menuName;
    const char* className;
};

// CreateFileA and SetupDiGetClassDevsA report failure with this value, whereas CreateEventA
// returns null, so the two checks are not interchangeable.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));
// As a parent it makes a message-only window. Such a window gets no broadcasts, so device notices
// have to be requested with RegisterDeviceNotificationA.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(intptr_t(-3));
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD FILE_SHARE_WRITE = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
// Not a failure: an overlapped ReadFile or WriteFile that returns 0 with this code is under way.
constexpr DWORD ERROR_IO_PENDING = 997;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD DIGCF_PRESENT = 0x02;
constexpr DWORD DIGCF_DEVICEINTERFACE = 0x10;
constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0;
constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 5;
constexpr DWORD DBT_DEVICEQUERYREMOVE = 0x8001;
constexpr DWORD DBT_DEVICETYPESPECIFIC = 0x8005;
constexpr unsigned WM_DEVICECHANGE = 0x0219;
constexpr int GWLP_USERDATA = -21;

extern "C" {
// kernel32
HANDLE __stdcall CreateFileA(const char* name, DWORD access, DWORD share, void* security,
                             DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL __stdcall WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written,
                         OVERLAPPED* overlapped);
BOOL __stdcall ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read,
                        OVERLAPPED* overlapped);
BOOL __stdcall GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, DWORD* transferred,
                                   BOOL wait);
// Only asks for the cancellation: buffer and OVERLAPPED stay in use until GetOverlappedResult,
// called with wait set, has returned.
BOOL __stdcall CancelIo(HANDLE file);
DWORD __stdcall WaitForSingleObject(HANDLE object, DWORD milliseconds);
HANDLE __stdcall CreateEventA(void* security, BOOL manualReset, BOOL initialState,
                              const char* name);
BOOL __stdcall ResetEvent(HANDLE event);
BOOL __stdcall CloseHandle(HANDLE object);
// Kept per thread and overwritten by later calls, so it is read straight after the one that
// failed.
DWORD __stdcall GetLastError();
HMODULE __stdcall LoadLibraryA(const char* name);
FARPROC __stdcall GetProcAddress(HMODULE module, const char* name);
BOOL __stdcall FreeLibrary(HMODULE module);
HMODULE __stdcall GetModuleHandleA(const char* name);
// setupapi
HANDLE __stdcall SetupDiGetClassDevsA(const GUID* classGuid, const char* enumerator, HWND parent,
                                      DWORD flags);
BOOL __stdcall SetupDiEnumDeviceInterfaces(HANDLE set, void* deviceInfo, const GUID* classGuid,
                                           DWORD index, SP_DEVICE_INTERFACE_DATA* data);
// Meant to be called twice: first without a buffer, which fails but fills in requiredSize, then
// with one of that size.
BOOL __stdcall SetupDiGetDeviceInterfaceDetailA(HANDLE set, SP_DEVICE_INTERFACE_DATA* data,
                                                SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail,
                                                DWORD detailSize, DWORD* requiredSize,
                                                void* deviceInfo);
BOOL __stdcall SetupDiDestroyDeviceInfoList(HANDLE set);
// user32
HANDLE __stdcall RegisterDeviceNotificationA(HANDLE recipient, void* filter, DWORD flags);
BOOL __stdcall UnregisterDeviceNotification(HANDLE notification);
uint16_t __stdcall RegisterClassA(const WNDCLASSA* windowClass);
HWND __stdcall CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style,
                               int x, int y, int width, int height, HWND parent, HANDLE menu,
                               HMODULE instance, void* param);
BOOL __stdcall DestroyWindow(HWND window);
LRESULT __stdcall DefWindowProcA(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);
intptr_t __stdcall SetWindowLongPtrA(HWND window, int index, intptr_t value);
intptr_t __stdcall GetWindowLongPtrA(HWND window, int index);
}

// The entry points of "HID.DLL", looked up at run time.
using HidD_GetHidGuid_t = void(__stdcall*)(GUID* guid);
using HidD_GetAttributes_t = uint8_t(__stdcall*)(HANDLE device, HIDD_ATTRIBUTES* attributes);

}  // namespace hexlift::win32
