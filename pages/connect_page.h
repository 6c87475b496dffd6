#pragma once
// The connect page: waits for the device in bootloader mode, identifies it, decides the upgrade
// plan, and (for the whole run) receives the link's events and turns them into programming steps.
#include <cstdint>
#include <memory>
#include <optional>

#include "frame/frame.h"
#include "link/bootloader_link.h"
#include "pages/programming_step.h"

namespace hexlift {

class CHexliftSheet;

class CConnect final : public WizardPage {
public:
    explicit CConnect(CHexliftSheet& sheet);
    ~CConnect() override;

    const DialogTemplate& Template() const override;
    bool OnSetActive() override;
    void OnTimer(int timerId) override;
    std::optional<Colour> ControlColour(int controlId) override;

    // Between programming phases: a new connection without the page's timers and texts.
    void Reconnect();
    // WM_BOOT_REPLY and WM_BOOT_TIMEOUT, on the user-interface thread.
    int OnBootReply(uint8_t command, const uint8_t* payload, uint16_t count);
    int OnBootTimeout(uint8_t command);
    void UpdateConnectState(int32_t state);
    void Connect();

    Colour statusColour = 0;
    int32_t connectState = 2;

private:
    class Window;  // the link's notifyWindow: posts the link's events to this page
    bool OpenDevice();

    CHexliftSheet& sheet;
    std::shared_ptr<Window> notifyTarget;
};

}  // namespace hexlift
