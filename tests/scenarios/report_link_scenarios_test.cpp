// The wizard keeps a report of its run, and its finish page offers it after a failure only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "pages/control_ids.h"
#include "report/run_report.h"
#include "tests/scenarios/scenario_rig.h"

namespace hexlift::scenario {
namespace {

using ::testing::HasSubstr;

// The report is built on the rig's link and loop, while the sheet gets a pointer back to it and
// its session an observer. Neither must outlive the report, which as the last member is destroyed
// first.
class ReportLink : public ::testing::Test {
  protected:
    ReportLink()
        : folder(std::filesystem::temp_directory_path() /
                 ("hexlift-report-link-" + std::to_string(std::random_device{}()))),
          store(folder),
          report(store, rig.sheet->link, rig.loop, {"hexlift", "simulated", {"hexlift"}}) {
        rig.sheet->session.AddObserver(report);
        rig.sheet->report = &report;
    }
    ~ReportLink() override {
        // The sheet goes before the members do, since it still points to the report.
        rig.sheet.reset();
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(folder, ignored);
    }
    std::string ReportText() const {
        // The file is opened afresh while the report is still alive, so a test sees only what has
        // already been written out.
        std::ifstream in(report.Path());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Rig rig;
    std::filesystem::path folder;
    ReportStore store;
    RunReport report;
};

TEST_F(ReportLink, FailedRunOffersItsReport) {
    rig.OlderFirmware();
    // Count 0 applies the fault to every reply to this command, whereas 1 would hit the first
    // alone, so programming can't get an answer and the run fails.
    rig.device.AddFault({FaultKind::DropReply, CmdProgramFlash, 0});
    ASSERT_TRUE(rig.RunWholeWizard());
    const std::string link = rig.Text(rig.sheet->finishPage, ids::finish::kReportLink);
    EXPECT_TRUE(rig.shell->Visible(rig.sheet->finishPage, ids::finish::kReportLink));
    EXPECT_THAT(
        link, HasSubstr(report.Path().filename().string() + "\">Open the report of this run</a>"));
    EXPECT_THAT(ReportText(),
                HasSubstr("] verdict   failed: no-answer, programming of the firmware"));
    // The page's own texts are those it always showed.
    EXPECT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel),
              "Sorry!\nThe upgrade was not successful.");
}

TEST_F(ReportLink, SuccessfulRunShowsNoLink) {
    rig.OlderFirmware();
    ASSERT_TRUE(rig.RunWholeWizard());
    EXPECT_FALSE(rig.shell->Visible(rig.sheet->finishPage, ids::finish::kReportLink));
    // The report is kept after a success too; only the link to it stays hidden.
    EXPECT_THAT(ReportText(), HasSubstr("] verdict   upgraded"));
}

}  // namespace
}  // namespace hexlift::scenario
