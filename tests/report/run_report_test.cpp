// A report's head names the command line as given, the user's home shown as ~, and its last line
// says when the run ended, with the exit status the front end noted, if it noted one.
#include "report/run_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "link/bootloader_link.h"
#include "platform/sim/sim_scheduler.h"
#include "report/shown_command.h"
#include "sim/sim_hid_backend.h"

namespace hexlift {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

std::string LastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    return text.substr(text.rfind('\n', end) + 1, end - text.rfind('\n', end));
}

TEST(RunReportEnds, HeadHasTheCommandAndTheLastLineTheEnd) {
    const UserTraces user = CurrentUserTraces();
    if (user.home.size() < 4) GTEST_SKIP() << "no home folder to hide";
    struct Case {
        const char* name;
        const char* exitStatus;  // none: the front end noted none (the wizard)
        const char* ending;
    };
    const Case cases[] = {
        {"the command line's", "1", ", exit status 1"},
        {"the wizard's", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fs::temp_directory_path() /
                                ("hexlift-report-end-" + std::to_string(std::random_device{}()));
        SimScheduler loop;
        ReportStore store(folder);
        BootloaderLink link(std::make_shared<SimHidBackend>(), loop, loop);
        fs::path path;
        {
            // A path in the home folder, as a word of the command line may hold one.
            RunReport report(store, link, loop,
                             {"hexlift-cli",
                              "simulated",
                              {user.home + "/bin/hexlift-cli", "upgrade", "--yes", "--device",
                               user.home + "/r482"}});
            report.OnDeviceOpened("/dev/hidraw3");
            report.OnRunStarted();
            report.OnVerdict({VerdictKind::Failed, VerdictCause::NoAnswer, DeviceMode::Bootloader,
                              ProgrammingStep::Programming, ImageSlot::Firmware, "", ""});
            if (c.exitStatus) report.NoteExit(std::atoi(c.exitStatus));
            path = report.Path();
        }
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_THAT(text.str(),
                    HasSubstr("\ncommand      hexlift-cli upgrade --yes --device ~/r482\n"));
        const std::string last = LastLine(text.str());
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        char sign = 0;
        ASSERT_EQ(std::sscanf(last.c_str(), "[%*d] end %4d-%2d-%2d %2d:%2d:%2d %c", &year, &month,
                              &day, &hour, &minute, &second, &sign),
                  7)
            << last;
        EXPECT_EQ(last.substr(last.size() - std::string(c.ending).size()), c.ending) << last;
        EXPECT_EQ(last.find(", exit status") == std::string::npos, c.exitStatus == nullptr) << last;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

}  // namespace
}  // namespace hexlift
