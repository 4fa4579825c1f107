// The store of remembered devices against the test prefix's registry: what it takes of values
// and subkeys written by hand, what a run's sightings write, and which devices go past the
// limit.
#include "settings/DeviceNames.h"
#include "settings/KnownDevices.h"
#include "SettingsKey.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// Found by the comparisons of maps of devices.
bool operator==(const KnownDevice& a, const KnownDevice& b)
{
    return a.FirstSeen == b.FirstSeen && a.LastSeen == b.LastSeen && a.LastAddress == b.LastAddress &&
           a.LastName == b.LastName;
}

// Lets gtest print each device's four fields when a map comparison fails.
std::ostream& operator<<(std::ostream& out, const KnownDevice& d)
{
    return out << "{" << d.FirstSeen << ", " << d.LastSeen << ", " << d.LastAddress << ", " << d.LastName << "}";
}

namespace {

// Device keys are written under this subkey, and DeviceKey joins it to a MAC with a backslash,
// e.g. "Devices\00-1B-21-00-00-0A".
const char kDevices[] = "Devices";

// Appends the NUL that a stored REG_SZ value carries, so Text("Desk") is five bytes and matches
// bytes read back from the registry.
std::string Text(const char* text) { return std::string(text) + '\0'; }

std::string DeviceKey(const std::string& mac) { return std::string(kDevices) + "\\" + mac; }

// A device key with all four values, as a run writes them.
void StoreDevice(const CSettingsKey& key, const std::string& mac, const char* first, const char* last,
                 const char* address, const char* name)
{
    const std::string subkey = DeviceKey(mac);
    key.SetText("First Seen", first, true, subkey.c_str());
    key.SetText("Last Seen", last, true, subkey.c_str());
    key.SetText("Last Address", address, true, subkey.c_str());
    key.SetText("Last Name", name, true, subkey.c_str());
}

// Every case of the first test starts from these four values and changes just one of them.
const KnownDevice kDesk{"2026-12-11T15:40:07Z", "2026-12-12T08:00:00Z", "10.77.0.14", "Desk"};

TEST(KnownDeviceStore, TakesEachUsableValueAndLeavesOutTheRest)
{
    struct Case {
        const char* what;
        const char* valueName;
        DWORD type;
        std::string bytes;
        KnownDevice expected;  // the desk's values with the one value changed
    };
    // Each expected device keeps three of the desk's values and shows the fourth either as read or
    // as empty: a missing terminator or text after it is tolerated, while line breaks, 2000 bytes,
    // the wrong value type, REG_EXPAND_SZ, bad addresses and malformed or impossible times all
    // read as empty.
    const Case cases[] = {
        {"all usable", "Last Name", REG_SZ, Text("Desk"), kDesk},
        {"unterminated", "Last Name", REG_SZ, "Desk", kDesk},
        {"text after the terminator", "Last Name", REG_SZ, std::string("Desk\0junk", 9), kDesk},
        {"no name found", "Last Name", REG_SZ, Text(""), {kDesk.FirstSeen, kDesk.LastSeen, kDesk.LastAddress, ""}},
        {"a name with a line break", "Last Name", REG_SZ, Text("De\nsk"), {kDesk.FirstSeen, kDesk.LastSeen, kDesk.LastAddress, ""}},
        {"a name of 255 bytes", "Last Name", REG_SZ, Text(std::string(255, 'n').c_str()),
         {kDesk.FirstSeen, kDesk.LastSeen, kDesk.LastAddress, std::string(255, 'n')}},
        {"a name of 2000 bytes", "Last Name", REG_SZ, Text(std::string(2000, 'n').c_str()),
         {kDesk.FirstSeen, kDesk.LastSeen, kDesk.LastAddress, ""}},
        {"a name as a number", "Last Name", REG_DWORD, std::string("\1\0\0\0", 4),
         {kDesk.FirstSeen, kDesk.LastSeen, kDesk.LastAddress, ""}},
        {"an address past 255", "Last Address", REG_SZ, Text("10.77.0.256"), {kDesk.FirstSeen, kDesk.LastSeen, "", "Desk"}},
        {"an address with a space", "Last Address", REG_SZ, Text("10.77.0.14 "), {kDesk.FirstSeen, kDesk.LastSeen, "", "Desk"}},
        {"an address with leading zeros", "Last Address", REG_SZ, Text("10.77.0.014"), {kDesk.FirstSeen, kDesk.LastSeen, "", "Desk"}},
        {"an address as binary", "Last Address", REG_BINARY, std::string("\x0A\x4D\x00\x0E", 4),
         {kDesk.FirstSeen, kDesk.LastSeen, "", "Desk"}},
        {"a time without its Z", "Last Seen", REG_SZ, Text("2026-12-12T08:00:00"), {kDesk.FirstSeen, "", kDesk.LastAddress, "Desk"}},
        {"a time in local form", "Last Seen", REG_SZ, Text("12/12/2026 08:00"), {kDesk.FirstSeen, "", kDesk.LastAddress, "Desk"}},
        {"a thirteenth month", "Last Seen", REG_SZ, Text("2026-13-12T08:00:00Z"), {kDesk.FirstSeen, "", kDesk.LastAddress, "Desk"}},
        {"the 30th of February", "Last Seen", REG_SZ, Text("2026-02-30T08:00:00Z"), {kDesk.FirstSeen, "", kDesk.LastAddress, "Desk"}},
        {"hour 24", "Last Seen", REG_SZ, Text("2026-12-12T24:00:00Z"), {kDesk.FirstSeen, "", kDesk.LastAddress, "Desk"}},
        {"a sign in a field", "Last Seen", REG_SZ, Text("2026-12-+2T08:00:00Z"), {kDesk.FirstSeen, "", kDesk.LastAddress, "Desk"}},
        {"29 February of a leap year", "Last Seen", REG_SZ, Text("2028-02-29T23:59:59Z"),
         {kDesk.FirstSeen, "2028-02-29T23:59:59Z", kDesk.LastAddress, "Desk"}},
        {"a time as a number", "First Seen", REG_QWORD, std::string(8, '\1'), {"", kDesk.LastSeen, kDesk.LastAddress, "Desk"}},
        {"a time expandable", "First Seen", REG_EXPAND_SZ, Text(kDesk.FirstSeen.c_str()),
         {"", kDesk.LastSeen, kDesk.LastAddress, "Desk"}},
        {"a time of 300 bytes", "First Seen", REG_SZ, Text((kDesk.FirstSeen + std::string(280, ' ')).c_str()),
         {"", kDesk.LastSeen, kDesk.LastAddress, "Desk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected map holds only this one device, so each case relies on the store containing
        // nothing but what this pass writes.
        CSettingsKey key;
        StoreDevice(key, "00-1B-21-00-00-0A", kDesk.FirstSeen.c_str(), kDesk.LastSeen.c_str(), kDesk.LastAddress.c_str(),
                    kDesk.LastName.c_str());
        // Overwrites the case's one value with raw bytes of the case's type, after StoreDevice
        // wrote all four as text.
        key.SetValue(c.valueName, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()),
                     DeviceKey("00-1B-21-00-00-0A").c_str());
        EXPECT_EQ(ReadKnownDevices(), (KnownDeviceMap{{"00-1B-21-00-00-0A", c.expected}}));
    }
}

// Subkeys not named by a MAC address are never devices; a device key with nothing usable in it
// still says the device is known.
TEST(KnownDeviceStore, OnlySubkeysNamedByAMacAreDevices)
{
    CSettingsKey key;
    StoreDevice(key, "00-1B-21-00-00-0A", kDesk.FirstSeen.c_str(), kDesk.LastSeen.c_str(), kDesk.LastAddress.c_str(), "Desk");
    // Colons, no separators, five groups, a non-hex digit, seven groups and a plain word: none of
    // these subkey names is taken as a device.
    const char* const notMacs[] = {"10.77.0.14", "00:1B:21:00:00:0B", "001B2100000B", "00-1B-21-00-00", "00-1B-21-00-00-0G",
                                   "00-1B-21-00-00-0A-01", "Device"};
    for (const char* name : notMacs)
        StoreDevice(key, name, kDesk.FirstSeen.c_str(), kDesk.LastSeen.c_str(), kDesk.LastAddress.c_str(), "Ignored");
    StoreDevice(key, std::string(255, 'A'), kDesk.FirstSeen.c_str(), kDesk.LastSeen.c_str(), kDesk.LastAddress.c_str(),
                "Ignored");
    // The registry may refuse a name this long; where it takes it, the store must not care.
    key.SetText("Last Name", "Ignored", true, DeviceKey(std::string(10000, 'B')).c_str());
    // A lowercase MAC with only an unrelated value is still a device, listed in upper case with
    // all four fields empty.
    key.SetText("Whatever", "x", true, DeviceKey("02-5a-00-00-00-0e").c_str());
    const DWORD number = 7;
    // A Last Seen stored as a DWORD is left out, but the device itself stays known.
    key.SetValue("Last Seen", REG_DWORD, &number, sizeof(number), DeviceKey("B0-BE-76-00-00-01").c_str());
    // A value directly in the devices key is no device either.
    key.SetText("00-1B-21-00-00-0C", "x", true, kDevices);

    EXPECT_EQ(ReadKnownDevices(), (KnownDeviceMap{{"00-1B-21-00-00-0A", kDesk},
                                                  {"02-5A-00-00-00-0E", KnownDevice{}},
                                                  {"B0-BE-76-00-00-01", KnownDevice{}}}));
    // ReadKnownMacs must give exactly the keys of ReadKnownDevices for the same store.
    EXPECT_EQ(ReadKnownMacs(), (std::set<std::string>{"00-1B-21-00-00-0A", "02-5A-00-00-00-0E", "B0-BE-76-00-00-01"}));
}

TEST(KnownDeviceStore, AnEmptyOrMissingStoreHoldsNoDevices)
{
    CSettingsKey key;
    EXPECT_TRUE(ReadKnownMacs().empty());
    EXPECT_TRUE(ReadKnownDevices().empty());
    // A subkey whose name is not a MAC must not turn an empty store into a non-empty one.
    key.SetText("Last Name", "Ignored", true, DeviceKey("Not a device").c_str());
    EXPECT_TRUE(ReadKnownMacs().empty());
}

TEST(KnownDeviceStore, ASightingWritesTheLastValuesAndKeepsAUsableFirstSeen)
{
    CSettingsKey key;
    // A setting beside the devices, checked at the end to show that recording sightings leaves it
    // unchanged.
    key.SetDword("Automatic", 1);
    StoreDevice(key, "00-1B-21-00-00-0A", kDesk.FirstSeen.c_str(), kDesk.LastSeen.c_str(), kDesk.LastAddress.c_str(), "Desk");
    // "garbage" is no usable First Seen, so the sighting below must replace it with now, while the
    // desk keeps its own.
    StoreDevice(key, "02-5A-00-00-00-0E", "garbage", "2026-12-01T00:00:00Z", "10.77.0.9", "Old name");
    const std::string now = "2026-12-12T09:15:30Z";
    // The lowercase MAC is matched to the stored upper-case key, an empty name overwrites "Old
    // name", and the rows with no MAC or no address are skipped without failing the call.
    ASSERT_EQ(RecordSightings({{"00-1b-21-00-00-0a", "10.77.0.30", "Desk"},
                               {"02-5A-00-00-00-0E", "10.77.0.15", ""},
                               {"B0-BE-76-00-00-01", "10.77.0.1", "Router"},
                               {"not a mac", "10.77.0.2", "Skipped"},
                               {"B0-BE-76-00-00-02", "no address", "Skipped"}},
                              now, {}),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadKnownDevices(), (KnownDeviceMap{
                                      {"00-1B-21-00-00-0A", {kDesk.FirstSeen, now, "10.77.0.30", "Desk"}},
                                      {"02-5A-00-00-00-0E", {now, now, "10.77.0.15", ""}},
                                      {"B0-BE-76-00-00-01", {now, now, "10.77.0.1", "Router"}},
                                  }));
    // As the issue spells them: REG_SZ, terminated, under the MAC as the list shows it.
    const auto stored = CSettingsKey::ReadAll(DeviceKey("B0-BE-76-00-00-01").c_str());
    // A new device gets exactly the four values and nothing else.
    ASSERT_EQ(stored.size(), 4u);
    for (const char* name : {"First Seen", "Last Seen", "Last Address", "Last Name"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(stored.count(name), 1u);
        EXPECT_EQ(stored.at(name).type, static_cast<DWORD>(REG_SZ));
    }
    // Stored bytes include the terminating NUL, so they compare equal to Text of the same string.
    EXPECT_EQ(stored.at("Last Seen").bytes, Text("2026-12-12T09:15:30Z"));
    EXPECT_EQ(stored.at("Last Address").bytes, Text("10.77.0.1"));
    // The settings and the own names are left alone.
    EXPECT_EQ(CSettingsKey::Read("Automatic")->bytes, std::string("\1\0\0\0", 4));
    EXPECT_TRUE(ReadDeviceNames().empty());
}

TEST(KnownDeviceStore, TimesAreWrittenAsUtcTexts)
{
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 1;
    time.wDay = 2;
    time.wHour = 3;
    time.wMinute = 4;
    time.wSecond = 5;
    // Each field is zero-padded, so month 1 and day 2 come out as "01" and "02".
    EXPECT_EQ(FormatStoreTime(time), "2026-01-02T03:04:05Z");
    uint64_t parsed = 0;
    ASSERT_TRUE(ParseStoreTime("1601-01-01T00:00:01Z", parsed));
    // The parsed value counts 100 ns units from 1601-01-01, so one second past that start is
    // 10,000,000.
    EXPECT_EQ(parsed, 10000000u);  // one second in 100 ns
    uint64_t now = 0;
    // The current time's text must parse back, which ties StoreTimeNow to ParseStoreTime's format.
    EXPECT_TRUE(ParseStoreTime(StoreTimeNow(), now));
}

// Which devices go past the limit: oldest first, a time that does not parse oldest of all, own
// names last; the order is worked out by hand for a limit of three.
TEST(KnownDeviceStore, TheOldestGoFirstAndOwnNamedLast)
{
    // The forget order is 04 (no usable time), then the unnamed by age, 02 (12-01), 01 (12-10), 05
    // (12-12), then the named by age, 03 (2025) before 06.
    const KnownDeviceMap devices{
        {"00-00-00-00-00-01", {"", "2026-12-10T00:00:00Z", "", ""}},
        {"00-00-00-00-00-02", {"", "2026-12-01T00:00:00Z", "", ""}},  // oldest unnamed
        {"00-00-00-00-00-03", {"", "2025-01-01T00:00:00Z", "", ""}},  // oldest, but named
        {"00-00-00-00-00-04", {"", "", "", ""}},                      // no usable time
        {"00-00-00-00-00-05", {"", "2026-12-12T00:00:00Z", "", ""}},
        {"00-00-00-00-00-06", {"", "2026-12-11T00:00:00Z", "", ""}},  // newer, named
    };
    const DeviceNameMap named{{"00-00-00-00-00-03", "Old laptop"}, {"00-00-00-00-00-06", "Phone"}};
    struct Case {
        size_t keep;
        std::vector<std::string> forget;
    };
    // Keeping 3 of 6 forgets the first three in that order; keeping 6 or 10 forgets nothing, since
    // the store is not past the limit.
    const Case cases[] = {
        {6, {}},
        {10, {}},
        {5, {"00-00-00-00-00-04"}},
        {3, {"00-00-00-00-00-04", "00-00-00-00-00-02", "00-00-00-00-00-01"}},
        {2, {"00-00-00-00-00-04", "00-00-00-00-00-02", "00-00-00-00-00-01", "00-00-00-00-00-05"}},
        {1, {"00-00-00-00-00-04", "00-00-00-00-00-02", "00-00-00-00-00-01", "00-00-00-00-00-05", "00-00-00-00-00-03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        EXPECT_EQ(DevicesToForget(devices, named, c.keep), c.forget);
    }
}

// Builds a MAC from the low 16 bits of n, e.g. 258 gives "02-00-00-00-01-02", so tests can make
// many distinct devices.
std::string MacOf(unsigned n)
{
    char mac[18];
    std::snprintf(mac, sizeof(mac), "02-00-00-00-%02X-%02X", (n >> 8) & 0xFF, n & 0xFF);
    return mac;
}

// A full store and a run with three new devices: the three seen longest ago go, the one
// with an own name stays though it is the oldest of all.
TEST(KnownDeviceStore, ARunPastTheLimitForgetsTheOldest)
{
    CSettingsKey key;
    HKEY devices = nullptr;
    // The full store is built with the Win32 registry calls directly, under kKnownDevicesKey in
    // HKEY_CURRENT_USER.
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kKnownDevicesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &devices,
                                nullptr),
              ERROR_SUCCESS);
    for (unsigned n = 0; n < kMaxKnownDevices; ++n) {
        HKEY device = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(devices, MacOf(n).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &device, nullptr),
                  ERROR_SUCCESS);
        // Device n last seen n minutes after midnight, but 0 the oldest of all: 5 minutes before.
        char seen[32];
        // Device 1 gets 6 minutes, "2026-12-01T00:06:00Z", and device 0 gets 00:00, so 0 is the
        // oldest and 1 to 3 the oldest unnamed.
        const unsigned minutes = n == 0 ? 0 : 5 + n;
        std::snprintf(seen, sizeof(seen), "2026-12-01T%02u:%02u:00Z", minutes / 60, minutes % 60);
        ::RegSetValueExA(device, "Last Seen", 0, REG_SZ, reinterpret_cast<const BYTE*>(seen), 21);
        ::RegCloseKey(device);
    }
    ::RegCloseKey(devices);
    // Giving device 0 an own name is what keeps it, though it was seen longest ago.
    const DeviceNameMap named{{MacOf(0), "Kept"}};
    const DWORD start = ::GetTickCount();
    // Three new devices into a store already at kMaxKnownDevices must push out three, and the
    // expected ones are MacOf(1) to MacOf(3).
    ASSERT_EQ(RecordSightings({{"0A-00-00-00-00-01", "10.77.0.1", ""},
                               {"0A-00-00-00-00-02", "10.77.0.2", ""},
                               {"0A-00-00-00-00-03", "10.77.0.3", ""}},
                              "2026-12-12T00:00:00Z", named),
              ERROR_SUCCESS);
    // Only printed; the time is not checked.
    std::printf("three sightings into a full store, the oldest three forgotten: %lu ms\n",
                static_cast<unsigned long>(::GetTickCount() - start));
    const KnownDeviceMap known = ReadKnownDevices();
    EXPECT_EQ(known.size(), kMaxKnownDevices);
    for (const char* gone : {"02-00-00-00-00-01", "02-00-00-00-00-02", "02-00-00-00-00-03"})
        EXPECT_EQ(known.count(gone), 0u) << gone;
    for (const std::string& kept : {MacOf(0), MacOf(4), std::string("0A-00-00-00-00-03")})
        EXPECT_EQ(known.count(kept), 1u) << kept;

    // A /24's worth of devices seen again, as the largest run writes them.
    std::vector<DeviceSighting> run;
    for (unsigned n = 1; n <= 254; ++n)
        run.push_back({MacOf(n + 100), "10.77.0." + std::to_string(n), "host-" + std::to_string(n)});
    const DWORD runStart = ::GetTickCount();
    EXPECT_EQ(RecordSightings(run, "2026-12-12T01:00:00Z", named), ERROR_SUCCESS);
    std::printf("254 sightings into a full store: %lu ms\n", static_cast<unsigned long>(::GetTickCount() - runStart));
    EXPECT_EQ(ReadKnownDevices().size(), kMaxKnownDevices);
}

// Five thousand subkeys of garbage beside two devices: the two are read, and quickly.
TEST(KnownDeviceStore, ThousandsOfGarbageSubkeysCostLittle)
{
    CSettingsKey key;
    HKEY devices = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kKnownDevicesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &devices,
                                nullptr),
              ERROR_SUCCESS);
    for (unsigned n = 0; n < 5000; ++n) {
        HKEY garbage = nullptr;
        // Names grow by n % 200 extra 'x' characters, so their lengths vary, and none of them is a
        // MAC.
        const std::string name = "garbage " + std::to_string(n) + std::string(n % 200, 'x');
        ASSERT_EQ(::RegCreateKeyExA(devices, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &garbage, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExA(garbage, "Last Seen", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof(n));
        ::RegCloseKey(garbage);
    }
    ::RegCloseKey(devices);
    StoreDevice(key, "00-1B-21-00-00-0A", kDesk.FirstSeen.c_str(), kDesk.LastSeen.c_str(), kDesk.LastAddress.c_str(), "Desk");
    // "yesterday" is no usable time, so this device reads back as an empty KnownDevice but still
    // counts as known.
    key.SetText("Last Seen", "yesterday", true, DeviceKey("02-5A-00-00-00-0E").c_str());

    DWORD start = ::GetTickCount();
    const KnownDeviceMap known = ReadKnownDevices();
    const DWORD elapsed = ::GetTickCount() - start;
    EXPECT_EQ(known, (KnownDeviceMap{{"00-1B-21-00-00-0A", kDesk}, {"02-5A-00-00-00-0E", KnownDevice{}}}));
    start = ::GetTickCount();
    EXPECT_EQ(ReadKnownMacs(), (std::set<std::string>{"00-1B-21-00-00-0A", "02-5A-00-00-00-0E"}));
    // Only printed; the limit below checks the full read alone.
    const DWORD macsElapsed = ::GetTickCount() - start;
    std::printf("5,000 garbage subkeys and 2 devices: all read in %lu ms, the MACs alone in %lu ms\n",
                static_cast<unsigned long>(elapsed), static_cast<unsigned long>(macsElapsed));
    // Far above what it takes (tens of milliseconds, see the README): only a read that opens
    // every subkey, or worse, fails here.
    EXPECT_LT(elapsed, 1000u);
}

// A device forgotten goes with its values; the others and a device that was never there are
// no failure.
TEST(KnownDeviceStore, ForgettingRemovesOneDevice)
{
    CSettingsKey key;
    StoreDevice(key, "00-1B-21-00-00-0A", kDesk.FirstSeen.c_str(), kDesk.LastSeen.c_str(), kDesk.LastAddress.c_str(), "Desk");
    StoreDevice(key, "02-5A-00-00-00-0E", kDesk.FirstSeen.c_str(), kDesk.LastSeen.c_str(), "10.77.0.15", "Laptop");
    // A lowercase MAC removes the upper-case key; a MAC never stored still gives success, while a
    // malformed one gives an error.
    EXPECT_EQ(ForgetKnownDevice("00-1b-21-00-00-0a"), ERROR_SUCCESS);
    EXPECT_EQ(ForgetKnownDevice("0A-0A-0A-0A-0A-0A"), ERROR_SUCCESS);
    EXPECT_NE(ForgetKnownDevice("not a mac"), ERROR_SUCCESS);
    EXPECT_EQ(ReadKnownDevices(),
              (KnownDeviceMap{{"02-5A-00-00-00-0E", {kDesk.FirstSeen, kDesk.LastSeen, "10.77.0.15", "Laptop"}}}));
}

}  // namespace
