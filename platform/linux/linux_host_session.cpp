/*
 * Keeps one launcher state, which the run's calls and the focus signal edit and then pass whole to
 * the launcher entry. The inhibitor lock spans BeginRun to EndRun.
 */
#include "platform/linux/linux_host_session.h"

#include <QGuiApplication>
#include <QObject>
#include <QWindow>

namespace hexlift {

LinuxHostSession::LinuxHostSession(std::function<bool()> windowInFront)
    : inFront(std::move(windowInFront)), focusWatch(std::make_unique<QObject>()) {
    // focusWatch is the connection's context: its destruction disconnects the lambda, which holds
    // this.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, focusWatch.get(),
                     [this] { OnFocusChanged(); });
}

LinuxHostSession::~LinuxHostSession() = default;

void LinuxHostSession::BeginRun() {
    inhibitor.Acquire();
    state = {true, 0, false};
    launcher.Show(state);
}

void LinuxHostSession::ShowProgress(uint32_t done, uint32_t total) {
    // Leaves the picture as it was.
    if (total == 0) return;
    // 1 of 4 gives 0.25; a done beyond total is held at 1.
    state.progress = done >= total ? 1.0 : double(done) / total;
    launcher.Show(state);
}

void LinuxHostSession::ShowFailure() {
    // The dock has no error state: the bar empties, as the page's does.
    state.progress = 0;
    launcher.Show(state);
}

void LinuxHostSession::EndRun() {
    inhibitor.Release();
    state.urgent = !inFront();
    launcher.Show(state);
}

void LinuxHostSession::ClearProgress() {
    state = {};
    launcher.Show(state);
}

void LinuxHostSession::OnFocusChanged() {
    if (!state.urgent || !inFront()) return;
    state.urgent = false;
    launcher.Show(state);
}

}  // namespace hexlift
