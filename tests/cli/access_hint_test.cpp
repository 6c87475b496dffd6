// The hint for a user who may not open the device: it names what is really missing in each case,
// and never sends the owner of an installed package to copy the rule it already installed.
#include "cli/access_hint.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace hexlift {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct HintCase {
    const char* name;
    AccessFacts facts;
    std::vector<const char*> says;
    std::vector<const char*> neverSays;
};

void PrintTo(const HintCase& each, std::ostream* os) {
    *os << each.name;
}

class AccessHints : public ::testing::TestWithParam<HintCase> {};

TEST_P(AccessHints, NameWhatIsMissing) {
    const HintCase& each = GetParam();
    const std::string hint = AccessHint(each.facts);
    EXPECT_THAT(hint, HasSubstr("this user may not access it"));
    for (const char* text : each.says) EXPECT_THAT(hint, HasSubstr(text));
    for (const char* text : each.neverSays) EXPECT_THAT(hint, Not(HasSubstr(text)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccessHints,
    ::testing::Values(
        // Installed from source without the rule copied: copying it is what helps.
        HintCase{"NoRule",
                 {true, false, "ada", false, false},
                 {"sudo cp 70-r482-6-bootloader.rules /etc/udev/rules.d/", "--reload-rules"},
                 {"adduser"}},
        // Over SSH or from cron, not in the group: join it, and log in anew.
        HintCase{"RuleNoGroup",
                 {true, true, "ada", false, false},
                 {"seat session", "sudo adduser ada plugdev", "log in anew"},
                 {"/etc/udev/rules.d", "--reload-rules"}},
        // Joined, but this login is older than the membership.
        HintCase{"JoinedAfterLogin",
                 {true, true, "ada", true, false},
                 {"ada is a member of plugdev", "log out and in again"},
                 {"adduser", "/etc/udev/rules.d"}},
        // In the group, yet refused: the node predates the rule.
        HintCase{"InGroupNodeOlderThanRule",
                 {true, true, "ada", true, true},
                 {"Unplug the USB cable"},
                 {"adduser", "log out", "/etc/udev/rules.d"}},
        // Windows: neither rules nor groups.
        HintCase{"NotUdev", {false, false, "ada", false, false}, {}, {"plugdev"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hexlift
