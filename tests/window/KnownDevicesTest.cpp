// The Known Devices dialog over the main window, opened from the system menu and from the
// list's menu: its rows as the store holds them, Forget with its question, and Wake through a
// made-up platform that keeps the packet (no socket). A driver thread works the dialogs.
#include "MainWindowSupport.h"
#include "SettingsKey.h"
#include "TestMainWindow.h"
#include "VantrelDriver.h"
#include "WindowTestSupport.h"
#include "res/resource.h"
#include "settings/DeviceNames.h"
#include "settings/KnownDevices.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The store's device names, one text value per MAC address, read back through ReadDeviceNames.
const char* const kNames = CSettingsKey::kDeviceNames;

// Writes one device record as the Known Devices store holds it: four text values under the subkey
// Devices\<mac>, with the same First Seen time for every device.
void StoreDevice(const CSettingsKey& key, const std::string& mac, const char* lastSeen, const char* address,
                 const char* name)
{
    const std::string subkey = std::string("Devices\\") + mac;
    key.SetText("First Seen", "2026-12-01T08:00:00Z", true, subkey.c_str());
    key.SetText("Last Seen", lastSeen, true, subkey.c_str());
    key.SetText("Last Address", address, true, subkey.c_str());
    key.SetText("Last Name", name, true, subkey.c_str());
}

// Name, MAC, last address and whether it answered, row by row.
std::vector<std::string> Rows(HWND list)
{
    // Each row is joined into one " | "-separated string, so a whole row, or the whole list, is
    // checked with a single EXPECT_EQ.
    std::vector<std::string> rows;
    const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
        rows.push_back(CellText(list, row, 0) + " | " + CellText(list, row, 1) + " | " + CellText(list, row, 2) +
                       " | " + CellText(list, row, 5));
    return rows;
}

std::string StatusText(HWND known)
{
    char text[512] = "";
    ::GetDlgItemTextA(known, IDC_KNOWN_STATUS, text, sizeof(text));
    return text;
}

