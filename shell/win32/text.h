#pragma once
// The program's texts are code page 1252 bytes; the controls are given them as UTF-16, so that
// they read the same whatever the user's ANSI code page is.
#include <string>

namespace hexlift {

std::wstring WideFromCp1252(const std::string& text);
// A control's text as the program's bytes again; what code page 1252 lacks becomes '?'.
std::string Cp1252FromWide(const std::wstring& wide);

}  // namespace hexlift
