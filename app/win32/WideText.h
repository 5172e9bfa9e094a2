// Texts between the core, which speaks UTF-8, and the wide API of Windows.
#pragma once

#include <string>

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// Text with lines ended by "\n" as an edit control takes it: wide, with
// lines ended by "\r\n".
std::wstring EditText(const std::string& utf8);
