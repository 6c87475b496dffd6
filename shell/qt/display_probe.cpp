/*
 * Tries the window systems that the environment names, Wayland first and then X11, and stops at
 * the first that is there. For Wayland a socket on disk is enough, while X11 has to accept a real
 * connection.
 */
#include "shell/qt/display_probe.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>

namespace hexlift {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool XServerAnswers(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool answers = !xcb_connection_has_error(connection);
    // xcb_connect returns a connection object even on failure, so it is released in both cases.
    xcb_disconnect(connection);
    return answers;
}

// A Wayland compositor listens on a socket, by its name in the runtime folder or by a path.
bool WaylandSocketExists(const std::string& name) {
    std::filesystem::path socket(name);
    if (socket.is_relative()) socket = std::filesystem::path(Variable("XDG_RUNTIME_DIR")) / name;
    std::error_code error;
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception.
    return std::filesystem::is_socket(socket, error);
}

}  // namespace

std::optional<std::string> MissingDisplay() {
    if (!Variable("QT_QPA_PLATFORM").empty()) return std::nullopt;
    const std::string x11 = Variable("DISPLAY"), wayland = Variable("WAYLAND_DISPLAY");
    if (!wayland.empty() && WaylandSocketExists(wayland)) return std::nullopt;
    if (!x11.empty() && XServerAnswers(x11)) return std::nullopt;
    if (x11.empty() && wayland.empty())
        return "no display to open the window on; start it on the desktop (neither DISPLAY nor "
               "WAYLAND_DISPLAY is set)";
    // When both variables are set, the message names the X11 display.
    return "cannot open the display " + (x11.empty() ? wayland : x11) + "; start it on the desktop";
}

}  // namespace hexlift
