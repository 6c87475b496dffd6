/*
 * Runs each body on its own thread and keeps hold of the latest one only.
 */
#include "platform/real/thread_runner.h"

namespace hexlift {

ThreadRunner::~ThreadRunner() {
    if (thread.joinable()) thread.detach();
}

void ThreadRunner::Start(std::function<void()> body) {
    // Assigning over a joinable std::thread would terminate the program.
    if (thread.joinable()) thread.detach();
    thread = std::thread(std::move(body));
}

void ThreadRunner::Release(bool exited) {
    if (!thread.joinable()) return;
    if (exited)
        thread.join();
    else
        thread.detach();
}

}  // namespace hexlift
