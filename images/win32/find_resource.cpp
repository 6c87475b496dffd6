// On Windows the images are resources of the executable (images/textfiles.rc.in), found as the
// platform finds resources.
#include <windows.h>

#include <cstdint>
#include <string>

#include "images/hex_image.h"

namespace hexlift {

std::string_view FindEmbeddedResource(std::string_view type, uint32_t id) {
    // An id fits the 16 bits that the platform keeps for numeric resource names.
    if (id > 0xFFFF) return {};
    HMODULE self = GetModuleHandleW(nullptr);
    const std::wstring typeName(type.begin(), type.end());  // the program's own ASCII names
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(id), typeName.c_str());
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(self, found);
    if (loaded == nullptr) return {};
    // Resources stay mapped with the executable for the whole process.
    return {static_cast<const char*>(LockResource(loaded)), SizeofResource(self, found)};
}

}  // namespace hexlift
