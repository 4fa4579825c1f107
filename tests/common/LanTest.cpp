/*
 * Starts Winsock once per suite. Before each test it stops unless discovery puts this computer on
 * the virtual LAN's scanner address and the LAN lists hosts.
 */
#include "LanTest.h"

#include <winsock2.h>

#include "LanNames.h"

#include <string>

bool CLanTest::s_WinsockStarted = false;

void CLanTest::SetUpTestSuite()
{
    WSADATA wsa;
    // Kept so that TearDownTestSuite calls WSACleanup only after a successful start.
    s_WinsockStarted = ::WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
}

void CLanTest::TearDownTestSuite()
{
    if (s_WinsockStarted)
        ::WSACleanup();
    s_WinsockStarted = false;
}

void CLanTest::SetUp()
{
    const std::string scanner = Lan("LAN_SCANNER_ADDR");
    ASSERT_FALSE(scanner.empty()) << "run inside the virtual LAN (tools/virtual-lan.sh exec)";
    ASSERT_TRUE(s_WinsockStarted);
    m_Network = DiscoverLocalNetwork(SystemDiscoveryPlatform());
    ASSERT_EQ(std::string(m_Network.LocalAddress), scanner) << "not on the virtual LAN's adapter";
    m_HostCount = LanHostCount();
    ASSERT_GT(m_HostCount, 0) << "LAN_HOST_COUNT";
}
