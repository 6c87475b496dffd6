/*
 * Sets the process-wide default search for later library loads to System32.
 */
#include "platform/win32/dll_search.h"

#include <windows.h>

namespace hexlift {

bool RestrictDllSearchToSystemFolder() {
    return SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != 0;
}

}  // namespace hexlift
