#include "app/hexlift_app.h"

#include <memory>

namespace hexlift {

CHexliftApp::CHexliftApp(const Platform& uiPlatform, std::function<void()> run)
    : platform(uiPlatform), runModal(std::move(run)) {}

bool CHexliftApp::InitInstance() {
    auto sheet = std::make_unique<CHexliftSheet>(platform);
    runModal();  // its result is not examined
    sheet.reset();
    return false;
}

}  // namespace hexlift
