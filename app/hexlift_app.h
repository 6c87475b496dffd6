#pragma once
// The application object: builds the wizard sheet, runs it modally and tears it down; the process
// ends with the wizard. The platform's own preparation (its application object and look) is the
// frame's, made before InitInstance runs.
#include <functional>

#include "app/hexlift_sheet.h"

namespace hexlift {

class CHexliftApp {
  public:
    // runModal: the platform's modal run of the wizard; returns when Finish or a confirmed Cancel
    // has ended it.
    CHexliftApp(const Platform& platform, std::function<void()> runModal);

    // Builds the sheet, runs it, destroys it: the pages first, then the link, whose worker thus
    // stops last. False: no message loop follows, the process ends.
    bool InitInstance();

  private:
    Platform platform;
    std::function<void()> runModal;
};

}  // namespace hexlift
