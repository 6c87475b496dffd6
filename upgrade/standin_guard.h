#pragma once
// A build from the development stand-ins must not write them into an R-482-6 by mistake: their
// data is not firmware, and a sequencer written with it no longer starts. Such a build says so on
// its window from the start, and unless the person running it has allowed it, it finds no device:
// the connect page waits and never opens one. A build from real releases passes everything
// through and shows nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "images/firmware_origin.h"
#include "platform/forwarding_backend.h"

namespace hexlift {

// The variable that allows a build from the stand-ins to write to a device, when it is "1".
inline constexpr const char* kAllowStandinVariable = "HEXLIFT_ALLOW_STANDIN_FIRMWARE";

// The environment allows it.
bool StandinWritesAllowed();

class StandinGuard final : public ForwardingBackend {
  public:
    // Where a stand-in build's notice goes: its short mark and its text.
    using Notice = std::function<void(const std::string& mark, const std::string& text)>;

    // A stand-in build tells notice at once (the wizard shows it on its window, the command line
    // on its error stream). writesAllowed: the person running the program has allowed the
    // stand-ins to be written; standinBuild: what this build carries.
    StandinGuard(std::shared_ptr<HidBackend> inner, const Notice& notice, bool writesAllowed,
                 bool standinBuild = kStandinFirmware);

    // No device is found or opened.
    bool Refuses() const { return refuses; }

    std::vector<HidInterface> Enumerate() override;
    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override;

  private:
    bool refuses;
};

}  // namespace hexlift
