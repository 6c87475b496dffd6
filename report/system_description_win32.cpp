#include <windows.h>

#include <cstdio>

#include "report/system_description.h"

namespace hexlift {

std::string OperatingSystem() {
    // GetVersionEx answers what the manifest claims; the kernel's own call tells the truth.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(
                                     GetProcAddress(ntdll, "RtlGetVersion")))
                               : nullptr;
    if (!rtlGetVersion || rtlGetVersion(&info) != 0) return "Windows";
    char text[64];
    std::snprintf(text, sizeof text, "Windows %lu.%lu.%lu", info.dwMajorVersion,
                  info.dwMinorVersion, info.dwBuildNumber);
    // Wine says so: a report from it is not from a user's Windows.
    if (ntdll && GetProcAddress(ntdll, "wine_get_version")) return std::string(text) + " (Wine)";
    return text;
}

}  // namespace hexlift
