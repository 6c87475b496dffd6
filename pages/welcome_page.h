#pragma once
// The welcome page: the program's title, the device's front panel, the versions the program
// carries, and the hidden expert switch (Shift and a click on the picture's SHIFT key).
#include <optional>
#include <string>

#include "frame/frame.h"

namespace hexlift {

class WizardSheet;

class CHexliftDlg final : public WizardPage {
  public:
    explicit CHexliftDlg(WizardSheet& sheet);

    const DialogTemplate& Template() const override;
    void OnInitDialog() override;
    bool OnSetActive() override;
    void OnLButtonDown(int x, int y) override;

    std::string versionText;  // the version line last built on activation
    std::optional<FontSpec> titleFont;

  private:
    WizardSheet& sheet;
};

}  // namespace hexlift
