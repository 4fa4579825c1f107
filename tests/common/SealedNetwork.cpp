// Every test program checks, before its first test, that a run meant to be sealed from the
// machine's network really is: tools/sealed.sh runs it in a namespace that has nothing but
// loopback and names the addresses of the namespace it seals away from. The CTest entries
// ask for the seal (VANTREL_REQUIRE_SEALED), so a command line that lost the script fails
// here instead of running the tests next to the machine's real network. Under Wine the
// adapters and the sockets a program sees are its prefix's server's; the process's own
// namespace is asked of the kernel itself.
#include "SealedNetwork.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool EnvironmentSays(const char* name, const char* value)
{
    const char* text = std::getenv(name);
    return text && std::string(text) == value;
}

std::set<std::string> OutsideAddresses()
{
    std::set<std::string> addresses;
    const char* text = std::getenv("VANTREL_OUTSIDE_ADDRESSES");
    std::istringstream words(text ? text : "");
    for (std::string word; words >> word;)
        addresses.insert(word);
    return addresses;
}

std::string MacText(const BYTE* bytes, ULONG length)
{
    std::string text;
    char part[4];
    for (ULONG i = 0; i < length; ++i) {
        std::snprintf(part, sizeof(part), i ? ":%02x" : "%02x", bytes[i]);
        text += part;
    }
    return text;
}

// IPv4 is loopback only in 127/8, IPv6 only as ::1.
bool IsLoopback(const sockaddr* address)
{
    if (address->sa_family == AF_INET)
        return (reinterpret_cast<const sockaddr_in*>(address)->sin_addr.S_un.S_un_b.s_b1) == 127;
    if (address->sa_family == AF_INET6)
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return false;
}

std::string AddressText(const sockaddr* address, int length)
{
    char text[INET6_ADDRSTRLEN] = {};
    ::getnameinfo(address, length, text, sizeof(text), nullptr, 0, NI_NUMERICHOST);
    return text;
}

// What the adapter list of a sealed run shows wrong: there must be one, with loopback in it,
// every adapter's address must be loopback's, and no address or MAC of the machine's own
// namespace may appear. The list comes from Wine's services, which follow the prefix's server,
// not this process.
void AddAdapterFaults(const std::set<std::string>& outside, std::vector<std::string>& faults)
{
    int adapters = 0;
    ULONG size = 16 * 1024;
    std::vector<BYTE> buffer;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    for (int tries = 0; tries < 4 && status == ERROR_BUFFER_OVERFLOW; ++tries) {
        buffer.assign(size, 0);
        status = ::GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_INCLUDE_ALL_INTERFACES, nullptr,
                                        reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (status != NO_ERROR) {
        faults.push_back("GetAdaptersAddresses gave no adapters: " + std::to_string(status));
        return;
    }
    bool loopback = false;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
        ++adapters;
        loopback = loopback || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
        const std::string name = adapter->AdapterName ? adapter->AdapterName : "?";
        const std::string mac = MacText(adapter->PhysicalAddress, adapter->PhysicalAddressLength);
        if (outside.count(mac))
            faults.push_back("adapter " + name + " has the outside MAC " + mac);
        for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            const std::string text = AddressText(address, unicast->Address.iSockaddrLength);
            if (!IsLoopback(address))
                faults.push_back("adapter " + name + " has the address " + text);
            if (outside.count(text))
                faults.push_back("adapter " + name + " has the outside address " + text);
        }
    }
    if (!loopback)
        faults.push_back("no loopback adapter among " + std::to_string(adapters));
}

// The sockets the program makes: Wine creates them in the prefix's server, so they live in the
// server's namespace. A sealed one has no route but loopback's, so a UDP connect (which sends
// nothing) to a documentation address must find the network unreachable.
void AddSocketRouteFault(std::vector<std::string>& faults)
{
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        faults.push_back("WSAStartup failed");
        return;
    }
    const SOCKET probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (probe == INVALID_SOCKET) {
        faults.push_back("no UDP socket for the route probe: " + std::to_string(::WSAGetLastError()));
    } else {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(9);
        target.sin_addr.s_addr = htonl(0xC0000201);  // 192.0.2.1, TEST-NET-1
        const int result = ::connect(probe, reinterpret_cast<const sockaddr*>(&target), sizeof(target));
        const int error = result == SOCKET_ERROR ? ::WSAGetLastError() : 0;
        if (error != WSAENETUNREACH)
            faults.push_back("the program's sockets have a route to 192.0.2.1 (connect gave error " +
                             std::to_string(error) + ", not WSAENETUNREACH)");
        ::closesocket(probe);
    }
    ::WSACleanup();
}

