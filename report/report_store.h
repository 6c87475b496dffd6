#pragma once
// Where the reports of the runs are kept: a folder of the user's own (on Linux
// $XDG_STATE_HOME/hexlift, by default ~/.local/state/hexlift; on Windows %LOCALAPPDATA%\Hexlift),
// private to the user, holding the newest reports only. Report names come from the clock, never
// from anything the device says.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hexlift {

// What a report says of its run in `report --list`, read from its own lines; each is empty where
// the report has no such line (a run cut short, a report of an older version).
struct StoredReport {
    std::filesystem::path path;
    std::string started;  // "2026-12-18 07:41:02 +0100"
    std::string command;  // "hexlift-cli upgrade --yes"
    std::string verdict;  // its key: "upgraded", "failed" ...
    std::string cause;    // for a failed or cancelled run: "no-answer" ...
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ReportFile = std::unique_ptr<std::FILE, FileCloser>;

class ReportStore {
  public:
    static constexpr size_t kKept = 20;

    // The folder this user's environment names; none when it names none (no HOME, no
    // LOCALAPPDATA).
    static std::optional<std::filesystem::path> DefaultFolder();

    explicit ReportStore(std::optional<std::filesystem::path> folder) : folder(std::move(folder)) {}

    // A new, empty report, its folder made private first; the oldest reports beyond kKept are
    // removed. Null, with error saying why, when the folder cannot be written.
    ReportFile Create(std::filesystem::path& created, std::string& error);
    // The reports kept, newest first.
    std::vector<StoredReport> List() const;
    const std::optional<std::filesystem::path>& Folder() const { return folder; }

  private:
    std::vector<std::filesystem::path> Reports() const;  // oldest first
    void Prune() const;

    std::optional<std::filesystem::path> folder;
};

// The local time now in strftime's format: reports are named and dated in the user's time.
std::string LocalTimeText(const char* format);

// A link control's markup that opens the report in the desktop's viewer: a file URL on Linux, the
// path itself on Windows (the shell opens it with the default program for text).
std::string ReportLinkMarkup(const std::filesystem::path& report);

// The two acts whose means differ between platforms (report_files_posix.cpp, _win32.cpp).
// Makes the folder and its parents; the folder itself only its owner may enter. False on failure.
bool MakePrivateFolder(const std::filesystem::path& folder, std::string& error);
// Creates a file that did not exist, readable by its owner only. Null if it exists or fails.
std::FILE* CreatePrivateFile(const std::filesystem::path& file);

}  // namespace hexlift
