#pragma once
// Conversion between the system's Windows-1252 text and UTF-8 / UTF-16 at the
// edges (Qt widgets, console, logs). What 1252 cannot hold becomes '?'.
#include <string>

std::string Cp1252ToUtf8(const std::string& text);
std::string Utf8ToCp1252(const std::string& text);
std::u16string Cp1252ToUtf16(const std::string& text);
std::string Utf16ToCp1252(const std::u16string& text);
