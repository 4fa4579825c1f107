// Sending a Wake-on-LAN packet: the computer's adapter subnets, and one datagram out of the
// adapter on the device's subnet to that subnet's directed broadcast, port 9.
#pragma once

#include "net/WakeOnLan.h"
#include "scan/LocalNetwork.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Every IPv4 address of every adapter `getAdaptersInfo` lists, with its mask.
std::vector<AdapterSubnet> ReadAdapterSubnets(const GetAdaptersInfoFunction& getAdaptersInfo);

// Sends `packet` once from `route.Source` to `route.Broadcast`, UDP port kWakePort: 0, or the
// Winsock error.
int SendMagicPacket(const WakeRoute& route, const MagicPacket& packet);

// What a wake asks of the system; tests give made-up subnets and keep the packet.
struct WakePlatform {
    std::function<std::vector<AdapterSubnet>()> ReadSubnets;
    std::function<int(const WakeRoute& route, const MagicPacket& packet)> Send;
};
WakePlatform SystemWakePlatform();

// Wakes the device `mac` last seen at `lastAddress` (dotted): the packet goes out of the
// adapter on that subnet, or nowhere when none is. What happened, as the user reads it.
std::string WakeDevice(const std::string& mac, const std::string& lastAddress, const WakePlatform& platform);
