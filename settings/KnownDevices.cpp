/*
 * Remembers devices in a registry store, one subkey per MAC holding four REG_SZ texts, and keeps
 * that store bounded. Reading goes through ForEachDeviceKey, which passes on only subkeys named by
 * a MAC, and ReadText with the Usable filters, which turn a missing, mistyped or malformed value
 * into an empty string. RecordSightings writes each sighting with RecordSighting, keeping an
 * existing usable First Seen, and only when the key holds more than kMaxKnownDevices subkeys reads
 * the Last Seen times back and deletes what DevicesToForget picks. Times are stored as fixed-width
 * UTC text and compared as FILETIME counts from ParseStoreTime.
 */
#include "settings/KnownDevices.h"

#include "net/Ipv4Address.h"
#include "net/PacketReader.h"
#include "settings/DeviceNames.h"
#include "settings/RegKey.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

const char kKnownDevicesKey[] = "Software\\Vantrel\\Devices";

namespace {
const char kFirstSeenValue[] = "First Seen";
const char kLastSeenValue[] = "Last Seen";
const char kLastAddressValue[] = "Last Address";
const char kLastNameValue[] = "Last Name";
// "00-1B-21-00-00-0A" and its terminator, and one more: a longer subkey name is no MAC.
constexpr DWORD kSubkeyNameCapacity = 19;

// The caller has already checked the text's length, so first + count stays inside it.
bool IsDigits(const std::string& text, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// The caller has checked that these are digits; four digits reach at most 9999, which fits a WORD.
WORD Number(const std::string& text, size_t first, size_t count)
{
    WORD value = 0;
    for (size_t i = first; i < first + count; ++i)
        value = static_cast<WORD>(value * 10 + (text[i] - '0'));
    return value;
}

// A stored text value, or empty when it is missing, not REG_SZ or too long.
std::string ReadText(HKEY key, const char* name)
{
    // A value longer than this buffer fails the query with ERROR_MORE_DATA and so reads as empty.
    char data[kKnownDeviceTextCapacity];
    DWORD type = REG_NONE;
    DWORD size = sizeof(data);
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::string();
    // The text ends at its first zero byte, or where the data ends.
    return std::string(data, ::strnlen(data, size));
}

// A time is kept as text only if it parses, so a reader never sees a malformed one; the parsed
// count is discarded.
std::string UsableTime(std::string text)
{
    uint64_t time = 0;
    return ParseStoreTime(text, time) ? text : std::string();
}

std::string UsableAddress(const std::string& text)
{
    uint32_t address = 0;
    return ParseAddress(text.c_str(), address) ? text : std::string();
}

// A name with a control byte is dropped whole, not cleaned.
std::string UsableName(std::string text)
{
    return HasControlBytes(text) ? std::string() : text;
}

KnownDevice ReadDevice(HKEY key)
{
    KnownDevice device;
    device.FirstSeen = UsableTime(ReadText(key, kFirstSeenValue));
    device.LastSeen = UsableTime(ReadText(key, kLastSeenValue));
    device.LastAddress = UsableAddress(ReadText(key, kLastAddressValue));
    device.LastName = UsableName(ReadText(key, kLastNameValue));
    return device;
}

// Calls `each` with the MAC and the subkey name of every subkey that is named by a MAC address.
template <class Each>
void ForEachDeviceKey(HKEY devices, Each each)
{
    for (DWORD index = 0;; ++index) {
        char name[kSubkeyNameCapacity] = "";
        DWORD size = sizeof(name);
        // size is in-out and is reset each round; on success it holds the name's length without
        // the terminator.
        const LONG status = ::RegEnumKeyExA(devices, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        // A name too long for the buffer is no MAC address.
        if (status == ERROR_MORE_DATA)
            continue;
        // ERROR_NO_MORE_ITEMS ends the walk; any other error ends it too, after the subkeys
        // already handed to each.
        if (status != ERROR_SUCCESS)
            break;
        std::string mac;
        // each gets the normalized MAC as the map key and the subkey's own spelling for opening
        // it.
        if (NormalizeDeviceMac(std::string(name, size), mac))
            each(mac, name);
    }
}

// Every device of `devices`; with `lastSeenOnly` no other value is read (what pruning needs).
KnownDeviceMap ReadKnownDevices(HKEY devices, bool lastSeenOnly)
{
    KnownDeviceMap known;
    ForEachDeviceKey(devices, [&](const std::string& mac, const char* name) {
        HKEY opened = nullptr;
        // A subkey that cannot be opened still counts as a device with every value empty, so
        // pruning counts it and treats its Last Seen as oldest.
        if (::RegOpenKeyExA(devices, name, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
            known.emplace(mac, KnownDevice{});
            return;
        }
        const CRegKey key(opened);
        if (lastSeenOnly)
            known[mac].LastSeen = UsableTime(ReadText(key.Get(), kLastSeenValue));
        else
            known[mac] = ReadDevice(key.Get());
    });
    return known;
}

LONG WriteText(HKEY key, const char* name, const std::string& text)
{
    return ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1));
}

LONG RecordSighting(HKEY devices, const std::string& mac, const DeviceSighting& seen, const std::string& now)
{
    HKEY created = nullptr;
    // KEY_QUERY_VALUE is needed besides KEY_SET_VALUE because First Seen is read before anything
    // is written.
    LONG status = ::RegCreateKeyExA(devices, mac.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                                    &created, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    const CRegKey key(created);
    // First Seen is written only when missing or unusable, so it keeps the earliest sighting; a
    // failure here waits in status until the other writes are tried.
    if (UsableTime(ReadText(key.Get(), kFirstSeenValue)).empty())
        status = WriteText(key.Get(), kFirstSeenValue, now);
    // Every write is attempted even after one fails, and the first failure in this order is
    // returned.
    const LONG results[] = {
        status,
        WriteText(key.Get(), kLastSeenValue, now),
        WriteText(key.Get(), kLastAddressValue, seen.Address),
        // A name that could not be read back is not kept.
        WriteText(key.Get(), kLastNameValue,
                  seen.Name.size() < kKnownDeviceTextCapacity ? UsableName(seen.Name) : std::string()),
    };
    for (const LONG result : results)
        if (result != ERROR_SUCCESS)
            return result;
    return ERROR_SUCCESS;
}

LONG ForgetDevices(HKEY devices, const std::vector<std::string>& macs)
{
    // Deletion goes on past a failure; only the first real error is returned, and a MAC already
    // gone counts as success.
    LONG first = ERROR_SUCCESS;
    for (const std::string& mac : macs) {
        // A subkey someone put under a device goes with it.
        const LONG status = ::RegDeleteTreeA(devices, mac.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && first == ERROR_SUCCESS)
            first = status;
    }
    return first;
}
}  // namespace

std::string FormatStoreTime(const SYSTEMTIME& time)
{
    char text[32] = "";
    // Zero padding gives fixed widths, 4+1+2+1+2+1+2+1+2+1+2+1 = 20 characters for a four-digit
    // year, the length ParseStoreTime demands.
    std::snprintf(text, sizeof(text), "%04u-%02u-%02uT%02u:%02u:%02uZ", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    return text;
}

std::string StoreTimeNow()
{
    // GetSystemTime gives UTC, matching the Z suffix.
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    return FormatStoreTime(now);
}

bool ParseStoreTime(const std::string& text, uint64_t& time)
{
    // The length and separator positions are checked first, so the digit checks and Number below
    // never read past the text.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return false;
    const size_t fields[][2] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
    for (const auto& field : fields)
        if (!IsDigits(text, field[0], field[1]))
            return false;
    SYSTEMTIME parts{};
    parts.wYear = Number(text, 0, 4);
    parts.wMonth = Number(text, 5, 2);
    parts.wDay = Number(text, 8, 2);
    parts.wHour = Number(text, 11, 2);
    parts.wMinute = Number(text, 14, 2);
    parts.wSecond = Number(text, 17, 2);
    // The system refuses a day the month does not have, and an hour past 23.
    FILETIME converted{};
    // A FILETIME counts from 1601, so an earlier year is refused before conversion.
    if (parts.wYear < 1601 || !::SystemTimeToFileTime(&parts, &converted))
        return false;
    // The two halves join into one 64-bit count, so DevicesToForget can compare times as plain
    // integers.
    time = (uint64_t{converted.dwHighDateTime} << 32) | converted.dwLowDateTime;
    return true;
}

KnownDeviceMap ReadKnownDevices()
{
    HKEY opened = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kKnownDevicesKey, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return KnownDeviceMap();
    const CRegKey key(opened);
    return ReadKnownDevices(key.Get(), false);
}

std::set<std::string> ReadKnownMacs()
{
    std::set<std::string> macs;
    HKEY opened = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kKnownDevicesKey, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return macs;
    const CRegKey key(opened);
    // Only subkey names are enumerated; no subkey is opened.
    ForEachDeviceKey(key.Get(), [&macs](const std::string& mac, const char*) { macs.insert(mac); });
    return macs;
}

LONG RecordSightings(const std::vector<DeviceSighting>& seen, const std::string& now,
                     const DeviceNameMap& ownNamed)
{
    HKEY created = nullptr;
    // KEY_READ is needed besides KEY_WRITE because the same handle is enumerated and queried for
    // pruning.
    LONG status = ::RegCreateKeyExA(HKEY_CURRENT_USER, kKnownDevicesKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                    &created, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    const CRegKey devices(created);
    for (const DeviceSighting& sighting : seen) {
        std::string mac;
        // A sighting is skipped whole when its address does not parse, so this path never stores
        // an unusable Last Address.
        if (!NormalizeDeviceMac(sighting.Mac, mac) || UsableAddress(sighting.Address).empty())
            continue;
        const LONG written = RecordSighting(devices.Get(), mac, sighting, now);
        // Later sightings are still written after a failure; status keeps the first error.
        if (status == ERROR_SUCCESS)
            status = written;
    }
    // The count of subkeys says cheaply whether any must go.
    DWORD subkeys = 0;
    // If the count cannot be read, pruning is skipped and only the write result is returned.
    if (::RegQueryInfoKeyA(devices.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        subkeys <= kMaxKnownDevices)
        return status;
    // Only Last Seen is read for pruning. Subkeys not named by a MAC count toward the total but
    // are never candidates for removal.
    const LONG forgotten = ForgetDevices(devices.Get(), DevicesToForget(ReadKnownDevices(devices.Get(), true), ownNamed));
    // A write failure takes precedence over a pruning failure.
    return status != ERROR_SUCCESS ? status : forgotten;
}

std::vector<std::string> DevicesToForget(const KnownDeviceMap& devices, const DeviceNameMap& ownNamed,
                                         size_t keep)
{
    if (devices.size() <= keep)
        return {};
    struct Entry {
        bool Named;
        uint64_t LastSeen;  // 0: not usable, the oldest
        // Points into the map's keys, valid while devices lives; the MAC also breaks ties in the
        // sort.
        const std::string* Mac;
    };
    std::vector<Entry> entries;
    entries.reserve(devices.size());
    for (const auto& device : devices) {
        uint64_t lastSeen = 0;
        // A failed parse leaves lastSeen at 0, so an unusable time sorts as oldest.
        ParseStoreTime(device.second.LastSeen, lastSeen);
        entries.push_back(Entry{ownNamed.count(device.first) > 0, lastSeen, &device.first});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Ascending order puts unnamed before named (false < true), then older before newer, then
        // by MAC text, so the front entries are the ones to forget. Example: keeping 2 of unnamed
        // A seen at 0, unnamed B at 5 and named C at 1 sorts A, B, C and forgets only A.
        return std::tie(a.Named, a.LastSeen, *a.Mac) < std::tie(b.Named, b.LastSeen, *b.Mac);
    });
    std::vector<std::string> forget;
    // The check above ensures devices.size() - keep does not wrap.
    for (size_t i = 0; i < devices.size() - keep; ++i)
        forget.push_back(*entries[i].Mac);
    return forget;
}

LONG ForgetKnownDevice(const std::string& mac)
{
    std::string name;
    // The MAC is normalized so that any accepted spelling finds the subkey.
    if (!NormalizeDeviceMac(mac, name))
        return ERROR_INVALID_PARAMETER;
    HKEY opened = nullptr;
    const LONG status = ::RegOpenKeyExA(HKEY_CURRENT_USER, kKnownDevicesKey, 0, KEY_READ | KEY_WRITE, &opened);
    // A missing store means the device is already gone, which counts as success.
    if (status == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS)
        return status;
    const CRegKey devices(opened);
    return ForgetDevices(devices.Get(), {name});
}
