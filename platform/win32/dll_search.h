#pragma once
// Where the process looks for the libraries it loads by name.

namespace hexlift {

// Makes every later load by name, by this program and by the system's own libraries alike, search
// the system folder only, never the program's folder (a downloads folder, where a planted library
// of a well-known name may lie beside the program) or the current one. Called first thing in the
// program, before anything loads a library. False when the system refused.
bool RestrictDllSearchToSystemFolder();

}  // namespace hexlift
