#pragma once
// The connect page: waits for the device in bootloader mode, identifies it, decides the upgrade
// plan, and (for the whole run) receives the link's events and turns them into programming steps.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frame/frame.h"
#include "link/bootloader_link.h"
#include "pages/programming_step.h"

namespace hexlift {

class WizardSheet;

class CConnect final : public WizardPage {
  public:
    explicit CConnect(WizardSheet& sheet);
    ~CConnect() override;

    const DialogTemplate& Template() const override;
    bool OnSetActive() override;
    void OnTimer(int timerId) override;
    std::optional<Colour> ControlColour(int controlId) override;

    // Between programming phases: a new connection without the page's waiting texts. A device
    // that is not back yet is looked for again every 500 ms until it is, or until
    // StopReconnecting.
    void Reconnect();
    void StopReconnecting();
    // WM_BOOT_REPLY and WM_BOOT_TIMEOUT, on the user-interface thread.
    int OnBootReply(uint8_t command, const uint8_t* payload, uint16_t count);
    int OnBootTimeout(uint8_t command);
    void UpdateConnectState(int32_t state);
    void Connect();

    // True from a connection's CmdReadBootInfo until its identification has ended (the version
    // bytes, and the info text when asked for, are in the context) or failed, and while a
    // reconnection is still looking for the device.
    bool IdentificationPending() const { return identificationPending || reconnecting; }

    Colour statusColour = 0;
    int32_t connectState = 2;

  private:
    class Window;  // the link's notifyWindow: posts the link's events to this page
    // Stop, close, open, and when the device is there start the worker and ask for its version.
    bool OpenAndIdentify();
    // The identification's replies: the version bytes, then the info text.
    void OnBootInfo(const uint8_t* payload, uint16_t count);
    void OnFirmwareInfo(const uint8_t* payload, uint16_t count);
    // Ends the identification with the plan decided and shown.
    void IdentificationEnded();
    enum class PlanRule { Resume, Full, FirmwareOnly, Nothing };
    // The rule that applies to the device in the context, given whether the device's CRC has
    // confirmed that its firmware is complete.
    PlanRule ChoosePlan(bool firmwareComplete) const;
    // Chooses the upgrade plan from the context (state 1), sets its flags and returns its text.
    std::string DecidePlan();
    void ShowAccessHint(bool denied);

    WizardSheet& sheet;
    std::shared_ptr<Window> notifyTarget;
    bool identificationPending = false;
    bool reconnecting = false;     // a reconnection has not found the device yet
    bool versionAnswered = false;  // this identification has had its CmdReadBootInfo answered
    // The identification's last step for a device that seems current: its CRC of the firmware.
    bool firmwareCheckPending = false;
    bool firmwareConfirmed = false;
    bool accessHintShown = false;
};

}  // namespace hexlift
