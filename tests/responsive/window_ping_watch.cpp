// Runs a program on the X display in $DISPLAY and, as a window manager does, asks its window
// every 50 ms whether it is alive (_NET_WM_PING, answered by a client message to the root window).
// Reports how long the window went without answering, and fails above a limit:
//   window_ping_watch --title PREFIX [--limit-ms 250] [--every-ms 50] -- PROGRAM ARG...
// The window is the first mapped top-level window whose name starts with PREFIX; it must list
// _NET_WM_PING in its WM_PROTOCOLS. A ping counts from its sending until its answer, or until the
// window is unmapped or gone or the program has ended. Exit status 0 only when the program ended
// with 0, its window was watched and never left a ping unanswered for longer than the limit.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Options {
    std::string title;
    double limitMs = 250;
    int everyMs = 50;
    std::vector<char*> program;
};

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc) return std::nullopt;
        if (std::strcmp(argv[i], "--title") == 0)
            options.title = argv[i + 1];
        else if (std::strcmp(argv[i], "--limit-ms") == 0)
            options.limitMs = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--every-ms") == 0)
            options.everyMs = std::atoi(argv[i + 1]);
        else
            return std::nullopt;
    }
    for (++i; i < argc; ++i) options.program.push_back(argv[i]);
    options.program.push_back(nullptr);
    if (options.title.empty() || options.program.size() < 2 || options.everyMs <= 0)
        return std::nullopt;
    return options;
}

class Display {
  public:
    Display() : connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection)) return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        wmProtocols = Atom("WM_PROTOCOLS");
        netWmPing = Atom("_NET_WM_PING");
        netWmName = Atom("_NET_WM_NAME");
        wmState = Atom("WM_STATE");
        // The answers go to the root window, for the window manager: Qt sends them to the clients
        // that watch the root's structure, Wine to those that watch its substructure.
        uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~Display() { xcb_disconnect(connection); }

    bool Usable() const { return !xcb_connection_has_error(connection); }
    int Fd() const { return xcb_get_file_descriptor(connection); }

    // A mapped child of the root whose name starts with prefix.
    std::optional<xcb_window_t> FindWindow(const std::string& prefix) {
        auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        if (!tree) return std::nullopt;
        std::optional<xcb_window_t> found;
        xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            if (!Viewable(children[i])) continue;
            std::string name = Text(children[i], netWmName);
            if (name.empty()) name = Text(children[i], XCB_ATOM_WM_NAME);
            if (name.compare(0, prefix.size(), prefix) == 0) found = children[i];
        }
        std::free(tree);
        return found;
    }

    bool Viewable(xcb_window_t window) {
        auto* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr);
        bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    bool AdvertisesPing(xcb_window_t window) {
        auto* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, wmProtocols, XCB_ATOM_ATOM, 0, 32),
            nullptr);
        bool listed = false;
        if (reply && reply->format == 32) {
            auto* atoms = static_cast<xcb_atom_t*>(xcb_get_property_value(reply));
            int count = xcb_get_property_value_length(reply) / 4;
            listed = std::find(atoms, atoms + count, netWmPing) != atoms + count;
        }
        std::free(reply);
        return listed;
    }

    void Ping(xcb_window_t window, uint32_t serial) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = wmProtocols;
        event.data.data32[0] = netWmPing;
        event.data.data32[1] = serial;  // in the timestamp's place: the answer carries it back
        event.data.data32[2] = window;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
    }

    // The serials of the answers that have arrived for window. Meanwhile the watcher does the
    // one other thing of a window manager that programs wait for: it confirms each top-level
    // window's state (WM_STATE) as it is shown and taken off the screen. Wine, for one, waits
    // up to 2 s for that confirmation whenever it hides a window, answering nothing meanwhile.
    std::vector<uint32_t> TakeAnswers(xcb_window_t window) {
        std::vector<uint32_t> serials;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            switch (event->response_type & 0x7F) {
                case XCB_CLIENT_MESSAGE: {
                    auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->window == root && message->type == wmProtocols &&
                        message->data.data32[0] == netWmPing && message->data.data32[2] == window)
                        serials.push_back(message->data.data32[1]);
                    break;
                }
                case XCB_MAP_NOTIFY: {
                    auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (map->event == root && !map->override_redirect) SetState(map->window, 1);
                    break;
                }
                case XCB_UNMAP_NOTIFY: {
                    auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
                    if (unmap->event == root) SetState(unmap->window, 0);
                    break;
                }
            }
            std::free(event);
        }
        return serials;
    }

  private:
    // WM_STATE as a window manager sets it: 1 normal, 0 withdrawn; no icon window.
    void SetState(xcb_window_t target, uint32_t state) {
        const uint32_t value[] = {state, XCB_WINDOW_NONE};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, target, wmState, wmState, 32, 2,
                            value);
        xcb_flush(connection);
    }

    xcb_atom_t Atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    std::string Text(xcb_window_t window, xcb_atom_t property) {
        auto* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        std::string text;
        if (reply)
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
        return text;
    }

    xcb_connection_t* connection;
    xcb_window_t root = 0;
    xcb_atom_t wmProtocols = 0;
    xcb_atom_t netWmPing = 0;
    xcb_atom_t netWmName = 0;
    xcb_atom_t wmState = 0;
};

