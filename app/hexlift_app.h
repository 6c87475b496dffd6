#pragma once
// The application object: builds the wizard sheet, runs it modally and tears it down; the process
// ends with the wizard. The platform's own preparation (its application object and look) is the
// shell's, made before InitInstance runs.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/hexlift_sheet.h"

namespace hexlift {

class CHexliftApp {
  public:
    // runModal: the platform's modal run of the wizard; returns when Finish or a confirmed Cancel
    // has ended it.
    CHexliftApp(const Platform& platform, std::function<void()> runModal);
    // The same, keeping a report of the run in reportFolder (none: no report); hidBackend names
    // how the program reaches the device and arguments how it was started (its path first), for
    // the report's head.
    CHexliftApp(const Platform& platform, std::function<void()> runModal,
                std::optional<std::filesystem::path> reportFolder, std::string hidBackend,
                std::vector<std::string> arguments);

    // Builds the sheet, runs it, destroys it: the pages first, then the link, whose worker thus
    // stops last. False: no message loop follows, the process ends.
    bool InitInstance();

  private:
    Platform platform;
    std::function<void()> runModal;
    std::optional<std::filesystem::path> reportFolder;
    std::string hidBackend;
    std::vector<std::string> arguments;
};

}  // namespace hexlift
