// Texts between the core, which speaks UTF-8, and the wide API of Windows.
#pragma once

#include <string>

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
