/*
 * Converts between code page 1252 bytes and UTF-16 in two calls each way, the first to measure and
 * the second to fill a string of exactly that length.
 */
#include "shell/win32/text.h"

#include <windows.h>

namespace hexlift {

std::wstring WideFromCp1252(const std::string& text) {
    // The API fails on a length of zero, so empty text is answered here.
    if (text.empty()) return {};
    int length = MultiByteToWideChar(1252, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(1252, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string Cp1252FromWide(const std::wstring& wide) {
    if (wide.empty()) return {};
    int length =
        WideCharToMultiByte(1252, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(length), '\0');
    WideCharToMultiByte(1252, 0, wide.data(), int(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

}  // namespace hexlift
