#pragma once
// The program's texts are code page 1252 bytes (its literals and what the device reports); the
// screen wants Unicode. This is the one place that converts, so a device text with bytes from 0x80
// up shows as the characters that code page means, never as broken UTF-8.
#include <QString>
#include <string>
#include <string_view>

namespace hexlift {

QString FromCp1252(std::string_view bytes);
// Back to the program's bytes, for reading what the screen shows; a character the code page
// lacks becomes '?'.
std::string ToCp1252(const QString& text);

}  // namespace hexlift
