#include "report/report_store.h"

namespace hexlift {

// The folder lies below the user's local application data, whose access list already admits the
// user alone; what is created there inherits it.
bool MakePrivateFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed || !std::filesystem::is_directory(folder, failed)) {
        error = "cannot create " + folder.string() + ": " + failed.message();
        return false;
    }
    return true;
}

std::FILE* CreatePrivateFile(const std::filesystem::path& file) {
    // "x": fails if the file exists.
    return ::_wfopen(file.c_str(), L"wx");
}

}  // namespace hexlift
