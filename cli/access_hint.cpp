/*
 * Chooses one of four hints, and the first case that fits returns. The order carries meaning: a
 * login that holds the group is usually listed in the database too, so groupInLogin must be tested
 * before groupListed, or such a user would be told to log in again when replugging is what helps.
 */
#include "cli/access_hint.h"

#include "cli/console.h"
#include "upgrade/owner_texts.h"

namespace hexlift {

std::string AccessHint(const AccessFacts& facts) {
    // Without the rule, the connect page's instructions are the ones that help.
    if (!facts.udevPlatform || !facts.ruleInstalled) return Utf8FromCp1252(kAccessDeniedText);
    // With no account name, the shell puts the name in for $USER when the adduser line is pasted.
    const std::string user = facts.user.empty() ? "$USER" : facts.user;
    const std::string group = kDeviceGroup;
    std::string hint =
        "Your R-482-6 was found in bootloader mode, but this user may not access it.\n\n";
    if (facts.groupInLogin)
        return hint + "This login is in the group " + group +
               ", which the installed device rule gives the R-482-6 to, but the device came "
               "before the rule took effect.\nUnplug the USB cable of your R-482-6 and plug it "
               "in again.";
    // From here on the login lacks the group, so both remaining hints begin with who the rule
    // serves.
    hint +=
        "The installed device rule gives the R-482-6 to the user logged in at this "
        "computer's own screen and keyboard (a seat session), and to the members of the "
        "group " +
        group + ". A login over SSH, from cron or from a script has no seat session.\n\n";
    if (facts.groupListed)
        return hint + user + " is a member of " + group +
               ", but this login began before the membership: log out and in again (a new "
               "SSH connection, a new session of the script's service), then run hexlift-cli "
               "anew.";
    return hint + "To use the R-482-6 from such a login, add the user to the group:\n\n" +
           "  sudo adduser " + user + " " + group + "\n\n" +
           "then log in anew: the membership counts only for logins that begin after it.";
}

}  // namespace hexlift
