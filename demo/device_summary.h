#pragma once
// What the demo's window says about the virtual device, in UTF-8: the mode it runs in and whether
// the host can see it, and what its flash holds beside the images the wizard carries ("✓": that
// image, completely written).
#include <memory>
#include <string>

#include "images/hex_image.h"
#include "sim/sim_device.h"

namespace hexlift {

class DeviceSummary {
  public:
    DeviceSummary();  // parses the carried images

    // For example "Bootloader mode, on USB as 04D8:003C" or "Off, cable pulled".
    std::string ModeText(SimDevice& device, bool cablePlugged) const;
    // For example "bootloader 1.2 ✓, firmware 1.4_161207 ✓".
    std::string FlashText(SimDevice& device) const;

  private:
    static bool Holds(SimDevice& device, const HexImage& image);

    std::unique_ptr<HexImage> firmware;
    std::unique_ptr<HexImage> bootloader;
    std::unique_ptr<HexImage> agent;
};

}  // namespace hexlift
