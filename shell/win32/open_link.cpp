/*
 * Opens what a clicked link names. OpenLink hands a target with a colon straight to the shell; for
 * other targets DocumentBesideProgram looks for a file in the folder that ProgramFolder derives
 * from the running executable. If that finds nothing, a message box names the folder where the
 * file belongs.
 */
#include "shell/win32/open_link.h"

#include <shellapi.h>

namespace hexlift {

namespace {

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return {};
        // A name that fits returns a length below the buffer's size; a cut one returns the size
        // itself, so 260 of 260 leads to another try with 520.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // a long path: the name was cut short
    }
    // The + 1 keeps the trailing separator, so a file name can be appended directly.
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

std::optional<std::wstring> DocumentBesideProgram(const std::wstring& name) {
    std::wstring folder = ProgramFolder();
    // A bare file name only: the document lies in that folder, not somewhere it leads to.
    if (folder.empty() || name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos)
        return std::nullopt;
    std::wstring path = folder + name;
    DWORD attributes = GetFileAttributesW(path.c_str());
    // A folder of the same name does not count as the document.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return path;
}

void OpenLink(HWND owner, const std::wstring& target) {
    if (target.find(L':') != std::wstring::npos) {
        ShellExecuteW(owner, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    if (std::optional<std::wstring> document = DocumentBesideProgram(target)) {
        ShellExecuteW(owner, L"open", document->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    std::wstring text = L"The guide " + target + L" is not in the folder of this program:\n" +
                        ProgramFolder() +
                        L"\n\nIt comes with the program in its zip file. Unpack both files of "
                        L"the zip into one folder.";
    MessageBoxW(owner, text.c_str(), target.c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace hexlift
