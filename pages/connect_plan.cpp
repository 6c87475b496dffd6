// The upgrade plan: decided once, when the connect page first shows a connected device.
#include <string>

#include "pages/connect_page.h"
#include "pages/programming_page.h"
#include "pages/wizard_sheet.h"

namespace hexlift {

CConnect::PlanRule CConnect::ChoosePlan(bool firmwareComplete) const {
    const UpgradeContext& context = sheet.context;
    const BootloaderLink& link = sheet.link;
    // Versions are compared for equality only: any difference counts as an upgrade.
    if (context.deviceSystem == "Bootloader_Agent") return PlanRule::Resume;
    if (context.bootVersionText != link.BootloaderImageVersion() || context.expertMode)
        return PlanRule::Full;
    // The info text comes early in the firmware image, so a firmware cut short by a power loss
    // names the current version too: only the device's CRC of its range tells it is complete.
    if (context.deviceFirmwareVersion != link.FirmwareImageVersion() || !firmwareComplete)
        return PlanRule::FirmwareOnly;
    return PlanRule::Nothing;
}

std::string CConnect::DecidePlan() {
    UpgradeContext& context = sheet.context;
    BootloaderLink& link = sheet.link;
    const std::string bootloaderVersion = link.BootloaderImageVersion();
    const std::string firmwareVersion = link.FirmwareImageVersion();
    std::string text = "Current bootloader version:\t\t" + context.bootVersionText +
                       "\nCurrent firmware version:\t\t" + context.deviceFirmwareVersion;

    switch (ChoosePlan(firmwareConfirmed)) {
        case PlanRule::Resume:
            context.resumeAgent = true;
            context.firmwareOnly = false;
            return "Unfinished bootloader upgrade detected!"
                   "\nDevice is running the Bootloader Agent image!"
                   "\n\n\n\n\n\n\n\nPlease press 'Next' to resume the upgrade.";
        case PlanRule::Full:
            context.resumeAgent = false;
            context.firmwareOnly = false;
            return text + "\n\nUpgrade bootloader to version:\t" + bootloaderVersion +
                   "\nUpgrade firmware to version:\t\t" + firmwareVersion +
                   "\n\n\n\n\n\nPlease press 'Next' to perform the upgrade.";
        case PlanRule::FirmwareOnly:
            context.firmwareOnly = true;
            context.resumeAgent = false;
            return text + "\n\nUpgrade firmware to version:\t\t" + firmwareVersion +
                   "\n\n\nNote: You are already running the latest bootloader.\nOnly firmware "
                   "needs to be upgraded." +
                   "\n\n\nPlease press 'Next' to perform the upgrade.";
        case PlanRule::Nothing:
            break;
    }
    sheet.frame.RemovePage(sheet.ProgrammingPage());
    context.finishStatusText = "Congratulations!\nUpgrade was not necessary.";
    context.finishInfoText =
        "Your R-482-6 was restarted and is now up and running.\n Have a lot of fun!";
    return text +
           "\n\n\n\n\nNote: The upgrade is not necessary because you are already running \nthe "
           "latest bootloader and firmware." +
           "\n\n\nPlease press 'Next' to exit and restart your R-482-6.";
}

}  // namespace hexlift
