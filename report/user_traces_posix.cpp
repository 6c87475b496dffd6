#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "report/shown_command.h"

namespace hexlift {

// HOME is the folder that ~ means to the user's shell; the account's own is the fallback.
UserTraces CurrentUserTraces() {
    UserTraces user;
    if (const passwd* account = ::getpwuid(::getuid())) {
        user.home = account->pw_dir;
        user.name = account->pw_name;
    }
    if (const char* home = std::getenv("HOME"); home && *home) user.home = home;
    return user;
}

}  // namespace hexlift