// Posts the button's click rather than sending it, so this thread never waits inside the dialog's
// handler, for example while a Forget question is up.
void Click(HWND dialog, int id)
{
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// The Known Devices dialog once `open` has been posted to the main window; null without one.
HWND OpenKnownDevices(HWND main, UINT msg, WPARAM wp)
{
    ::PostMessageA(main, msg, wp, 0);
    // Stays null when no owned window turns up before PumpUntil gives up, which is how a caller
    // learns the dialog never opened.
    HWND known = nullptr;
    PumpUntil([&] { return (known = FindOwnedBox(main)) != nullptr; });
    return known;
}

void CloseKnownDevices(HWND main, HWND known)
{
    // Closing is awaited, so the main window is the only one left when the driver returns.
    Click(known, IDCANCEL);
    PumpUntil([&] { return FindOwnedBox(main) == nullptr; });
}

TEST(KnownDevicesDialog, ListsTheStoreNewestFirstAndForgetsADeviceWithItsOwnName)
{
    // Two devices a day apart, plus a Devices subkey whose name is no MAC and which has only a
    // Last Seen value. It is the newest, yet the expected list leaves it out. The stored names
    // ("Desk", "Laptop") differ from the Last Name values ("desk", ""), and the rows show the
    // stored ones.
    CSettingsKey key;
    StoreDevice(key, "02-5A-00-00-00-0E", "2026-12-11T08:00:00Z", "10.20.30.99", "");
    StoreDevice(key, "00-1B-21-00-00-0A", "2026-12-12T08:00:00Z", "10.20.30.7", "desk");
    key.SetText("Last Seen", "2026-12-13T08:00:00Z", true, "Devices\\not a device");
    key.SetText("02-5A-00-00-00-0E", "Laptop", true, kNames);
    key.SetText("00-1B-21-00-00-0A", "Desk", true, kNames);

    std::vector<std::string> before, after;
    std::string lastSeen, question, status;
    CTestMainWindow dialog;
    DriveWindow(dialog, [&](HWND main) {
        const HWND known = OpenKnownDevices(main, WM_SYSCOMMAND, IDM_KNOWN_DEVICES);
        if (!known)
            return;
        const HWND list = ::GetDlgItem(known, IDC_KNOWN_LIST);
        before = Rows(list);
        lastSeen = CellText(list, 0, 3);
        // Newest Last Seen first, so row 1 is the laptop (2026-12-11), the one to forget.
        SelectRow(list, 1);
        Click(known, IDC_KNOWN_FORGET);
        HWND box = nullptr;
        if (PumpUntil([&] { return (box = FindOwnedBox(known)) != nullptr; })) {
            question = CVantrelProcess::MessageBoxText(box);
            ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
            // Waits until the question has gone and the list has dropped to one row.
            PumpUntil([&] { return FindOwnedBox(known) == nullptr && Rows(list).size() == 1; });
        }
        after = Rows(list);
        status = StatusText(known);
        CloseKnownDevices(main, known);
    });
    EXPECT_EQ(before, (std::vector<std::string>{"Desk | 00-1B-21-00-00-0A | 10.20.30.7 | No",
                                                "Laptop | 02-5A-00-00-00-0E | 10.20.30.99 | No"}));
    // Only the year is checked in the Last Seen cell, not its exact format.
    EXPECT_NE(lastSeen.find("2026"), std::string::npos) << lastSeen;
    EXPECT_NE(question.find("02-5A-00-00-00-0E"), std::string::npos) << question;
    EXPECT_EQ(after, (std::vector<std::string>{"Desk | 00-1B-21-00-00-0A | 10.20.30.7 | No"}));
    EXPECT_EQ(status, "02-5A-00-00-00-0E was forgotten.");
    EXPECT_EQ(ReadKnownDevices().count("02-5A-00-00-00-0E"), 0u);
    EXPECT_EQ(ReadKnownDevices().count("00-1B-21-00-00-0A"), 1u);
    // Forget also drops the device's own name, while Desk's name stays.
    EXPECT_EQ(ReadDeviceNames(), (DeviceNameMap{{"00-1B-21-00-00-0A", "Desk"}}));
}

// From the list's menu: Wake on a device of the adapter's subnet sends once, to that subnet's
// broadcast from the adapter's address; on one of another subnet nothing is sent.
TEST(KnownDevicesDialog, WakeGoesOutOnTheDevicesSubnetOnlyAndSaysSo)
{
    CSettingsKey key;
    StoreDevice(key, "02-5A-00-00-00-0E", "2026-12-12T08:00:00Z", "10.20.30.99", "laptop");
    StoreDevice(key, "00-1B-21-00-00-0A", "2026-12-11T08:00:00Z", "192.168.1.5", "desk");
    int sends = 0;
    WakeRoute route{};
    MagicPacket packet{};
    CTestMainWindow dialog;
    dialog.SetWakePlatform(WakePlatform{
        [] { return std::vector<AdapterSubnet>{{0x0A141E28, 0xFFFFFF00}}; },  // 10.20.30.40/24
        [&](const WakeRoute& to, const MagicPacket& sent) {
            ++sends;
            route = to;
            packet = sent;
            return 0;
        }});
    std::string sentStatus, refusedStatus;
    DriveWindow(dialog, [&](HWND main) {
        const HWND known = OpenKnownDevices(main, WM_COMMAND, MAKEWPARAM(ID_KNOWN_DEVICES, 0));
        if (!known)
            return;
        const HWND list = ::GetDlgItem(known, IDC_KNOWN_LIST);
        // Row 0 is the laptop, since the list is newest first.
        SelectRow(list, 0);
        Click(known, IDC_KNOWN_WAKE);
        PumpUntil([&] { return !StatusText(known).empty(); });
        sentStatus = StatusText(known);
        SelectRow(list, 1);
        Click(known, IDC_KNOWN_WAKE);
        // The second Wake sends nothing, so only a change of the status text shows that it was
        // handled.
        PumpUntil([&] { return StatusText(known) != sentStatus; });
        refusedStatus = StatusText(known);
        CloseKnownDevices(main, known);
    });
    EXPECT_EQ(sentStatus, "Wake-up packet sent to 10.20.30.255, UDP port 9, from 10.20.30.40.");
    EXPECT_EQ(refusedStatus, "No network adapter of this computer is on the subnet of 192.168.1.5, where the device "
                             "was last seen: nothing was sent.");
    EXPECT_EQ(sends, 1);
    // The broadcast is the adapter's address with the host bits set: 0x0A141E28 | ~0xFFFFFF00 =
    // 0x0A141EFF, that is 10.20.30.255.
    EXPECT_EQ(route.Broadcast, 0x0A141EFFu);
    EXPECT_EQ(route.Source, 0x0A141E28u);
    const BYTE mac[] = {0x02, 0x5A, 0x00, 0x00, 0x00, 0x0E};
    // A Wake-on-LAN magic packet: six 0xFF bytes, then the target MAC over and over to the
    // packet's end.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(packet[i], 0xFF) << i;
    for (size_t i = 6; i < packet.size(); ++i)
        EXPECT_EQ(packet[i], mac[(i - 6) % 6]) << i;
}

}  // namespace
