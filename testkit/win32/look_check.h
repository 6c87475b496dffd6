#pragma once
// What a user would see wrong in a window of the Windows shell at the screen's scale: a text cut
// off by its box or running into its neighbour's column, a font drawn other than asked. For the
// shell's tests and screenshots.
#include <windows.h>

#include <string>
#include <vector>

namespace hexlift {

// One line per visible text control among the children of window whose text is wider than its
// box or, for the wrapping statics, runs past its foot; naming the control and both sizes.
// Empty when everything fits.
std::vector<std::string> TextsOutsideTheirBoxes(HWND window);

// One line per line of a visible text control among the children of window whose value, after a
// tab, starts less than a space after its label ends ("version:1.2") or in another column than
// the text's other values.
std::vector<std::string> TextsRunningIntoTheirValues(HWND window);

// One line per font of the visible text controls among the children of window that the font
// mapper gave in another family than asked, or not bold when bold was asked, or bold when not. The
// dialog font, a stand-in name the system resolves itself, is not judged.
std::vector<std::string> FontsNotAsAsked(HWND window);

}  // namespace hexlift
