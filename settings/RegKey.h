// CRegKey: the owner of an open registry key.
#pragma once

#include "winlib/UniqueHandle.h"

#include <windows.h>

struct RegKeyTraits : NullInvalidTraits<HKEY> {
    static void Close(HKEY key) noexcept { ::RegCloseKey(key); }
};
using CRegKey = CUniqueHandle<RegKeyTraits>;
