#include "pages/wizard_sheet.h"

namespace hexlift {

WizardSheet::WizardSheet(const Platform& platform)
    : uiClock(platform.clock, platform.frame),
      frame(platform.frame),
      link(platform.hid, platform.clock, platform.runner, uiClock),
      session(link, platform.frame, platform.host) {
    // The device's removal notifications reach the sheet as WM_DEVICECHANGE would.
    session.onRemoval = [this](const std::string& path) {
        const DeviceBroadcast broadcast{kDeviceInterfaceType, path};
        OnDeviceChange(kDeviceRemoveComplete, &broadcast);
    };
}

bool WizardSheet::OnDeviceChange(uint32_t event, const DeviceBroadcast* data) {
    bool removal = event >= kDeviceQueryRemove && event <= kDeviceTypeSpecific;
    if (data && data->deviceType == kDeviceInterfaceType && removal &&
        link.hid.MatchesDevicePath(data->name))
        // The removal of our device ends in the platform's default processing, on purpose: the
        // sheet itself does nothing about it. The link's time-outs tell the session of the loss,
        // as they do for a device that stops answering without leaving.
        frame.DefaultDeviceChange(event);
    // A removal request is always granted; the loss itself shows through the link's time-outs.
    return true;
}

}  // namespace hexlift
