// On Windows the images are resources of the executable (images/textfiles.rc.in), found as the
// platform finds resources. The few declarations are our own, so that no platform header's
// FindResource macro renames this function.
#include <cstdint>
#include <string>

#include "images/hex_image.h"

namespace hexlift {

namespace win32 {
using HMODULE = void*;
using HANDLE = void*;
extern "C" {
HMODULE __stdcall GetModuleHandleA(const char* name);
HANDLE __stdcall FindResourceA(HMODULE module, const char* name, const char* type);
HANDLE __stdcall LoadResource(HMODULE module, HANDLE resource);
void* __stdcall LockResource(HANDLE loaded);
unsigned long __stdcall SizeofResource(HMODULE module, HANDLE resource);
}
}  // namespace win32

std::string_view FindResource(std::string_view type, uint32_t id) {
    using namespace win32;
    // An id fits the 16 bits that the platform keeps for numeric resource names.
    if (id > 0xFFFF) return {};
    HMODULE self = GetModuleHandleA(nullptr);
    const std::string typeName(type);
    HANDLE found =
        FindResourceA(self, reinterpret_cast<const char*>(uintptr_t(id)), typeName.c_str());
    if (found == nullptr) return {};
    HANDLE loaded = LoadResource(self, found);
    if (loaded == nullptr) return {};
    // Resources stay mapped with the executable for the whole process.
    return {static_cast<const char*>(LockResource(loaded)), SizeofResource(self, found)};
}

}  // namespace hexlift
