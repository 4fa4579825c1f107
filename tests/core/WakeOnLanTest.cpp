// Wake-on-LAN: the magic packet byte for byte, the adapter and broadcast a wake goes through,
// and what the user reads; made-up adapters and a sender that keeps the packet, no socket.
#include "net/WakeOnLan.h"
#include "scan/WakeSender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each byte becomes two uppercase hex digits, high nibble first: 0x1B gives '1' (0x1B >> 4) then
// 'B' (0x1B & 15 = 11), so a whole packet reads as 204 characters.
std::string Hex(const MagicPacket& packet)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const BYTE b : packet) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

TEST(WakeOnLan, TheMagicPacketIsSixFFsThenTheMacSixteenTimes)
{
    std::string expected = "FFFFFFFFFFFF";
    for (int i = 0; i < 16; ++i)
        expected += "001B2100000A";
    EXPECT_EQ(Hex(BuildMagicPacket({0x00, 0x1B, 0x21, 0x00, 0x00, 0x0A})), expected);
    // Six 0xFF bytes plus sixteen six-byte MACs make 102 bytes, two hex digits each.
    EXPECT_EQ(expected.size(), 2 * 102u);

    std::array<BYTE, 6> mac{};
    ASSERT_TRUE(ParseMacText("b0-be-76-ff-00-01", mac));
    // Skips the 12 digits of the six FFs and reads the next two MAC copies; the lowercase input
    // comes back uppercase.
    EXPECT_EQ(Hex(BuildMagicPacket(mac)).substr(12, 24), "B0BE76FF0001B0BE76FF0001");
    // Rejected in turn: empty text, five groups, a non-hex digit, colons as separators, and a
    // three-digit last group.
    for (const char* bad : {"", "B0-BE-76-FF-00", "B0-BE-76-FF-00-0G", "B0:BE:76:FF:00:01", "B0-BE-76-FF-00-011"})
        EXPECT_FALSE(ParseMacText(bad, mac)) << bad;
}

// Packs the octets with the first one highest, so Ip(10, 77, 0, 2) is 0x0A4D0002.
constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

TEST(WakeOnLan, AWakeGoesOutOfTheAdapterOnTheDevicesSubnetToItsBroadcast)
{
    const std::vector<AdapterSubnet> adapters = {
        {Ip(127, 0, 0, 1), Ip(255, 0, 0, 0)},
        {Ip(10, 77, 0, 2), Ip(255, 255, 255, 0)},
        {Ip(172, 16, 5, 9), Ip(255, 255, 0, 0)},
        {Ip(192, 168, 9, 1), Ip(255, 255, 255, 252)},    // a /30: .1 and .2
        {Ip(192, 168, 8, 1), Ip(255, 255, 255, 254)},    // a /31: no broadcast
        {Ip(192, 168, 7, 1), Ip(255, 255, 255, 255)},    // a /32
        {Ip(192, 168, 6, 1), Ip(255, 0, 255, 0)},        // not a mask
    };
    struct Case {
        uint32_t last;
        bool found;
        uint32_t source;
        uint32_t broadcast;
    };
    const Case cases[] = {
        {Ip(10, 77, 0, 14), true, Ip(10, 77, 0, 2), Ip(10, 77, 0, 255)},
        {Ip(10, 77, 0, 254), true, Ip(10, 77, 0, 2), Ip(10, 77, 0, 255)},
        {Ip(172, 16, 200, 3), true, Ip(172, 16, 5, 9), Ip(172, 16, 255, 255)},
        {Ip(192, 168, 9, 2), true, Ip(192, 168, 9, 1), Ip(192, 168, 9, 3)},
        {Ip(10, 77, 1, 14), false, 0, 0},     // another subnet
        {Ip(10, 77, 0, 0), false, 0, 0},      // the network's own address
        {Ip(10, 77, 0, 255), false, 0, 0},    // its broadcast
        {Ip(192, 168, 8, 0), false, 0, 0},
        {Ip(192, 168, 7, 1), false, 0, 0},
        {Ip(192, 168, 6, 7), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        const auto route = FindWakeRoute(adapters, c.last);
        // ASSERT ends the loop here, so route is only dereferenced when a route was both expected
        // and found.
        ASSERT_EQ(route.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(route->Source, c.source);
            EXPECT_EQ(route->Broadcast, c.broadcast);
        }
    }
    // With no adapters at all, no address has a route.
    EXPECT_FALSE(FindWakeRoute({}, Ip(10, 77, 0, 14)).has_value());
}

// Records how many times the fake send ran and the last route and packet it was given.
struct Sent {
    int count = 0;
    WakeRoute route{};
    MagicPacket packet{};
};

WakePlatform MadeUpPlatform(Sent& sent, int error = 0)
{
    return WakePlatform{[] { return std::vector<AdapterSubnet>{{Ip(10, 77, 0, 2), Ip(255, 255, 255, 0)}}; },
                        [&sent, error](const WakeRoute& route, const MagicPacket& packet) {
                            ++sent.count;
                            sent.route = route;
                            sent.packet = packet;
                            return error;
                        }};
}

TEST(WakeOnLan, WakeSaysWhereThePacketWentOrWhyNothingWasSent)
{
    Sent sent;
    EXPECT_EQ(WakeDevice("02-5A-00-00-00-0E", "10.77.0.14", MadeUpPlatform(sent)),
              "Wake-up packet sent to 10.77.0.255, UDP port 9, from 10.77.0.2.");
    ASSERT_EQ(sent.count, 1);
    EXPECT_EQ(sent.route.Broadcast, Ip(10, 77, 0, 255));
    EXPECT_EQ(sent.route.Source, Ip(10, 77, 0, 2));
    EXPECT_EQ(Hex(sent.packet).substr(0, 24), "FFFFFFFFFFFF025A0000000E");

    // `none` serves both calls below, so its count of 0 shows that neither an unroutable address
    // nor an empty one reaches the send.
    Sent none;
    EXPECT_EQ(WakeDevice("02-5A-00-00-00-0E", "192.168.1.14", MadeUpPlatform(none)),
              "No network adapter of this computer is on the subnet of 192.168.1.14, where the device was last "
              "seen: nothing was sent.");
    EXPECT_EQ(WakeDevice("02-5A-00-00-00-0E", "", MadeUpPlatform(none)),
              "The device's last address is not known: nothing was sent.");
    EXPECT_EQ(none.count, 0);

    Sent failed;
    const std::string text = WakeDevice("02-5A-00-00-00-0E", "10.77.0.14", MadeUpPlatform(failed, WSAENETUNREACH));
    // rfind at position 0 only matches a leading prefix; the text after it is left unchecked.
    EXPECT_EQ(text.rfind("The wake-up packet could not be sent: ", 0), 0u) << text;
}

}  // namespace
