#pragma once
// The programming page: runs the planned phases (erase, program, verify, done), with a watchdog
// per step, a progress poll, the start of each later phase, and the verdict for the finish page.
#include <cstdint>
#include <optional>
#include <string>

#include "device/device_facts.h"
#include "frame/frame.h"
#include "pages/programming_step.h"

namespace hexlift {

class WizardSheet;

class CProgramming final : public WizardPage {
  public:
    explicit CProgramming(WizardSheet& sheet);
    // A run that is cancelled mid-way gives the host back what it took.
    ~CProgramming() override;

    const DialogTemplate& Template() const override;
    bool OnSetActive() override;
    void OnTimer(int timerId) override;
    std::optional<Colour> ControlColour(int controlId) override;

    void EnterStep(ProgrammingStep step);
    // Whether a reply to the command answers one of the page's steps.
    static bool IsStepCommand(uint8_t command);
    // The reply to a step's command, after the connect page's pause; confirmed is false when the
    // reply shows that the step failed (a CRC that is not the image's).
    void OnStepReply(uint8_t command, bool confirmed);
    void SelectPhase(ImageSlot slot);
    // The connect page has finished identifying the device after a reconnection: an erase that
    // was held back for it goes out now.
    void OnIdentified();
    // From the first erase until the run's verdict: the sequencer's flash is being written.
    bool Writing() const { return hostRun; }

    ProgrammingStep state = ProgrammingStep::Idle;
    ImageSlot phase = ImageSlot::None;
    std::string phaseLabel;
    Colour eraseResultColour;
    Colour programResultColour;
    Colour verifyResultColour;
    uint32_t eraseStart = kEraseStart;
    uint32_t eraseEnd = kEraseEnd;
    uint32_t phaseNumber = 0;
    uint32_t phaseCount = 0;

  private:
    bool RunningImageFits() const;
    bool SendErase();
    void EnterDone();
    void EnterFailed();
    void ShowResultOk(int resultId);
    void ShowRowResult(int captionId, int resultId, Colour& colour);
    void OfferHint(const char* hint);
    std::string StatusPrefix() const;
    void SetStatus(const char* activity);
    void StartStepTimers();
    void EndHostRun();

    WizardSheet& sheet;
    bool eraseHeldBack = false;
    bool identified = false;  // the device has identified itself since the last phase change
    bool phaseChangePending = false;
    bool hostRun = false;  // the host is held awake for the run
};

}  // namespace hexlift
