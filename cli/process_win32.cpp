#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "cli/process_console.h"

namespace hexlift {

namespace {

ProcessSignals* counted = nullptr;
std::atomic<bool> ended{false};
// The system ends the process this long after the console's close reaches the handler; the run
// has its worker's grace and the device's close within it.
constexpr DWORD kCloseGraceMs = 4500;

BOOL WINAPI OnControl(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        counted->interrupts.fetch_add(1);
        return TRUE;
    }
    // The console closes, the user logs off, the system shuts down: the process ends when this
    // returns, so it waits for the run to stop the worker and close the device.
    counted->terminations.fetch_add(1);
    for (DWORD waited = 0; !ended.load() && waited < kCloseGraceMs; waited += 50) Sleep(50);
    return TRUE;
}

}  // namespace

void WatchSignals(ProcessSignals& signals) {
    counted = &signals;
    SetConsoleCtrlHandler(OnControl, TRUE);
}

void PrepareConsole(Console& console) {
    SetConsoleOutputCP(CP_UTF8);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // A console that does not take terminal sequences gets plain lines, as a file does.
    const bool sequences = _isatty(_fileno(stdout)) && GetConsoleMode(output, &mode) &&
                           SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    console.outIsTerminal = sequences;
    console.inIsTerminal = _isatty(_fileno(stdin)) != 0;
    const char* noColour = std::getenv("NO_COLOR");
    console.colour = sequences && !(noColour && *noColour);
}

void RunEnded() {
    ended = true;
}

}  // namespace hexlift
