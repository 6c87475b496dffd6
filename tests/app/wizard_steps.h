#pragma once
// Steps of a user through the whole wizard, each an act with its check, on any frame's user. A
// check waits within a bound for what a real frame shows late (a posted button request, a new
// page), so that the same step holds on the headless, the desktop and the Windows frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/frame_user.h"

namespace hexlift::steps {

// A bound, not a pause: generous, since a loaded machine draws and delivers input late.
inline constexpr uint32_t kPageMs = 20000;

inline const std::string kWelcomeTitle = "R-482-6 Firmware Upgrader";
inline const std::string kInformationTitle = "R-482-6 Firmware Upgrader - Information";
inline const std::string kConnectTitle = "R-482-6 Firmware Upgrader - Connect";
inline const std::string kProgrammingTitle = "R-482-6 Firmware Upgrader - Programming";
inline const std::string kFinishTitle = "R-482-6 Firmware Upgrader - Finished";
inline const std::string kConnected = "Perfect! Your R-482-6 is now successfully connected.";

// A named step; the steps of a run stop at the first that fails fatally, named in the failures.
struct Step {
    std::string name;
    std::function<void()> run;
};
void Run(const std::vector<Step>& steps);

bool WaitForText(FrameUser& me, int id, const std::string& text, uint32_t ms = kPageMs);
bool WaitForTitle(FrameUser& me, const std::string& title);
bool WaitForNext(FrameUser& me);
bool WaitForNextDisabled(FrameUser& me);
bool WaitForFinish(FrameUser& me);

// Welcome: the versions carried, Next only, no Back, no Help.
void WelcomeShowsTheVersionsWithNextOnly(FrameUser& me, const std::string& versionLine);
// Only Shift and a click on the picture's SHIFT key toggle the expert mode.
void ShiftClicksOnTheSpotToggleExpertMode(FrameUser& me, const std::string& versionLine);
// Cancel asks whether to exit; No keeps the page.
void CancelAnsweredNoKeepsThePage(FrameUser& me, const std::string& title);
// The next page comes: its title, and Next disabled by the page's own request where asked.
void Shows(FrameUser& me, const std::string& title);
// Information: the instructions and the warning, and the check box's label.
void InformationShowsItsTexts(FrameUser& me);
// From the welcome page by mouse, the box ticked, to the connect page.
void ClickToTheConnectPage(FrameUser& me);
// The connect page has found the device and offers Next.
void Connected(FrameUser& me);

}  // namespace hexlift::steps
