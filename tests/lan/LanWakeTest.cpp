// Wake on the virtual LAN, through the system's calls: the adapter found for a host's address
// is the scanner's, and the packet goes to the LAN's broadcast from the scanner's address.
// (tools/virtual-lan.sh keeps no listener yet; the datagram's bytes were checked by hand with
// one in a host's namespace, see the README.)
#include "LanNames.h"
#include "LanTest.h"
#include "scan/WakeSender.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LanWake : public CLanTest {};

TEST_F(LanWake, AHostOfTheLanIsWokenThroughTheScannersAdapter)
{
    ASSERT_FALSE(Lan("LAN_BROADCAST").empty()) << "run inside the virtual LAN (tools/virtual-lan.sh exec)";
    const std::string text = WakeDevice(LanHostField(2, "MAC"), LanHostField(2, "ADDR"), SystemWakePlatform());
    EXPECT_EQ(text, "Wake-up packet sent to " + Lan("LAN_BROADCAST") + ", UDP port 9, from " + Lan("LAN_SCANNER_ADDR") + ".");
    // Never anywhere else: an address off the LAN has no adapter here.
    EXPECT_EQ(WakeDevice(LanHostField(2, "MAC"), "192.0.2.7", SystemWakePlatform()),
              "No network adapter of this computer is on the subnet of 192.0.2.7, where the device was last seen: "
              "nothing was sent.");
}

}  // namespace
