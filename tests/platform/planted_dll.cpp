// A library planted beside a program under a name the program or the system's libraries load
// (hid.dll, uxtheme.dll, ...): were it ever loaded, it would end the process at once with an
// exit code of its own, 77.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) ExitProcess(77);
    return TRUE;
}
