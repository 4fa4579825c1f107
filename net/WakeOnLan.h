// Wake-on-LAN as bytes and addresses: the magic packet and where it goes. No sockets.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr size_t kMagicPacketSize = 102;
constexpr uint16_t kWakePort = 9;  // the discard port, where the packet is expected
using MagicPacket = std::array<BYTE, kMagicPacketSize>;

// Six bytes 0xFF, then the six bytes of `mac` sixteen times.
MagicPacket BuildMagicPacket(const std::array<BYTE, 6>& mac);
// "00-1B-21-00-00-0A" (either case) as six bytes; false for anything else.
bool ParseMacText(const std::string& text, std::array<BYTE, 6>& mac);

// One address of an adapter of this computer, host order.
struct AdapterSubnet {
    uint32_t Address;
    uint32_t Mask;
};
// Where a wake for a device last seen at an address goes: out of `Source`, the adapter's
// address on that subnet, to `Broadcast`, the subnet's directed broadcast. Host order.
struct WakeRoute {
    uint32_t Source;
    uint32_t Broadcast;
};
// The route through the first of `subnets` whose subnet holds `lastAddress` as a host (not
// its network or broadcast address); none when no subnet does, or only one of /31 or /32,
// which have no broadcast of their own.
std::optional<WakeRoute> FindWakeRoute(const std::vector<AdapterSubnet>& subnets, uint32_t lastAddress);
