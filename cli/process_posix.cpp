#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "cli/process_console.h"

namespace hexlift {

namespace {

std::atomic<int>* interrupts = nullptr;

extern "C" void OnInterrupt(int signal) {
    interrupts->fetch_add(signal == SIGINT ? 1 : 2);
}

bool NoColour() {
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    return (noColour && *noColour) || (term && std::strcmp(term, "dumb") == 0);
}

}  // namespace

void WatchInterrupts(std::atomic<int>& count) {
    interrupts = &count;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a question waiting for its answer returns, and the run sees the interrupt.
    action.sa_flags = 0;
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) sigaction(signal, &action, nullptr);
}

void PrepareConsole(Console& console) {
    console.outIsTerminal = ::isatty(STDOUT_FILENO) != 0;
    console.inIsTerminal = ::isatty(STDIN_FILENO) != 0;
    console.colour = console.outIsTerminal && !NoColour();
}

void RunEnded() {}

}  // namespace hexlift
