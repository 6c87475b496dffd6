/*
 * Takes the user's home folder and name from the environment; an unset variable leaves its field
 * empty.
 */
#include <cstdlib>

#include "report/shown_command.h"

namespace hexlift {

UserTraces CurrentUserTraces() {
    UserTraces user;
    if (const char* home = std::getenv("USERPROFILE")) user.home = home;
    if (const char* name = std::getenv("USERNAME")) user.name = name;
    return user;
}

}  // namespace hexlift
