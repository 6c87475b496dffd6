#pragma once
// Which R-482-6 a command-line run talks to when several are plugged in: the one --device names,
// and no other for the rest of the run. The device leaves the bus between phases and may come
// back under another path, so after the first open the run keeps away from the others it saw
// rather than hold on to the first path. Without --device and with several devices in
// bootloader mode, none is found and the run asks which.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forwarding_backend.h"

namespace hexlift {

// The R-482-6 bootloaders among the interfaces, in their order.
std::vector<std::string> BootloaderPaths(const std::vector<HidInterface>& interfaces);

class DeviceChoice final : public ForwardingBackend {
  public:
    DeviceChoice(std::shared_ptr<HidBackend> inner, std::optional<std::string> chosen)
        : ForwardingBackend(std::move(inner)), chosen(std::move(chosen)) {}

    // The bootloaders of the last enumeration when there was more than one to choose from and
    // none was chosen; empty otherwise.
    const std::vector<std::string>& Ambiguous() const { return ambiguous; }
    // At the last enumeration: whether any interface had the chosen path, and the bootloaders
    // there were.
    bool ChosenPresent() const { return chosenPresent; }
    const std::vector<std::string>& Bootloaders() const { return bootloaders; }

    std::vector<HidInterface> Enumerate() override;
    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override;

  private:
    bool Passes(const std::string& path) const;

    std::optional<std::string> chosen;
    bool opened = false;
    std::vector<std::string> others;  // the other bootloaders present at the first open
    std::vector<std::string> ambiguous;
    bool chosenPresent = false;
    std::vector<std::string> bootloaders;
};

}  // namespace hexlift
