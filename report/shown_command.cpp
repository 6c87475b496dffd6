#include "report/shown_command.h"

#include <algorithm>
#include <string_view>

#include "platform/same_letters.h"

namespace hexlift {

namespace {

constexpr const char* kSeparators = "/\\";
constexpr const char* kUser = "<user>";

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The folders whose every child is named after a user.
bool IsHomesFolder(std::string_view part) {
    return SameLetters(part, "home") || SameLetters(part, "Users");
}

std::string HomeAsTilde(const std::string& path, std::string home) {
    while (!home.empty() && IsSeparator(home.back())) home.pop_back();
    // A home of "/" or a drive's root would take every path for the user's.
    if (home.size() < 4 || path.size() < home.size() ||
        !SameLetters(std::string_view(path).substr(0, home.size()), home) ||
        (path.size() > home.size() && !IsSeparator(path[home.size()])))
        return path;
    return "~" + path.substr(home.size());
}

// The first part of a path is never a user's name: "/dev/..." stays for a user named dev.
std::string WithoutNames(const std::string& path, const std::string& name) {
    std::string shown;
    std::string_view previous;
    int parts = 0;
    size_t begin = 0;
    for (;;) {
        const size_t end = std::min(path.find_first_of(kSeparators, begin), path.size());
        const std::string_view part = std::string_view(path).substr(begin, end - begin);
        const bool named = parts > 0 && !part.empty() &&
                           ((!name.empty() && SameLetters(part, name)) || IsHomesFolder(previous));
        shown += named ? std::string(kUser) : std::string(part);
        if (!part.empty()) {
            previous = part;
            ++parts;
        }
        if (end == path.size()) return shown;
        shown += path[end];
        begin = end + 1;
    }
}

std::string ShownPath(const std::string& path, const UserTraces& user) {
    return WithoutNames(HomeAsTilde(path, user.home), user.name);
}

std::string ShownArgument(const std::string& argument, const UserTraces& user) {
    std::string shown = argument;
    if (argument.find_first_of(kSeparators) != std::string::npos) {
        // --device=PATH: the path is what follows the option's name.
        const size_t equals = argument.find('=');
        const size_t path = argument[0] == '-' && equals != std::string::npos ? equals + 1 : 0;
        shown = argument.substr(0, path) + ShownPath(argument.substr(path), user);
    }
    // A line break would end the report's line early.
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; },
        '?');
    if (shown.empty() || shown.find(' ') != std::string::npos) return "'" + shown + "'";
    return shown;
}

}  // namespace

std::string ShownCommandLine(const std::vector<std::string>& arguments, const UserTraces& user) {
    if (arguments.empty()) return "";
    const std::string& program = arguments.front();
    std::string shown = program.substr(program.find_last_of(kSeparators) + 1);
    for (size_t i = 1; i < arguments.size(); ++i) shown += " " + ShownArgument(arguments[i], user);
    return shown;
}

}  // namespace hexlift
