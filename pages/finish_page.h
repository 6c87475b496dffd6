#pragma once
// The finish page: the verdict and the hint of the run; on its activation the session ends (and
// after success starts the device's application).
#include <optional>

#include "shell/shell.h"

namespace hexlift {

class WizardSheet;

class CFinish final : public WizardPage {
  public:
    explicit CFinish(WizardSheet& sheet);

    const DialogTemplate& Template() const override;
    bool OnSetActive() override;

    std::optional<FontSpec> verdictFont;  // created on the first activation
    std::optional<FontSpec> hintFont;

  private:
    WizardSheet& sheet;
};

}  // namespace hexlift
