#pragma once
// Steps of a user through the whole wizard, each an act with its check, on any shell's user. A
// check waits within a bound for what a real shell shows late (a posted button request, a new
// page), so that the same step holds on the headless, the desktop and the Windows shell.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testkit/shell_user.h"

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

bool WaitForText(ShellUser& me, int id, const std::string& text, uint32_t ms = kPageMs);
bool WaitForTitle(ShellUser& me, const std::string& title);
bool WaitForNext(ShellUser& me);
bool WaitForNextDisabled(ShellUser& me);
bool WaitForFinish(ShellUser& me);

// Welcome: the versions carried, Next only, no Back, no Help.
void WelcomeShowsTheVersionsWithNextOnly(ShellUser& me, const std::string& versionLine);
// Only Shift and a click on the picture's SHIFT key toggle the expert mode.
void ShiftClicksOnTheSpotToggleExpertMode(ShellUser& me, const std::string& versionLine);
// Cancel asks whether to exit; No keeps the page.
void CancelAnsweredNoKeepsThePage(ShellUser& me, const std::string& title);
// The next page comes: its title, and Next disabled by the page's own request where asked.
void Shows(ShellUser& me, const std::string& title);
// Information: the instructions and the warning, and the check box's label.
void InformationShowsItsTexts(ShellUser& me);
// From the welcome page by mouse, the box ticked, to the connect page.
void ClickToTheConnectPage(ShellUser& me);
// The connect page has found the device and offers Next.
void Connected(ShellUser& me);

}  // namespace hexlift::steps
