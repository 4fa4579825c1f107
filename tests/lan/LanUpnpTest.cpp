// UPnP asked for real, under Wine, inside the virtual LAN: its minidlna and miniupnpd answer
// the run's searches and serve their descriptions, each hostile device gives just what its
// mode allows, and the fetches' times are measured against their deadline. Nothing is sent
// unless this computer is on the LAN's scanner adapter.
#include "scan/UpnpQuery.h"

#include "DescribedDevices.h"
#include "LanNames.h"
#include "LanTest.h"
#include "Wait.h"
#include "net/Ipv4Address.h"
#include "scan/LocalNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A value as a description gives it, cut as the reader cuts it (the LAN's names are ASCII).
std::string Cut(std::string value, size_t chars)
{
    value.resize(std::min(value.size(), chars));
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return value;
}

// What each mode of tests/lan/hostile_upnp.py must give, worked out from the bytes it serves
// and the reader's rules: the plain control and the devices that end their answers as many
// embedded servers do (by Content-Length, then staying open or resetting) whole, with what
// their rows show; of markup, latin1 and long-name what is clean text (a value with a
// control character is dropped, bytes that are not UTF-8 read as '?', a value over 64
// characters is cut at a word's end, or inside its only word with "..."); nothing from any
// other mode, whose description is bait, elsewhere, or unreadable.
struct HostileMode {
    const char* mode;
    UpnpDevice device;
    const char* description = nullptr;  // what the row's Description shows, where checked
};
const HostileMode kHostileModes[] = {
    {"plain", {"Plain Device", "Example Devices", "PD-1"}, "Example Devices PD-1"},
    {"keep-open", {"Open Device", "Example Devices", "OD-1"}, "Example Devices OD-1"},
    {"reset-after-body", {"Reset Device", "Example Devices", "RD-1"}, "Example Devices RD-1"},
    {"location-elsewhere", {}},
    {"dns-name", {}},
    {"redirect", {}},
    {"huge", {}},
    {"entities", {}},
    {"trickle", {}},
    {"markup", {"", "<b>Bold</b> & \"Quoted\" 'Maker'", ""}},
    {"latin1", {"T?l? du Salon", "Soci?t? Exemple", "Mod?le ?-3"}},
    {"not-http", {}},
    {"not-http-get", {}},
    {"refuse", {}},
    {"long-name",
     {"Long Long Long Long Long Long Long Long Long Long Long Long Long", std::string(61, 'M') + "...",
      std::string(61, 'N') + "..."}},
};

uint32_t AddressOf(const std::string& text)
{
    uint32_t address = 0;
    EXPECT_TRUE(ParseAddress(text.c_str(), address)) << text;
    return address;
}

class LanUpnp : public CLanTest {
protected:
    void SetUp() override
    {
        CLanTest::SetUp();
        if (HasFatalFailure())
            return;
        bool any = false;
        for (int host = 1; host <= m_HostCount; ++host)
            any = any || !LanHostField(host, "UPNP").empty();
        if (!any)
            GTEST_SKIP() << "no UPnP device on this LAN";
    }

    // The LAN's subnet .1 to .254, as a run hands it over.
    std::vector<IPAddr> Range() const
    {
        const uint32_t base = AddressOf(Lan("LAN_SUBNET") + ".0");
        std::vector<IPAddr> dests;
        for (uint32_t host = 1; host <= 254; ++host)
            dests.push_back(::htonl(base + host));
        return dests;
    }
};