// This process's own namespace, which neither the adapter list nor a Winsock socket shows (both
// are the server's): a process started outside the seal but pointed at the sealed prefix looks
// sealed through Wine, while its own look-ups (Wine resolves names in the process) leave from
// where it runs. Only the kernel answers for the process: a Linux socket of its own, made with
// the system call itself, must have no route to 192.0.2.1 and see no interface but loopback.
#if defined(__x86_64__)
intptr_t LinuxCall(intptr_t number, intptr_t a, intptr_t b, intptr_t c)
{
    intptr_t result;
    asm volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
    return result;
}
constexpr intptr_t kLinuxSocket = 41, kLinuxConnect = 42, kLinuxIoctl = 16, kLinuxClose = 3;
#elif defined(__i386__)
intptr_t LinuxCall(intptr_t number, intptr_t a, intptr_t b, intptr_t c)
{
    intptr_t result;
    asm volatile("int $0x80" : "=a"(result) : "a"(number), "b"(a), "c"(b), "d"(c) : "memory");
    return result;
}
constexpr intptr_t kLinuxSocket = 359, kLinuxConnect = 362, kLinuxIoctl = 54, kLinuxClose = 6;
#else
#error "the seal check knows the Linux system calls of x86 and x86_64 only"
#endif

constexpr intptr_t kLinuxNetworkUnreachable = -101;  // -ENETUNREACH
constexpr intptr_t kLinuxListInterfaces = 0x8912;    // SIOCGIFCONF

// Linux's struct ifreq as SIOCGIFCONF fills it: the name, then the IPv4 address.
struct LinuxInterface {
    char Name[16];
    uint16_t Family;
    uint8_t Port[2];
    uint8_t Address[4];
    uint8_t Rest[sizeof(void*) == 8 ? 16 : 8];
};
static_assert(sizeof(LinuxInterface) == (sizeof(void*) == 8 ? 40 : 32), "Linux's struct ifreq");
struct LinuxInterfaceList {
    int Length;
    LinuxInterface* Interfaces;
};

void AddOwnNamespaceFaults(std::vector<std::string>& faults)
{
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    if (!ntdll || !::GetProcAddress(ntdll, "wine_get_version")) {
        faults.push_back("not under Wine: the seal is Linux's");
        return;
    }
    const intptr_t socket = LinuxCall(kLinuxSocket, 2 /*AF_INET*/, 2 /*SOCK_DGRAM*/, 0);
    if (socket < 0) {
        faults.push_back("no Linux socket for this process's own probe: " + std::to_string(-socket));
        return;
    }
    sockaddr_in target{};  // the same layout as Linux's
    target.sin_family = AF_INET;
    target.sin_port = htons(9);
    target.sin_addr.s_addr = htonl(0xC0000201);
    const intptr_t connected = LinuxCall(kLinuxConnect, socket, reinterpret_cast<intptr_t>(&target), sizeof(target));
    if (connected != kLinuxNetworkUnreachable)
        faults.push_back("this process's own namespace has a route to 192.0.2.1 (connect gave " +
                         std::to_string(connected) + ", not -ENETUNREACH)");
    LinuxInterface interfaces[32]{};
    LinuxInterfaceList list{sizeof(interfaces), interfaces};
    const intptr_t listed = LinuxCall(kLinuxIoctl, socket, kLinuxListInterfaces, reinterpret_cast<intptr_t>(&list));
    if (listed != 0) {
        faults.push_back("this process's own interfaces could not be listed: " + std::to_string(-listed));
    } else {
        const int count = std::min<int>(list.Length / static_cast<int>(sizeof(LinuxInterface)), std::size(interfaces));
        for (int i = 0; i < count; ++i) {
            const std::string name(interfaces[i].Name, strnlen(interfaces[i].Name, sizeof(interfaces[i].Name)));
            if (name != "lo")
                faults.push_back("this process's own namespace has the interface " + name + " (" +
                                 std::to_string(interfaces[i].Address[0]) + "." + std::to_string(interfaces[i].Address[1]) +
                                 "." + std::to_string(interfaces[i].Address[2]) + "." +
                                 std::to_string(interfaces[i].Address[3]) + ")");
        }
    }
    LinuxCall(kLinuxClose, socket, 0, 0);
}

}  // namespace

std::vector<std::string> SealFaults()
{
    std::vector<std::string> faults;
    if (!EnvironmentSays("VANTREL_REQUIRE_SEALED", "1"))
        return faults;
    if (!EnvironmentSays("VANTREL_SEALED", "1"))
        faults.push_back("this test run must be started through tools/sealed.sh exec");
    AddAdapterFaults(OutsideAddresses(), faults);
    AddSocketRouteFault(faults);
    AddOwnNamespaceFaults(faults);
    return faults;
}

bool SealedOrExplained()
{
    const std::vector<std::string> faults = SealFaults();
    for (const std::string& fault : faults)
        std::fprintf(stderr, "not sealed from the machine's network: %s\n", fault.c_str());
    return faults.empty();
}

namespace {

class CSealCheck : public testing::Environment {
public:
    void SetUp() override
    {
        if (!EnvironmentSays("VANTREL_REQUIRE_SEALED", "1"))
            return;
        const std::vector<std::string> faults = SealFaults();
        for (const std::string& fault : faults)
            ADD_FAILURE() << "not sealed from the machine's network: " << fault;
        // A fatal failure here skips every test: nothing may run unsealed.
        ASSERT_TRUE(faults.empty());
        std::printf("Sealed: loopback only, no route out, none of the %u outside addresses\n",
                    static_cast<unsigned>(OutsideAddresses().size()));
    }
};

// Google Test owns its environments.
testing::Environment* const g_SealCheck = testing::AddGlobalTestEnvironment(new CSealCheck);

}  // namespace
