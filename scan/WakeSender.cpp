/*
 * Wakes a device by building its magic packet and sending one UDP datagram out of the adapter
 * whose subnet holds the device's last address. WakeDevice parses the MAC and address, asks the
 * platform's ReadSubnets for the adapter subnets, picks a route with FindWakeRoute and passes the
 * route and packet to the platform's Send. SystemWakePlatform wires these to ReadAdapterSubnets
 * and SendMagicPacket, so a test can replace both. Every outcome comes back as a sentence for the
 * user.
 */
#include "scan/WakeSender.h"

#include "winlib/MessageBox.h"
#include "winlib/Socket.h"

std::vector<AdapterSubnet> ReadAdapterSubnets(const GetAdaptersInfoFunction& getAdaptersInfo)
{
    std::vector<AdapterSubnet> subnets;
    // The walk starts at the vector's first entry and follows each adapter's Next link; the empty
    // check keeps data() from being used when the list is empty.
    const std::vector<IP_ADAPTER_INFO> adapters = ReadAdapterList(getAdaptersInfo);
    if (adapters.empty())
        return subnets;
    for (const IP_ADAPTER_INFO* adapter = adapters.data(); adapter; adapter = adapter->Next) {
        for (const IP_ADDR_STRING* entry = &adapter->IpAddressList; entry; entry = entry->Next) {
            AdapterSubnet subnet{};
            // An address or mask that does not parse drops only that pair; the adapter's other
            // addresses are still read.
            if (ParseAddress(entry->IpAddress.String, subnet.Address) && ParseAddress(entry->IpMask.String, subnet.Mask))
                subnets.push_back(subnet);
        }
    }
    return subnets;
}

WakePlatform SystemWakePlatform()
{
    return WakePlatform{[] { return ReadAdapterSubnets(SystemDiscoveryPlatform().GetAdaptersInfo); },
                        SendMagicPacket};
}

std::string WakeDevice(const std::string& mac, const std::string& lastAddress, const WakePlatform& platform)
{
    std::array<BYTE, 6> bytes{};
    uint32_t address = 0;
    // A MAC that does not parse gives the same message as an unknown address, and nothing is
    // looked up or sent.
    if (!ParseMacText(mac, bytes) || !ParseAddress(lastAddress.c_str(), address))
        return "The device's last address is not known: nothing was sent.";
    // Subnets are read afresh on each wake, so the route follows the adapters as they are now.
    const std::optional<WakeRoute> route = FindWakeRoute(platform.ReadSubnets(), address);
    if (!route)
        return "No network adapter of this computer is on the subnet of " + lastAddress +
               ", where the device was last seen: nothing was sent.";
    // Sixteen bytes hold the longest dotted address, 15 characters, and its terminator.
    char broadcast[16] = "";
    char source[16] = "";
    FormatAddress(route->Broadcast, broadcast, sizeof(broadcast));
    FormatAddress(route->Source, source, sizeof(source));
    const int error = platform.Send(*route, BuildMagicPacket(bytes));
    if (error != 0)
        return "The wake-up packet could not be sent: " + SystemErrorText(static_cast<DWORD>(error));
    return std::string("Wake-up packet sent to ") + broadcast + ", UDP port " + std::to_string(kWakePort) + ", from " +
           source + ".";
}

int SendMagicPacket(const WakeRoute& route, const MagicPacket& packet)
{
    const CSocket socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (!socket)
        return ::WSAGetLastError();
    // Winsock refuses to send to a broadcast address unless SO_BROADCAST is set on the socket
    // first.
    const BOOL allow = TRUE;
    // Bound to the adapter's own address, so the datagram leaves by that adapter and no other.
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = ::htonl(route.Source);
    sockaddr_in dest{};
    dest.sin_family = AF_INET;
    dest.sin_port = ::htons(kWakePort);
    dest.sin_addr.s_addr = ::htonl(route.Broadcast);
    // The calls short-circuit, so the error returned is that of the first step that failed; a send
    // that writes fewer bytes than the packet also counts as failure.
    if (::setsockopt(socket.Get(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&allow), sizeof(allow)) != 0 ||
        ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&source), sizeof(source)) != 0 ||
        ::sendto(socket.Get(), reinterpret_cast<const char*>(packet.data()), static_cast<int>(packet.size()), 0,
                 reinterpret_cast<const sockaddr*>(&dest), sizeof(dest)) != static_cast<int>(packet.size()))
        return ::WSAGetLastError();
    return 0;
}
