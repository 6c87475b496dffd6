#pragma once
// What a click on a link control opens.
#include <windows.h>

#include <optional>
#include <string>

namespace hexlift {

// A target with a scheme ("https:", "file:") goes to the shell as it is. One without names a
// document that comes with the program: it is opened from the program's own folder, never from
// the current one (which may be anything); when it is not there, a message box owned by owner
// says where it belongs, rather than the shell failing on a path that leads nowhere.
void OpenLink(HWND owner, const std::wstring& target);

// The full path of the document name in the program's own folder, when such a file is there.
std::optional<std::wstring> DocumentBesideProgram(const std::wstring& name);

}  // namespace hexlift