TEST_F(LanUpnp, EachDeviceNamesItselfAndTheHostileOneGetsNobodysName)
{
    const UpnpPlatform platform = SystemUpnpPlatform();
    ASSERT_EQ(platform.OwnAddressFor(AddressOf(Lan("LAN_GATEWAY"))), AddressOf(Lan("LAN_SCANNER_ADDR")));
    CUpnpSearch search(platform, nullptr);
    const DWORD start = ::GetTickCount();
    search.Begin(Range());
    // Each host searched and asked for as its probe does, before any answer is in: devices
    // that answer only the group search are read on the search's threads as they answer.
    CDescribedDevices devices;
    for (int host = 1; host <= m_HostCount; ++host) {
        search.SearchHost(AddressOf(LanHostField(host, "ADDR")));
        devices.Ask(search, AddressOf(LanHostField(host, "ADDR")));
    }
    // The search promises its answer window after Begin, then at most one fetch's deadline; the
    // wall clock of a loaded machine adds to that, so the figure is printed, not held to it.
    ASSERT_TRUE(search.WaitForDescriptions(kWaitMs));
    std::printf("every device told at %lu ms of the run (the search's own bound: %lu ms)\n",
                ::GetTickCount() - start, UpnpTiming::kAnswerWindowMs + UpnpTiming::kFetchDeadlineMs);
    for (int host = 1; host <= m_HostCount; ++host) {
        const std::string kind = LanHostField(host, "UPNP");
        const std::string address = LanHostField(host, "ADDR");
        SCOPED_TRACE(address + " " + kind);
        const UpnpDevice device = devices.Of(AddressOf(address));
        std::printf("%s (%s): \"%s\" / \"%s\" / \"%s\"\n", address.c_str(), kind.empty() ? "none" : kind.c_str(),
                    device.FriendlyName.c_str(), device.Manufacturer.c_str(), device.ModelName.c_str());
        EXPECT_LE(devices.TimesTold(AddressOf(address)), 1);
        if (kind == "gateway" || kind == "media") {
            EXPECT_EQ(device.FriendlyName, Cut(LanHostField(host, "UPNP_NAME"), kMaxFriendlyNameChars));
            EXPECT_EQ(device.Manufacturer, Cut(LanHostField(host, "UPNP_MAKER"), kMaxManufacturerChars));
            EXPECT_EQ(device.ModelName, Cut(LanHostField(host, "UPNP_MODEL"), kMaxModelNameChars));
        } else if (kind == "hostile") {
            const std::string mode = LanHostField(host, "UPNP_MODE");
            const auto expected = std::find_if(std::begin(kHostileModes), std::end(kHostileModes),
                                               [&](const HostileMode& row) { return mode == row.mode; });
            ASSERT_NE(expected, std::end(kHostileModes)) << "no row for the mode " << mode;
            EXPECT_EQ(device.FriendlyName, expected->device.FriendlyName);
            EXPECT_EQ(device.Manufacturer, expected->device.Manufacturer);
            EXPECT_EQ(device.ModelName, expected->device.ModelName);
            if (expected->description) {
                // What its row shows: the device's name where nothing else named it, and its maker and model.
                char name[64] = "";
                EXPECT_EQ(ApplyUpnpDevice(device, name, sizeof(name)), expected->description);
                EXPECT_STREQ(name, expected->device.FriendlyName.c_str());
            }
        } else {
            EXPECT_EQ(device.FriendlyName, "");
        }
    }
}

// The figures the fetch's deadline was chosen from: each real daemon's description fetched
// many times, while a second search of the whole subnet runs beside it. Each fetch must end
// within the deadline (a later one is not Fetched); the times are printed for the margin.
TEST_F(LanUpnp, TheDaemonsServeTheirDescriptionsWellWithinTheDeadline)
{
    const UpnpPlatform platform = SystemUpnpPlatform();
    CUpnpSearch beside(platform, nullptr);
    beside.Begin(Range());
    for (int host = 1; host <= m_HostCount; ++host) {
        const std::string kind = LanHostField(host, "UPNP");
        if (kind != "gateway" && kind != "media")
            continue;
        const std::string address = LanHostField(host, "ADDR");
        DescriptionUrl url;
        ASSERT_TRUE(ParseDescriptionLocation(LanHostField(host, "UPNP_LOCATION"), AddressOf(address), url));
        std::vector<DWORD> times;
        for (int i = 0; i < 20; ++i) {
            std::string body;
            const DWORD start = ::GetTickCount();
            EXPECT_EQ(FetchDescription(platform, AddressOf(address), url, nullptr, body), FetchOutcome::Fetched);
            times.push_back(::GetTickCount() - start);
        }
        std::sort(times.begin(), times.end());
        std::printf("%s (%s): fetch median %lu ms, max %lu ms of %lu%s\n", address.c_str(), kind.c_str(), times[10],
                    times.back(), UpnpTiming::kFetchDeadlineMs,
                    times.back() < UpnpTiming::kFetchDeadlineMs / 4
                        ? ""
                        : " (over a quarter: the margin the deadline was chosen with is gone)");
    }
}

}  // namespace
