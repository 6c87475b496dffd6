// Starts a Windows program as a user would, waits for its window, and closes it again the way
// the user does (Cancel, then Yes in the question box): for the checks of the program as it is
// run (tools/check-windows-run.sh).
//
//   win32_run_check run PROGRAM [ARGUMENT]   prints "window after N ms" and "exit code N"; fails
//                                            (1) when no window came within 30 s or the program
//                                            did not end with 0
//   win32_run_check window                   a plain window that ends on Cancel: the same run
//                                            without the program, to tell what Wine itself writes
//   win32_run_check probe FOLDER\NAME.dll...
//                                            for each, FOLDER\probe.exe (a copy of this program)
//                                            loads NAME.dll by name without restricting the
//                                            search, as a careless program would, and once more
//                                            after restricting it to the system folder, as
//                                            hexlift does; prints "NAME.dll: exit code N,
//                                            restricted M" (77: the planted one ran)
//   win32_run_check load NAME.dll            the careless load
//   win32_run_check load-restricted NAME.dll the restricted one
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Steady = std::chrono::steady_clock;
constexpr char kTitle[] = "R-482-6 Firmware Upgrader";

long MsSince(Steady::time_point start) {
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count());
}

struct Search {
    DWORD process;
    const char* title;
    HWND found;
};

// A visible top-level window of the process whose title begins with the one sought.
HWND FindWindowOf(DWORD process, const char* title) {
    Search search{process, title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char text[256] = {};
            GetWindowTextA(window, text, sizeof text);
            if (owner != s->process || !IsWindowVisible(window) ||
                std::strncmp(text, s->title, std::strlen(s->title)) != 0)
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int Run(const std::string& program, const std::string& argument) {
    std::string folder = program.substr(0, program.find_last_of("\\/") + 1);
    std::string command = "\"" + program + "\"" + (argument.empty() ? "" : " " + argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    auto start = Steady::now();
    if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        std::printf("cannot start %s: error %lu\n", program.c_str(), GetLastError());
        return 1;
    }
    HWND window = nullptr;
    while (!window && MsSince(start) < 30000 &&
           WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        window = FindWindowOf(process.dwProcessId, kTitle);
        if (!window) Sleep(10);
    }
    if (window) {
        std::printf("window after %ld ms\n", MsSince(start));
        // Cancel asks first; Yes ends the wizard.
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        for (auto asked = Steady::now();
             MsSince(asked) < 30000 && WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT;)
            if (HWND box = FindWindowOf(process.dwProcessId, "Exit"))
                PostMessageA(box, WM_COMMAND, IDYES, 0);
    } else {
        std::printf("no window\n");
    }
    if (WaitForSingleObject(process.hProcess, 10000) == WAIT_TIMEOUT)
        TerminateProcess(process.hProcess, 99);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("exit code %lu\n", code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return window && code == 0 ? 0 : 1;
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) DestroyWindow(window);
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

int PlainWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "HexliftRunCheck";
    RegisterClassA(&windowClass);
    HWND window =
        CreateWindowExA(0, windowClass.lpszClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 480, 360, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}

// The exit code of the program run with the arguments.
DWORD RunAndWait(const std::string& program, const std::string& arguments) {
    std::string command = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return DWORD(-1);
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// Each library in a folder of its own with the probe, so that none but the one named can be what
// ends the probe: some names are loaded while any program starts.
int Probe(int count, char** libraries) {
    for (int i = 0; i < count; ++i) {
        std::string path = libraries[i];
        size_t slash = path.find_last_of("\\/");
        std::string folder = path.substr(0, slash + 1), name = path.substr(slash + 1);
        std::printf("%s: exit code %lu, restricted %lu\n", name.c_str(),
                    RunAndWait(folder + "probe.exe", "load " + name),
                    RunAndWait(folder + "probe.exe", "load-restricted " + name));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "probe") == 0) return Probe(argc - 2, argv + 2);
    if (argc == 3 && std::strcmp(argv[1], "load") == 0) return LoadLibraryA(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "load-restricted") == 0) {
        SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
        return LoadLibraryA(argv[2]) ? 0 : 1;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "run") == 0)
        return Run(argv[2], argc == 4 ? argv[3] : "");
    if (argc == 2 && std::strcmp(argv[1], "window") == 0) return PlainWindow();
    std::fprintf(stderr, "usage: %s run PROGRAM [ARGUMENT] | window | probe LIBRARY...\n", argv[0]);
    return 2;
}
