// The welcome page's link on Windows names the guide beside the program: it is found in the
// program's own folder and nowhere else, whatever the current folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/win32/open_link.h"

namespace hexlift {
namespace {

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

TEST(DocumentBesideProgram, FindsABareFileNameInTheProgramsFolderOnly) {
    const std::wstring folder = ProgramFolder();
    const std::wstring guide = L"hexlift-guide-test.txt";
    std::ofstream(std::filesystem::path(folder + guide)) << "guide\r\n";
    CreateDirectoryW((folder + L"hexlift-guide-folder").c_str(), nullptr);
    // The current folder is elsewhere, with a file of the name sought in it.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    SetCurrentDirectoryW(temp);
    std::ofstream(std::filesystem::path(std::wstring(temp) + L"hexlift-only-here.txt"))
        << "elsewhere\r\n";

    EXPECT_EQ(DocumentBesideProgram(guide), folder + guide);
    for (const wchar_t* name :
         {L"hexlift-only-here.txt", L"hexlift-no-such-guide.txt", L"hexlift-guide-folder", L"",
          L"..\\hexlift-guide-test.txt", L"C:\\windows\\win.ini"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        EXPECT_EQ(DocumentBesideProgram(name), std::nullopt);
    }
    DeleteFileW((folder + guide).c_str());
    RemoveDirectoryW((folder + L"hexlift-guide-folder").c_str());
    DeleteFileW((std::wstring(temp) + L"hexlift-only-here.txt").c_str());
}

}  // namespace
}  // namespace hexlift
