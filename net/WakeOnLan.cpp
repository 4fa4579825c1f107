/*
 * Builds a Wake-on-LAN magic packet, parses a MAC address typed as six hyphen-separated hex pairs,
 * and picks the adapter subnet from which a wake packet for a given address can be broadcast.
 */
#include "net/WakeOnLan.h"

MagicPacket BuildMagicPacket(const std::array<BYTE, 6>& mac)
{
    MagicPacket packet{};
    for (size_t i = 0; i < 6; ++i)
        packet[i] = 0xFF;
    // Sixteen copies of the address follow the six 0xFF bytes, so the byte of copy 15 at index 5
    // lands at 6 + 90 + 5 = 101.
    for (size_t copy = 0; copy < 16; ++copy)
        for (size_t i = 0; i < mac.size(); ++i)
            packet[6 + copy * mac.size() + i] = mac[i];
    return packet;
}

bool ParseMacText(const std::string& text, std::array<BYTE, 6>& mac)
{
    // Exactly 17 characters, as in "0A-1B-2C-3D-4E-5F"; colons or missing separators fail.
    if (text.size() != 17)
        return false;
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < mac.size(); ++i) {
        const int high = digit(text[i * 3]);
        const int low = digit(text[i * 3 + 1]);
        if (high < 0 || low < 0 || (i < 5 && text[i * 3 + 2] != '-'))
            return false;
        mac[i] = static_cast<BYTE>(high * 16 + low);
    }
    return true;
}

std::optional<WakeRoute> FindWakeRoute(const std::vector<AdapterSubnet>& subnets, uint32_t lastAddress)
{
    for (const AdapterSubnet& subnet : subnets) {
        const uint32_t hostBits = ~subnet.Mask;
        // A mask must be ones then zeros, with at least two host bits.
        if (subnet.Address == 0 || hostBits < 3 || (hostBits & (hostBits + 1)) != 0)
            continue;
        if ((lastAddress & subnet.Mask) != (subnet.Address & subnet.Mask))
            continue;
        // With a 0xFFFFFF00 mask, hostBits is 0xFF, and a host part of 0 or 0xFF is the network or
        // broadcast address itself, so it is skipped. The route is the adapter's address together
        // with the subnet's broadcast address.
        const uint32_t host = lastAddress & hostBits;
        if (host == 0 || host == hostBits)
            continue;
        return WakeRoute{subnet.Address, subnet.Address | hostBits};
    }
    return std::nullopt;
}
