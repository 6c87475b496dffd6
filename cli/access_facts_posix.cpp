/*
 * Gathers what the file system, the account databases and this process each say about access to
 * the R-482-6. The group is looked at twice, since the database can list a user whose running
 * login does not hold it yet.
 */
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "cli/access_hint.h"

namespace hexlift {

namespace {

// Where udev reads rules from, the package's folder first.
constexpr const char* kRuleFolders[] = {"/usr/lib/udev/rules.d", "/lib/udev/rules.d",
                                        "/etc/udev/rules.d"};
constexpr const char* kRuleName = "70-r482-6-bootloader.rules";

bool RuleInstalled() {
    // With an error_code, exists reports a folder it cannot look into as false instead of
    // throwing.
    std::error_code ignored;
    for (const char* folder : kRuleFolders)
        if (std::filesystem::exists(std::filesystem::path(folder) / kRuleName, ignored))
            return true;
    return false;
}

}  // namespace

AccessFacts GatherAccessFacts() {
    AccessFacts facts;
    facts.udevPlatform = true;
    facts.ruleInstalled = RuleInstalled();
    const passwd* account = getpwuid(geteuid());
    if (account != nullptr) facts.user = account->pw_name;
    const group* entry = getgrnam(kDeviceGroup);
    // Without the group in the database there is no id to compare, so both group flags stay false.
    if (entry == nullptr) return facts;
    const gid_t deviceGid = entry->gr_gid;
    for (char** member = entry->gr_mem; member != nullptr && *member != nullptr; ++member)
        if (facts.user == *member) facts.groupListed = true;
    // gr_mem need not name users who have the group as their primary one.
    if (account != nullptr && account->pw_gid == deviceGid) facts.groupListed = true;

    // A size of 0 asks only for the number of groups; the second call fetches them.
    std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    const int count = getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<size_t>(i)] == deviceGid) facts.groupInLogin = true;
    // POSIX leaves open whether getgroups includes the effective group.
    if (getegid() == deviceGid) facts.groupInLogin = true;
    return facts;
}

}  // namespace hexlift
