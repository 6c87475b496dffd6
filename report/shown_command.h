#pragma once
// The command line as a report shows it. A report is mailed to support, so it names no user:
// the program's own folder is left out, and in a path the user's home folder shows as ~ and a
// user's name (theirs, or anyone's folder under home/ or Users/) as <user>. Device paths and every
// other word stay as they were given.
#include <string>
#include <vector>

namespace hexlift {

// What would name the user in a path.
struct UserTraces {
    std::string home;  // "/home/ann", "C:\Users\Ann"; empty when unknown
    std::string name;  // "ann"; empty when unknown
};

// This process's user (report/user_traces_posix.cpp, report/user_traces_win32.cpp).
UserTraces CurrentUserTraces();

// arguments: as the program was started, its own path first. Words with a space, and empty ones,
// are shown in single quotes; a control character (a line break) as '?'.
std::string ShownCommandLine(const std::vector<std::string>& arguments, const UserTraces& user);

}  // namespace hexlift
