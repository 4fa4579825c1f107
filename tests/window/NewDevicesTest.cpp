// Devices new since the last scan through whole runs of the main window on the made-up
// network: what the first run marks, what a second one marks after the network changed, the
// summary's line, and the store the runs leave. A driver thread works the window.
#include "FakeScanNetwork.h"
#include "MainWindowSupport.h"
#include "SettingsKey.h"
#include "TestMainWindow.h"
#include "VantrelDriver.h"
#include "WindowTestSupport.h"
#include "res/resource.h"
#include "settings/KnownDevices.h"
#include "settings/Settings.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kDeadlineMs = CFakeScanNetwork::kDeadlineMs;
const char kBlack[] = "0";
// RGB(0, 90, 200) as the colour column holds it: 200 * 65536 + 90 * 256.
const char kNewBlue[] = "13130240";
constexpr UINT kNoMark = 0;
constexpr UINT kNewMark = 0x100;  // overlay image 1 in the item state

struct Row {
    std::string address, mac, textColor;
    UINT mark;
    bool operator==(const Row& other) const
    {
        return address == other.address && mac == other.mac && textColor == other.textColor && mark == other.mark;
    }
};
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.address << " " << row.mac << " colour " << row.textColor << " mark " << row.mark;
}

std::vector<Row> ReadRows(HWND dialog)
{
    const HWND list = ResultsList(dialog);
    std::vector<Row> rows;
    const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
        rows.push_back({CellText(list, row, 0), CellText(list, row, 2), CellText(list, row, 5),
                        static_cast<UINT>(::SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_OVERLAYMASK))});
    return rows;
}

struct RunSeen {
    std::string summary;
    std::vector<Row> rows;
};

class NewDevices : public testing::Test {
protected:
    NewDevices() { m_Network.ReleaseLookups(); }

    // Runs the window; between its scans `between` changes the network (on the driver's
    // thread, while no run is under way).
    void ScanTwice(const std::function<void()>& between)
    {
        CTestMainWindow dialog(LanDiscovery());
        dialog.SetScanPlatforms(m_Network.PlatformsForEachRun());
        DriveWindow(dialog, [&](HWND window) {
            m_Runs.push_back(ScanToSummary(window));
            m_StoreAfterFirst = ReadKnownDevices();
            between();
            m_Runs.push_back(ScanToSummary(window));
        });
        EXPECT_TRUE(m_Network.JoinAll(kDeadlineMs)) << "the run's threads did not end";
    }

    static RunSeen ScanToSummary(HWND dialog)
    {
        RunSeen seen;
        ClickStart(dialog);
        HWND box = nullptr;
        if (!PumpUntil([&] { return (box = FindOwnedBox(dialog)) != nullptr; }, kDeadlineMs))
            return seen;
        seen.summary = CVantrelProcess::MessageBoxText(box);
        CVantrelProcess::PressOk(box);
        PumpUntil([&] { return StartCaption(dialog) == "Start Scan" && IsControlEnabled(dialog, IDC_START_SCAN); },
                  kDeadlineMs);
        seen.rows = ReadRows(dialog);
        return seen;
    }

    CSettingsKey m_Settings;  // a first start, and an empty store
    CFakeScanNetwork m_Network;
    std::vector<RunSeen> m_Runs;
    KnownDeviceMap m_StoreAfterFirst;
};

const std::vector<Row> kFirstRows = {
    {"10.20.30.1", "02-5A-00-00-00-01", kBlack, kNoMark},
    {"10.20.30.7", "00-1A-2B-3C-4D-5E", kBlack, kNoMark},
    {"10.20.30.40", "02-5A-00-00-00-28", kBlack, kNoMark},
    {"10.20.30.200", "02-5A-00-00-00-C8", kBlack, kNoMark},
};