struct Watch {
    Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> found;
    std::optional<Clock::time_point> lost;
    std::map<uint32_t, Clock::time_point> pending;  // serial: when it was sent
    std::vector<double> answeredMs;
    std::vector<std::pair<double, Clock::time_point>> waits;  // each ping's, with its sending
    double longestMs = 0;
    Clock::time_point longestAt;
    uint32_t sent = 0;

    void Answered(uint32_t serial, Clock::time_point now) {
        auto it = pending.find(serial);
        if (it == pending.end()) return;
        Count(it->second, now);
        answeredMs.push_back(MsSince(it->second, now));
        pending.erase(it);
    }
    // The window is no longer there to answer: what is still pending counts until now.
    void Close(Clock::time_point now) {
        for (auto& [serial, sentAt] : pending) Count(sentAt, now);
        pending.clear();
    }
    void Count(Clock::time_point sentAt, Clock::time_point until) {
        double ms = MsSince(sentAt, until);
        waits.emplace_back(ms, sentAt);
        if (ms > longestMs) {
            longestMs = ms;
            longestAt = sentAt;
        }
    }
};

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s --title PREFIX [--limit-ms MS] [--every-ms MS] -- PROGRAM ARG...\n",
                     argv[0]);
        return 2;
    }
    Display display;
    if (!display.Usable()) {
        std::fprintf(stderr, "no X display (DISPLAY=%s)\n", std::getenv("DISPLAY"));
        return 2;
    }
    pid_t child = 0;
    if (posix_spawnp(&child, options->program[0], nullptr, nullptr, options->program.data(),
                     environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", options->program[0]);
        return 2;
    }

    Watch watch;
    xcb_window_t window = 0;
    bool advertised = false;
    int status = 0;
    bool ended = false;
    uint32_t serial = 0;
    auto nextPing = Clock::now();
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        auto now = Clock::now();
        if (!watch.found) {
            if (auto found = display.FindWindow(options->title)) {
                window = *found;
                watch.found = now;
                advertised = display.AdvertisesPing(window);
                if (!advertised) break;
                nextPing = now;
            }
        } else if (!watch.lost && now >= nextPing) {
            if (display.Viewable(window)) {
                watch.pending[++serial] = Clock::now();
                display.Ping(window, serial);
                ++watch.sent;
            } else {
                watch.lost = now;
                watch.Close(now);
            }
            nextPing += std::chrono::milliseconds(options->everyMs);
            if (nextPing < now) nextPing = now + std::chrono::milliseconds(options->everyMs);
        }
        int timeoutMs =
            watch.found && !watch.lost
                ? std::max(0,
                           int(std::chrono::ceil<std::chrono::milliseconds>(nextPing - Clock::now())
                                   .count()))
                : 20;
        pollfd fd{display.Fd(), POLLIN, 0};
        poll(&fd, 1, timeoutMs);
        auto arrived = Clock::now();
        for (uint32_t answer : display.TakeAnswers(window)) watch.Answered(answer, arrived);
        if (!display.Usable()) break;
    }
    if (!ended) {
        if (watch.found && !advertised) kill(child, SIGTERM);
        if (waitpid(child, &status, 0) != child) status = -1;
    }
    auto end = Clock::now();
    if (!watch.lost) watch.Close(end);

    bool exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::printf("program: %s\n", exitedWell ? "ended with 0" : "FAILED");
    if (!watch.found) {
        std::printf("window \"%s...\": never shown\n", options->title.c_str());
        return 1;
    }
    if (!advertised) {
        std::printf("window \"%s...\": does not list _NET_WM_PING in WM_PROTOCOLS\n",
                    options->title.c_str());
        return 1;
    }
    const auto& answered = watch.answeredMs;
    std::printf("window watched %.1f s from %.1f s after the start: %u pings, %zu answered\n",
                MsSince(*watch.found, watch.lost.value_or(end)) / 1000,
                MsSince(watch.start, *watch.found) / 1000, watch.sent, answered.size());
    std::printf("answer time ms: median %.1f, 90%% %.1f, 99%% %.1f, max %.1f\n",
                Percentile(answered, 0.5), Percentile(answered, 0.9), Percentile(answered, 0.99),
                Percentile(answered, 1.0));
    int over50 = 0, over100 = 0;
    for (double ms : answered) {
        over50 += ms > 50;
        over100 += ms > 100;
    }
    std::printf("answers later than 50 ms: %d, later than 100 ms: %d\n", over50, over100);
    std::printf("longest without an answer: %.1f ms (ping sent %.1f s after the window showed)\n",
                watch.longestMs, MsSince(*watch.found, watch.longestAt) / 1000);
    std::sort(watch.waits.rbegin(), watch.waits.rend());
    for (size_t i = 0; i < std::min<size_t>(5, watch.waits.size()); ++i)
        std::printf("  %.1f ms from %.2f s\n", watch.waits[i].first,
                    MsSince(*watch.found, watch.waits[i].second) / 1000);
    bool responsive = watch.longestMs <= options->limitMs && !answered.empty();
    std::printf("%s: limit %.0f ms; the window %s\n", responsive ? "responsive" : "NOT RESPONSIVE",
                options->limitMs,
                watch.lost ? "was taken off the screen" : "was there to the program's end");
    return exitedWell && responsive ? 0 : 1;
}
