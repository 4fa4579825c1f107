// What every test that sends on the virtual LAN starts with: Winsock for its suite, and a
// refusal to go on unless this computer is on the LAN's scanner adapter (tools/virtual-lan.sh
// exec with tools/lan-env.sh), so that nothing is ever sent anywhere else.
#pragma once

#include "scan/LocalNetwork.h"

#include <gtest/gtest.h>

class CLanTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // What discovery finds (m_Network) must be the LAN's adapter, and the LAN must have hosts
    // (m_HostCount); else a fatal failure, and the test body does not run. A fixture's own
    // SetUp calls this first and returns at once when HasFatalFailure().
    void SetUp() override;

    LocalNetworkRecord m_Network{};
    int m_HostCount = 0;

private:
    static bool s_WinsockStarted;
};
