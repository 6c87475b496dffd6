#pragma once
// The welcome page: the program's title, the device's front panel, the versions the program
// carries, and the hidden expert switch (Shift and a click on the picture's SHIFT key).
#include <optional>
#include <string>

#include "shell/shell.h"

namespace hexlift {

class WizardSheet;

// The expert spot, bounds included, in the pixels of the page's 96-DPI layout: the SHIFT key of
// the front-panel picture. A shell hands a click on a scaled page over in these pixels, so the
// spot stays on the key at every scale.
struct ExpertSpot {
    int left, top, right, bottom;
    constexpr int CentreX() const { return (left + right) / 2; }
    constexpr int CentreY() const { return (top + bottom) / 2; }
};
inline constexpr ExpertSpot kExpertSpot{414, 243, 423, 267};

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
