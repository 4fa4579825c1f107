// Text between a code page and UTF-16.
#pragma once

#include <windows.h>

#include <string>

std::wstring ToWide(const std::string& text, UINT codePage);
// Flags as WideCharToMultiByte takes them (0 for UTF-8).
std::string FromWide(const std::wstring& text, UINT codePage, DWORD flags = 0);

// Characters of `text` in `codePage` (CP_ACP: the system's): a DBCS lead byte with its trail
// byte is one, and in UTF-8 a whole sequence; any other byte is one of its own.
size_t CountCharacters(const std::string& text, UINT codePage);
// `text` cut to at most `count` such characters, never inside one.
std::string CutToCharacters(const std::string& text, size_t count, UINT codePage);
