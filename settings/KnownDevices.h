// Every device a run has listed, remembered by MAC address under
// HKEY_CURRENT_USER\Software\Vantrel\Devices: one subkey per device, named by the MAC address as
// the list shows it (00-1B-21-00-00-0A), with the REG_SZ values First Seen and Last Seen (UTC,
// 2026-12-11T15:40:07Z), Last Address (dotted) and Last Name (the name found on the network).
// Registry only. Another program may write the store at the same time: each writes only the
// devices it saw.
#pragma once

#include "settings/DeviceNames.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

extern const char kKnownDevicesKey[];

// The most devices the store keeps; past that those seen longest ago go first, a device with
// an own name last of all.
constexpr size_t kMaxKnownDevices = 1024;
// Bytes of a stored text that is read, terminator included; a longer one is not usable.
constexpr size_t kKnownDeviceTextCapacity = 256;

// One device as stored. A value that is missing, not REG_SZ or does not parse is empty.
struct KnownDevice {
    std::string FirstSeen;  // UTC, as stored
    std::string LastSeen;
    std::string LastAddress;
    std::string LastName;
};
// MAC text (upper case, as the list shows it) -> what the store holds of it.
using KnownDeviceMap = std::map<std::string, KnownDevice>;

// A device one run listed.
struct DeviceSighting {
    std::string Mac;      // as the list shows it
    std::string Address;  // dotted
    std::string Name;     // found on the network; may be empty
};

// "2026-12-11T15:40:07Z" for `time` (UTC).
std::string FormatStoreTime(const SYSTEMTIME& time);
// The present moment as the store writes it.
std::string StoreTimeNow();
// `text` as the store writes times, as a FILETIME count (100 ns since 1601, UTC); false for
// anything else, an impossible date included.
bool ParseStoreTime(const std::string& text, uint64_t& time);

// Every device the store holds; a subkey not named by a MAC address is left out. Empty when
// the key cannot be opened.
KnownDeviceMap ReadKnownDevices();
// The MAC addresses of every device the store holds, without reading their values (what a
// run needs to tell a new device).
std::set<std::string> ReadKnownMacs();

// Remembers every sighting as seen at `now` (a FormatStoreTime text): Last Seen, Last Address
// and Last Name; First Seen too where the device has none usable. A sighting whose MAC or
// address does not parse is skipped. Then forgets the devices past kMaxKnownDevices (see
// there); `ownNamed` says which devices have an own name. ERROR_SUCCESS, or the first failure
// (the writes that could be made are kept).
LONG RecordSightings(const std::vector<DeviceSighting>& seen, const std::string& now,
                     const DeviceNameMap& ownNamed);

// The MAC addresses to forget so that at most `keep` of `devices` stay: those seen longest ago
// first (a time that does not parse counts as oldest), those in `ownNamed` last of all.
std::vector<std::string> DevicesToForget(const KnownDeviceMap& devices, const DeviceNameMap& ownNamed,
                                         size_t keep = kMaxKnownDevices);

// Removes `mac` from the store. ERROR_SUCCESS also when it was not there.
LONG ForgetKnownDevice(const std::string& mac);
