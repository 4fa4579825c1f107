/*
 * Keeps the user's own device names in the registry, one REG_SZ value per MAC address.
 * NormalizeDeviceMac turns any accepted MAC text into the upper-case form used as the value name,
 * and TrimDeviceName with CheckDeviceName decide whether a name may be stored. The same checks run
 * when writing and when reading, so a value put there by other means is filtered the same way.
 * ReadDeviceNames enumerates the values of the opened key; WriteDeviceName creates the key on
 * demand and deletes the value when the name trims to empty.
 */
#include "settings/DeviceNames.h"

#include "net/PacketReader.h"
#include "net/TextConversion.h"
#include "net/WakeOnLan.h"
#include "settings/RegKey.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

const char kDeviceNamesKey[] = "Software\\Vantrel\\Device Names";

namespace {
// "00-1B-21-00-00-0A" and its terminator; a longer value name is no MAC address.
constexpr DWORD kValueNameCapacity = 18;
// A stored text may carry spaces that trimming drops; anything longer is not read.
constexpr DWORD kDataCapacity = 1024;

// The usable own name a value's data gives, or empty.
std::string NameOfData(DWORD type, const std::vector<char>& data, DWORD size)
{
    // Any other type, REG_EXPAND_SZ or binary data included, gives no name.
    if (type != REG_SZ)
        return std::string();
    // The text ends at its first zero byte, or where the data ends.
    const size_t length = ::strnlen(data.data(), size);
    const std::string name = TrimDeviceName(std::string(data.data(), length));
    // A stored name that is too long or holds a control byte is dropped whole rather than cut, so
    // the map holds only names WriteDeviceName would accept.
    return CheckDeviceName(name) == DeviceNameFault::None ? name : std::string();
}
}  // namespace

bool NormalizeDeviceMac(const std::string& text, std::string& mac)
{
    std::array<BYTE, 6> bytes{};
    if (!ParseMacText(text, bytes))
        return false;
    // Six pairs, five dashes and a terminator: 12 + 5 + 1 = 18 bytes.
    char upper[18];
    // %02X writes upper-case hex, so 00-1b-21-00-00-0a becomes 00-1B-21-00-00-0A and both
    // spellings name one value.
    std::snprintf(upper, sizeof(upper), "%02X-%02X-%02X-%02X-%02X-%02X", bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4], bytes[5]);
    mac = upper;
    return true;
}

std::string TrimDeviceName(const std::string& text)
{
    // Only the space character is trimmed. For "  a b " first is 2 and last is 4, giving substr(2,
    // 3) = "a b"; an all-space text returns empty below.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

DeviceNameFault CheckDeviceName(const std::string& name, UINT codePage)
{
    if (HasControlBytes(name))
        return DeviceNameFault::ControlCharacter;
    // Length counts characters in codePage, not bytes, so a DBCS or UTF-8 name may take more than
    // 63 bytes.
    if (CountCharacters(TrimDeviceName(name), codePage) > kMaxDeviceNameLength)
        return DeviceNameFault::TooLong;
    return DeviceNameFault::None;
}

std::string CutDeviceName(const std::string& name, UINT codePage)
{
    // The name is cut as given, without trimming.
    return CutToCharacters(name, kMaxDeviceNameLength, codePage);
}

DeviceNameMap ReadDeviceNames()
{
    HKEY opened = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kDeviceNamesKey, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return DeviceNameMap();
    const CRegKey key(opened);
    return ReadDeviceNames(key.Get());
}

DeviceNameMap ReadDeviceNames(HKEY key)
{
    DeviceNameMap names;
    // One buffer serves every value; the size each call returns says how much of it belongs to the
    // current value.
    std::vector<char> data(kDataCapacity);
    for (DWORD index = 0;; ++index) {
        char valueName[kValueNameCapacity] = "";
        DWORD nameSize = sizeof(valueName);
        DWORD type = REG_NONE;
        // Both sizes are in-out, so they are reset before each call.
        DWORD size = kDataCapacity;
        const LONG status = ::RegEnumValueA(key, index, valueName, &nameSize, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data.data()), &size);
        // A name or data too long for the buffers is no MAC address or no usable name.
        if (status == ERROR_MORE_DATA)
            continue;
        // ERROR_NO_MORE_ITEMS ends the loop normally; any other error ends it too, keeping the
        // names read so far.
        if (status != ERROR_SUCCESS)
            break;
        std::string mac;
        if (!NormalizeDeviceMac(std::string(valueName, nameSize), mac))
            continue;
        // Passing size, not the buffer's length, keeps bytes left by an earlier, longer value out
        // of this name.
        std::string name = NameOfData(type, data, size);
        if (!name.empty())
            names[mac] = std::move(name);
    }
    return names;
}

LONG WriteDeviceName(const std::string& mac, const std::string& name)
{
    std::string valueName;
    const std::string trimmed = TrimDeviceName(name);
    // The trimmed name is checked, so spaces around a 63-character name do not make it too long.
    if (!NormalizeDeviceMac(mac, valueName) || CheckDeviceName(trimmed) != DeviceNameFault::None)
        return ERROR_INVALID_PARAMETER;
    HKEY created = nullptr;
    LONG status = ::RegCreateKeyExA(HKEY_CURRENT_USER, kDeviceNamesKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                    &created, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    const CRegKey key(created);
    if (trimmed.empty()) {
        status = ::RegDeleteValueA(key.Get(), valueName.c_str());
        // Deleting a value that is not there counts as success, so clearing a device without a
        // name is no error.
        return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
    }
    return ::RegSetValueExA(key.Get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(trimmed.c_str()),
                            static_cast<DWORD>(trimmed.size() + 1));
}