// The first run on an empty store marks nothing and says nothing more; it leaves every host
// in the store, this computer too, with its address and the name found.
TEST_F(NewDevices, TheFirstRunMarksNoneAndRemembersEveryHost)
{
    ScanTwice([] {});
    ASSERT_EQ(m_Runs.size(), 2u);
    EXPECT_EQ(m_Runs[0].summary, "Scanning is finished. Currently 4 systems are connected to your network.");
    EXPECT_EQ(m_Runs[0].rows, kFirstRows);
    // Nothing new either when nothing changed.
    EXPECT_EQ(m_Runs[1].summary, "Scanning is finished. Currently 4 systems are connected to your network.");
    EXPECT_EQ(m_Runs[1].rows, kFirstRows);

    ASSERT_EQ(m_StoreAfterFirst.size(), 4u);
    const struct {
        const char* mac;
        const char* address;
        const char* name;
    } expected[] = {
        {"02-5A-00-00-00-01", "10.20.30.1", "Router.home"},
        {"00-1A-2B-3C-4D-5E", "10.20.30.7", "Desktop-pc"},
        {"02-5A-00-00-00-28", "10.20.30.40", "Myhost"},
        {"02-5A-00-00-00-C8", "10.20.30.200", ""},
    };
    for (const auto& device : expected) {
        SCOPED_TRACE(device.mac);
        ASSERT_EQ(m_StoreAfterFirst.count(device.mac), 1u);
        const KnownDevice& stored = m_StoreAfterFirst.at(device.mac);
        EXPECT_EQ(stored.LastAddress, device.address);
        EXPECT_EQ(stored.LastName, device.name);
        EXPECT_FALSE(stored.LastSeen.empty());
        EXPECT_EQ(stored.FirstSeen, stored.LastSeen);
    }
}

// A host that joined between the runs is the one new device of the second, in its colour and
// mark and in the summary's line; one that only moved to another address is not new.
TEST_F(NewDevices, AHostAddedBetweenRunsIsNewAndOneMovedIsNot)
{
    ScanTwice([this] {
        m_Network.AddUnnamedHosts(1);  // 10.20.30.100, 02-5A-00-00-00-64
        m_Network.MoveHost("10.20.30.7", "10.20.30.8");
    });
    ASSERT_EQ(m_Runs.size(), 2u);
    EXPECT_EQ(m_Runs[0].rows, kFirstRows);
    EXPECT_EQ(m_Runs[1].summary,
              "Scanning is finished. Currently 5 systems are connected to your network.\n"
              "1 new device since the last scan.");
    EXPECT_EQ(m_Runs[1].rows, (std::vector<Row>{
                                  {"10.20.30.1", "02-5A-00-00-00-01", kBlack, kNoMark},
                                  {"10.20.30.8", "00-1A-2B-3C-4D-5E", kBlack, kNoMark},
                                  {"10.20.30.40", "02-5A-00-00-00-28", kBlack, kNoMark},
                                  {"10.20.30.100", "02-5A-00-00-00-64", kNewBlue, kNewMark},
                                  {"10.20.30.200", "02-5A-00-00-00-C8", kBlack, kNoMark},
                              }));
    const KnownDeviceMap store = ReadKnownDevices();
    EXPECT_EQ(store.size(), 5u);
    ASSERT_EQ(store.count("00-1A-2B-3C-4D-5E"), 1u);
    EXPECT_EQ(store.at("00-1A-2B-3C-4D-5E").LastAddress, "10.20.30.8");
    EXPECT_EQ(store.at("00-1A-2B-3C-4D-5E").FirstSeen, m_StoreAfterFirst.at("00-1A-2B-3C-4D-5E").FirstSeen);
    EXPECT_EQ(store.count("02-5A-00-00-00-64"), 1u);
}

// Three new devices at once: the line counts them.
TEST_F(NewDevices, TheSummaryCountsSeveralNewDevices)
{
    ScanTwice([this] { m_Network.AddUnnamedHosts(3); });
    ASSERT_EQ(m_Runs.size(), 2u);
    EXPECT_EQ(m_Runs[1].summary,
              "Scanning is finished. Currently 7 systems are connected to your network.\n"
              "3 new devices since the last scan.");
}

// The registry keeps no lasting key below a volatile one: the store cannot be written. The
// runs look as they would on a first start, with no word of the failure.
TEST_F(NewDevices, AStoreThatCannotBeWrittenChangesNothingOnScreen)
{
    CSettingsKey::Delete();
    HKEY settings = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &settings, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(settings);
    ScanTwice([this] { m_Network.AddUnnamedHosts(1); });
    ASSERT_EQ(m_Runs.size(), 2u);
    EXPECT_EQ(m_Runs[0].summary, "Scanning is finished. Currently 4 systems are connected to your network.");
    EXPECT_EQ(m_Runs[0].rows, kFirstRows);
    EXPECT_EQ(m_Runs[1].summary, "Scanning is finished. Currently 5 systems are connected to your network.");
    for (const Row& row : m_Runs[1].rows) {
        EXPECT_EQ(row.textColor, kBlack) << row;
        EXPECT_EQ(row.mark, kNoMark) << row;
    }
    EXPECT_TRUE(ReadKnownDevices().empty());
}

}  // namespace
