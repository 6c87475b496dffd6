#pragma once
// The information page: how to connect the device and put it into its bootloader mode, a red
// warning not to switch it off, and a check box that must be ticked before Next is offered.
#include <optional>

#include "shell/shell.h"

namespace hexlift {

class WizardSheet;

class CInformation final : public WizardPage {
  public:
    explicit CInformation(WizardSheet& sheet);

    const DialogTemplate& Template() const override;
    bool OnSetActive() override;
    void OnClicked(int controlId) override;
    std::optional<Colour> ControlColour(int controlId) override;

    std::optional<FontSpec> textFont;  // created on the first activation

  private:
    // Next only while the box is ticked; Cancel always.
    void RequestButtons();

    WizardSheet& sheet;
};

}  // namespace hexlift
