#pragma once
// What to tell a user whom the system does not let open the R-482-6's node: the facts of this
// login and installation, and the hint made from them. Only an installed rule makes the
// difference between the cases: without it the user must install the rule; with it, what is
// missing is a seat session or membership of the rule's group, and a membership counts only for
// logins that began after it.
#include <string>

namespace hexlift {

// The group the package's udev rule gives the node to, for users without a seat session.
inline constexpr const char* kDeviceGroup = "plugdev";

struct AccessFacts {
    bool udevPlatform = false;   // the access is udev's to give (Linux)
    bool ruleInstalled = false;  // the device rule is where udev reads rules
    std::string user;            // the login name
    bool groupListed = false;    // the group database lists the user as a member
    bool groupInLogin = false;   // this process holds the group
};

// This process's facts.
AccessFacts GatherAccessFacts();

// In UTF-8, several lines, without a trailing line break.
std::string AccessHint(const AccessFacts& facts);

}  // namespace hexlift
