// The command line in a report: device paths and every other word as given, the user's traces
// hidden.
#include "report/shown_command.h"

#include <gtest/gtest.h>

namespace hexlift {
namespace {

// Each case gives the words of a command line, program first, and the one line expected for them.
TEST(ShownCommandLine, HidesTheUserAndKeepsTheRest) {
    const UserTraces ann{"/home/ann", "ann"};
    const UserTraces annOnWindows{"C:\\Users\\Ann", "Ann"};
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // Held per case, because some need a user chosen to provoke a wrong match: one named dev
        // must not alter /dev/hidraw3, and a home of / must not turn every absolute path into ~.
        UserTraces user;
        const char* shown;
    };
    // The home folder becomes ~ only where it ends at a separator: /home/ann/r482 gives ~/r482,
    // but /home/annex/x does not and gives /home/<user>/x, like any other user's home. The program
    // word loses its whole folder, so no ~ appears for it. Windows homes match whatever the case
    // of their letters. A word with a space is quoted, an empty one shows as '', and a line break
    // becomes ?, which keeps the command on one line of the report.
    const Case cases[] = {
        {"the program without its folder",
         {"/usr/bin/hexlift-cli", "upgrade", "--yes"},
         ann,
         "hexlift-cli upgrade --yes"},
        {"a program in the home folder",
         {"/home/ann/bin/hexlift-cli", "status"},
         ann,
         "hexlift-cli status"},
        {"a Windows program",
         {"C:\\Program Files\\Hexlift\\hexlift-cli.exe", "list"},
         annOnWindows,
         "hexlift-cli.exe list"},
        {"a device path",
         {"hexlift-cli", "status", "--device", "/dev/hidraw3"},
         ann,
         "hexlift-cli status --device /dev/hidraw3"},
        {"a device path for a user named like its folder",
         {"hexlift-cli", "status", "--device", "/dev/hidraw3"},
         UserTraces{"/home/dev", "dev"},
         "hexlift-cli status --device /dev/hidraw3"},
        {"a Windows device path",
         {"hexlift-cli", "status", "--device", "\\\\?\\hid#vid_04d8&pid_003c#7&1a2b&0&0000#{4d1e}"},
         annOnWindows,
         "hexlift-cli status --device \\\\?\\hid#vid_04d8&pid_003c#7&1a2b&0&0000#{4d1e}"},
        {"a path in the home folder",
         {"hexlift-cli", "--device", "/home/ann/r482"},
         ann,
         "hexlift-cli --device ~/r482"},
        {"the home folder itself",
         {"hexlift-cli", "--device", "/home/ann/"},
         ann,
         "hexlift-cli --device ~/"},
        {"a path after the option's =",
         {"hexlift-cli", "--device=/home/ann/r482"},
         ann,
         "hexlift-cli --device=~/r482"},
        {"a folder that only begins like the home",
         {"hexlift-cli", "/home/annex/x"},
         ann,
         "hexlift-cli /home/<user>/x"},
        {"another user's home", {"hexlift-cli", "/home/bob/x"}, ann, "hexlift-cli /home/<user>/x"},
        {"the name where media are mounted",
         {"hexlift-cli", "/media/ann/STICK/x"},
         ann,
         "hexlift-cli /media/<user>/STICK/x"},
        {"a Windows home in other letters",
         {"hexlift-cli", "c:\\users\\ann\\Desktop\\x"},
         annOnWindows,
         "hexlift-cli ~\\Desktop\\x"},
        {"a home of / hides nothing",
         {"hexlift-cli", "--device", "/dev/hidraw3"},
         UserTraces{"/", ""},
         "hexlift-cli --device /dev/hidraw3"},
        {"words with a space, empty ones", {"hexlift-cli", "a b", ""}, ann, "hexlift-cli 'a b' ''"},
        {"a line break", {"hexlift-cli", "a\nb"}, ann, "hexlift-cli a?b"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as the loop would otherwise not tell which one
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownCommandLine(c.arguments, c.user), c.shown);
    }
}

}  // namespace
}  // namespace hexlift
