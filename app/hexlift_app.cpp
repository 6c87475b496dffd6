#include "app/hexlift_app.h"

#include <memory>

namespace hexlift {

CHexliftApp::CHexliftApp(const Platform& uiPlatform, std::function<void()> run)
    : platform(uiPlatform), runModal(std::move(run)) {}

CHexliftApp::CHexliftApp(const Platform& uiPlatform, std::function<void()> run,
                         std::optional<std::filesystem::path> folder, std::string backend,
                         std::vector<std::string> startedWith)
    : platform(uiPlatform),
      runModal(std::move(run)),
      reportFolder(std::move(folder)),
      hidBackend(std::move(backend)),
      arguments(std::move(startedWith)) {}

bool CHexliftApp::InitInstance() {
    // The report outlives the sheet, whose session tells it of the run to the end. A report that
    // cannot be written is simply not offered: the wizard has nowhere to warn that would help.
    ReportStore store(reportFolder);
    std::unique_ptr<RunReport> report;
    auto sheet = std::make_unique<CHexliftSheet>(platform);
    if (reportFolder) {
        report = std::make_unique<RunReport>(store, sheet->link, platform.clock,
                                             ReportProgram{"hexlift", hidBackend, arguments});
        sheet->session.AddObserver(*report);
        sheet->report = report.get();
    }
    runModal();  // its result is not examined
    sheet.reset();
    return false;
}

}  // namespace hexlift
