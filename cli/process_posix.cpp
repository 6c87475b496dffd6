#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "cli/process_console.h"

namespace hexlift {

namespace {

ProcessSignals* counted = nullptr;

extern "C" void OnSignal(int signal) {
    if (signal == SIGINT) counted->interrupts.fetch_add(1);
    if (signal == SIGTERM) counted->terminations.fetch_add(1);
    if (signal == SIGHUP) counted->hangups.fetch_add(1);
}

bool NoColour() {
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    return (noColour && *noColour) || (term && std::strcmp(term, "dumb") == 0);
}

}  // namespace

void WatchSignals(ProcessSignals& signals) {
    counted = &signals;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a question waiting for its answer returns, and the run sees the signal.
    action.sa_flags = 0;
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) sigaction(signal, &action, nullptr);
    // A reader that went away (`| head`) fails the writes instead of ending a half-written device.
    signal(SIGPIPE, SIG_IGN);
}

void PrepareConsole(Console& console) {
    console.outIsTerminal = ::isatty(STDOUT_FILENO) != 0;
    console.inIsTerminal = ::isatty(STDIN_FILENO) != 0;
    console.colour = console.outIsTerminal && !NoColour();
}

void RunEnded() {}

}  // namespace hexlift
