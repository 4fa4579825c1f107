// Asking devices by UPnP over a made-up network: which search answers count and for which
// host, what a description's fetch accepts within its one deadline, and what a probe makes of
// a device's texts next to the names DNS, multicast DNS and NetBIOS give. No socket; the clock
// is the fake network's, so the deadlines are exact.
#include "scan/UpnpQuery.h"
#include "net/Ipv4Address.h"
#include "scan/HostProbe.h"
#include "scan/ScanResultsQueue.h"
#include "ui/ScanResultTexts.h"

#include "DescribedDevices.h"
#include "JoinedThread.h"
#include "Wait.h"

#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kUserAgentAtExitFlag = "--user-agent-at-exit";

// What every search and fetch says it is, as the program's version gives it.
bool IsUserAgent(const std::string& agent)
{
    const std::string ending = " UPnP/1.1 Vantrel/8.0";
    return agent.rfind("Windows/", 0) == 0 && agent.size() > ending.size() &&
           agent.compare(agent.size() - ending.size(), ending.size(), ending) == 0;
}

void ReadUserAgentAtExit()
{
    std::_Exit(IsUserAgent(UpnpUserAgent()) ? 0 : 3);
}

// Started by the test below as a program of its own, before any test runs: reads the user
// agent once more after everything the program built at its first use has been destroyed, as
// a read of an abandoned run may at the process's end.
const bool s_runningAsUserAgentHelper = [] {
    if (!std::strstr(::GetCommandLineA(), kUserAgentAtExitFlag))
        return false;
    std::atexit(ReadUserAgentAtExit);  // runs after what is registered later is destroyed
    if (!IsUserAgent(UpnpUserAgent()))
        std::_Exit(4);
    std::exit(0);
}();

constexpr uint32_t kNet = 0x0A010200;  // 10.1.2.0/24
constexpr uint32_t kOwn = kNet + 40;    // this computer
constexpr uint32_t kTv = kNet + 5;
constexpr uint32_t kGateway = kNet + 7;
constexpr uint32_t kSilent = kNet + 9;
constexpr uint32_t kOutside = 0x0A090909;  // 10.9.9.9
constexpr DWORD kStart = 0xFFFFFF00;       // the tick count wraps meanwhile

std::string SearchAnswer(const std::string& location)
{
    return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\nLOCATION: " + location +
           "\r\nSERVER: Linux/6.1 UPnP/1.0 Test/1.0\r\nST: upnp:rootdevice\r\nUSN: uuid:1::upnp:rootdevice\r\n\r\n";
}

std::string Description(const std::string& name, const std::string& maker, const std::string& model)
{
    return "<?xml version=\"1.0\"?>\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device>"
           "<deviceType>urn:schemas-upnp-org:device:MediaServer:1</deviceType><friendlyName>" +
           name + "</friendlyName><manufacturer>" + maker + "</manufacturer><modelName>" + model +
           "</modelName></device></root>\n";
}

std::string Ok(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n" + body;
}

// A 200 whose head says how long its body is: `length` bytes, whatever `body` holds.
std::string OkSized(const std::string& body, const std::string& length)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + length + "\r\n\r\n" + body;
}

std::string OkSized(const std::string& body)
{
    return OkSized(body, std::to_string(body.size()));
}

// ---------------------------------------------------------------- a made-up network

// What a fetch's connection does: one step per call after the connect.
struct Step {
    DWORD costMs = 0;    // the fake clock moves on this much (capped at the call's wait)
    int error = 0;       // the call's answer; WSAETIMEDOUT when the cost reached the wait
    std::string bytes;   // received (empty with no error: the peer closed)
};

constexpr DWORD kNever = INFINITE;

// A web server at one address and port: its connect's answer and what it sends.
struct Server {
    int connectError = 0;
    DWORD connectMs = 2;
    std::vector<Step> steps;  // after them: the peer stays silent
    size_t sendLimit = 0;     // bytes a send takes at most (0: all)
    DWORD stopAtMs = kNever;  // the user stops the run this long after the connect began
    // Sends and receives that would block (at once, nothing moved) before the above.
    size_t sendsBlocked = 0;
    size_t receivesBlocked = 0;
};

Server Serving(const std::string& response)
{
    return Server{0, 2, {{3, 0, response}, {1, 0, ""}}, 0};
}

struct Datagram {
    DWORD at;  // ms after the socket was opened
    SsdpDatagram datagram;
    int error = 0;  // the receive's answer at that moment instead of the datagram
};

class CFakeUpnpNetwork {
public:
    // What answers each search, by where it went; runs on the reader's thread.
    std::function<std::vector<Datagram>(uint32_t to, const std::string& packet)> Answers =
        [](uint32_t, const std::string&) { return std::vector<Datagram>{}; };
    std::map<std::pair<uint32_t, uint16_t>, Server> Servers;

    struct Search {
        uint32_t to;
        uint16_t port;
        std::string packet;
    };
    struct Connection {
        uint32_t to = 0;
        uint16_t port = 0;
        std::string request;
        DWORD callsAfterDeadline = 0;
        size_t calls = 0;  // sends and receives
    };

    UpnpPlatform Platform()
    {
        return UpnpPlatform{
            [this](uint32_t address) {
                m_OwnAskedFor = address;
                return (address & 0xFFFFFF00) == kNet ? kOwn : 0;
            },
            [this](uint32_t ownAddress) -> std::unique_ptr<CSsdpSocket> {
                if (NoSearchSocket)
                    return nullptr;
                m_SocketsOpened++;
                m_SocketOwnAddress = ownAddress;
                m_Now += OpenDelayMs;
                m_OpenedAt = m_Now.load();
                return std::make_unique<Socket>(*this);
            },
            [this](HANDLE stop) -> std::unique_ptr<CHttpConnection> { return std::make_unique<Http>(*this, stop); },
            [this] { return m_Now.load(); },
        };
    }

    // Until released the network holds its clock: the reader takes what has arrived and
    // sends what the probes ask for, but its window does not run out.
    void Release()
    {
        m_Released = true;
        ::SetEvent(m_Changed.Get());
    }

    DWORD Elapsed() const { return m_Now - kStart; }
    // How long the search socket takes to open: a reader that starts late.
    DWORD OpenDelayMs = 0;
    // The first read at StallAtMs or later (after the socket opened; 0: none) returns
    // StallMs late, as on a busy machine.
    DWORD StallAtMs = 0;
    DWORD StallMs = 0;
    bool NoSearchSocket = false;
    bool GroupSendFails = false;  // the group search's send fails; a host's own goes out
    void Advance(DWORD ms) { m_Now += ms; }
    std::vector<Search> Searches() const
    {
        const CSingleLock lock(m_Lock);
        return m_Searches;
    }
    std::vector<Connection> Connections() const
    {
        const CSingleLock lock(m_Lock);
        return m_Connections;
    }
    int SocketsOpened() const { return m_SocketsOpened; }
    uint32_t SocketOwnAddress() const { return m_SocketOwnAddress; }
    uint32_t OwnAskedFor() const { return m_OwnAskedFor; }

private:
    class Socket : public CSsdpSocket {
    public:
        explicit Socket(CFakeUpnpNetwork& network) : m_Network(network) {}
        bool Send(uint32_t address, uint16_t port, const std::string& packet) override
        {
            if (address == kSsdpGroup && m_Network.GroupSendFails)
                return false;
            const std::vector<Datagram> answers = m_Network.Answers(address, packet);
            const CSingleLock lock(m_Network.m_Lock);
            m_Network.m_Searches.push_back({address, port, packet});
            for (const Datagram& answer : answers)
                m_Network.m_Waiting.push_back(answer);
            return true;
        }
        int Receive(DWORD ms, SsdpDatagram& datagram) override
        {
            for (;;) {
                {
                    const CSingleLock lock(m_Network.m_Lock);
                    const DWORD now = m_Network.m_Now - m_Network.m_OpenedAt;
                    for (auto it = m_Network.m_Waiting.begin(); it != m_Network.m_Waiting.end(); ++it) {
                        if (it->at <= now) {
                            const int error = it->error;
                            datagram = it->datagram;
                            m_Network.m_Waiting.erase(it);
                            return error;
                        }
                    }
                    if (m_Network.m_Released) {
                        if (m_Network.StallAtMs && now >= m_Network.StallAtMs && !m_Stalled) {
                            // The reader's thread gets no time for a while: this call returns late.
                            m_Stalled = true;
                            m_Network.m_Now += m_Network.StallMs;
                            return WSAETIMEDOUT;
                        }
                        DWORD next = now + ms;
                        for (const Datagram& waiting : m_Network.m_Waiting)
                            next = std::min(next, waiting.at);
                        m_Network.m_Now += next - now;
                        if (next - now == ms)
                            return WSAETIMEDOUT;
                        continue;
                    }
                }
                // Held: a real short wait, so that the reader sends what probes ask for.
                ::WaitForSingleObject(m_Network.m_Changed.Get(), ms);
                return WSAETIMEDOUT;
            }
        }

    private:
        CFakeUpnpNetwork& m_Network;
        bool m_Stalled = false;
    };

    class Http : public CHttpConnection {
    public:
        Http(CFakeUpnpNetwork& network, HANDLE stop) : m_Network(network), m_Stop(stop) {}
        ~Http() override
        {
            const CSingleLock lock(m_Network.m_Lock);
            m_Network.m_Connections.push_back(m_Record);
        }
        int Connect(uint32_t address, uint16_t port, DWORD ms) override
        {
            m_Record.to = address;
            m_Record.port = port;
            m_Deadline = m_Network.m_Now + ms;
            m_ConnectedAt = m_Network.m_Now;
            const auto server = m_Network.Servers.find({address, port});
            if (server == m_Network.Servers.end())
                return Cost(ms, ms, WSAETIMEDOUT);  // nobody there: the SYN goes unanswered
            m_Server = server->second;
            if (StopsWithin(std::min(m_Server.connectMs, ms)))
                return WSAEINTR;
            return Cost(m_Server.connectMs, ms, m_Server.connectError);
        }
        int Send(const char* data, size_t size, DWORD ms, size_t& sent) override
        {
            Count(ms);
            sent = 0;
            if (WouldBlock(m_Server.sendsBlocked))
                return 0;  // as the system's connection says a send that would block
            const size_t take = m_Server.sendLimit ? std::min(size, m_Server.sendLimit) : size;
            m_Record.request.append(data, take);
            sent = take;
            return 0;
        }
        int Receive(char* buffer, size_t size, DWORD ms, size_t& received) override
        {
            Count(ms);
            received = 0;
            if (WouldBlock(m_Server.receivesBlocked))
                return WSAEWOULDBLOCK;
            const DWORD wait = m_Next < m_Server.steps.size() ? std::min(m_Server.steps[m_Next].costMs, ms) : ms;
            if (StopsWithin(wait))
                return WSAEINTR;
            if (m_Next >= m_Server.steps.size())
                return Cost(ms, ms, WSAETIMEDOUT);
            Step& step = m_Server.steps[m_Next];
            if (step.costMs > ms)
                return Cost(ms, ms, WSAETIMEDOUT);  // the step comes too late for this call
            m_Network.m_Now += step.costMs;
            if (step.error != 0) {
                ++m_Next;
                return step.error;
            }
            received = std::min(size, step.bytes.size());
            std::copy(step.bytes.begin(), step.bytes.begin() + static_cast<std::ptrdiff_t>(received), buffer);
            step.bytes.erase(0, received);
            step.costMs = 0;
            if (step.bytes.empty() || received == 0)
                ++m_Next;
            return 0;
        }

    private:
        int Cost(DWORD costMs, DWORD ms, int error)
        {
            m_Network.m_Now += std::min(costMs, ms);
            return costMs >= ms && error == 0 ? WSAETIMEDOUT : error;
        }
        static bool WouldBlock(size_t& left)
        {
            if (left == 0)
                return false;
            --left;
            return true;
        }
        void Count(DWORD ms)
        {
            ++m_Record.calls;
            if (ms == 0 || static_cast<LONG>(m_Network.m_Now - m_Deadline) >= 0)
                ++m_Record.callsAfterDeadline;
        }
        // A wait of `ms` from now that the user's stop cuts short, as a wait on the socket and
        // the stop together does: the clock goes to the stop and the stop is set.
        bool StopsWithin(DWORD ms)
        {
            if (m_Server.stopAtMs == kNever || !m_Stop)
                return false;
            const auto until = static_cast<LONG>(m_ConnectedAt + m_Server.stopAtMs - m_Network.m_Now);
            if (until > static_cast<LONG>(ms))
                return false;
            if (until > 0)
                m_Network.m_Now += static_cast<DWORD>(until);
            ::SetEvent(m_Stop);
            return true;
        }

        CFakeUpnpNetwork& m_Network;
        HANDLE m_Stop;
        DWORD m_ConnectedAt = 0;
        Server m_Server;
        size_t m_Next = 0;
        DWORD m_Deadline = 0;
        Connection m_Record;
    };

    std::atomic<DWORD> m_Now{kStart};
    std::atomic<DWORD> m_OpenedAt{kStart};
    std::atomic<bool> m_Released{false};
    std::atomic<int> m_SocketsOpened{0};
    std::atomic<uint32_t> m_SocketOwnAddress{0};
    std::atomic<uint32_t> m_OwnAskedFor{0};
    CHandle m_Changed{::CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    mutable CCriticalSection m_Lock;
    std::vector<Search> m_Searches;
    std::deque<Datagram> m_Waiting;
    std::vector<Connection> m_Connections;
};

Datagram AnswerFrom(uint32_t from, const std::string& location, DWORD at = 20, uint16_t port = 1900)
{
    const std::string text = SearchAnswer(location);
    return Datagram{at, SsdpDatagram{from, port, std::vector<uint8_t>(text.begin(), text.end())}};
}

// The range .1 to .20 as a run hands it over (network order).
std::vector<IPAddr> Range()
{
    std::vector<IPAddr> dests;
    for (uint32_t host = 1; host <= 20; ++host)
        dests.push_back(::htonl(kNet + host));
    return dests;
}

bool IsGroupSearch(uint32_t to)
{
    return to == 0xEFFFFFFA;
}

// The TV (minidlna) answers the group search `at` ms after it left and serves its description.
void ServeTvAnsweringTheGroupAt(CFakeUpnpNetwork& network, DWORD at)
{
    network.Answers = [at](uint32_t to, const std::string&) {
        return IsGroupSearch(to) ? std::vector<Datagram>{AnswerFrom(kTv, "http://10.1.2.5:8200/d.xml", at)}
                                 : std::vector<Datagram>{};
    };
    network.Servers[{kTv, 8200}] = Serving(Ok(Description("Living Room TV", "Justin Maggard", "MiniDLNA")));
}

// ---------------------------------------------------------------- the searches

TEST(UpnpSearch, OneGroupSearchOutOfTheScannedAdapterAndEachAnswerGoesToItsOwnHost)
{
    CFakeUpnpNetwork network;
    network.Answers = [](uint32_t to, const std::string&) {
        if (!IsGroupSearch(to))
            return std::vector<Datagram>{};
        return std::vector<Datagram>{AnswerFrom(kTv, "http://10.1.2.5:8200/rootDesc.xml", 20),
                                     AnswerFrom(kGateway, "http://10.1.2.7:5000/rootDesc.xml", 50)};
    };
    network.Servers[{kTv, 8200}] = Serving(Ok(Description("Living Room TV", "Justin Maggard", "MiniDLNA")));
    network.Servers[{kGateway, 5000}] = Serving(Ok(Description("Home Gateway", "Example Networks", "HG-200")));
    {
        CUpnpSearch search(network.Platform(), nullptr);
        search.Begin(Range());
        network.Release();
        // The window runs out on the fake clock at once; the fetches come after it, so that
        // their deadline is measured on a clock that only they move.
        ASSERT_TRUE(search.WaitForReaderEnd(kWaitMs));
        UpnpDevice gateway, tv, silent;
        ASSERT_TRUE(AwaitDevice(search, kGateway, gateway));
        ASSERT_TRUE(AwaitDevice(search, kTv, tv));
        ASSERT_TRUE(AwaitDevice(search, kSilent, silent));
        EXPECT_EQ(gateway.FriendlyName, "Home Gateway");
        EXPECT_EQ(gateway.Manufacturer, "Example Networks");
        EXPECT_EQ(gateway.ModelName, "HG-200");
        EXPECT_EQ(tv.FriendlyName, "Living Room TV");
        EXPECT_EQ(silent.FriendlyName, "");
        EXPECT_GE(network.Elapsed(), UpnpTiming::kAnswerWindowMs) << "the silent host waited out the window";
    }
    EXPECT_EQ(network.OwnAskedFor() & 0xFFFFFF00, kNet) << "the adapter is the one of the range";
    EXPECT_EQ(network.SocketOwnAddress(), kOwn);
    const auto searches = network.Searches();
    ASSERT_EQ(searches.size(), 1u) << "one group search, no unicast one asked for";
    EXPECT_TRUE(IsGroupSearch(searches[0].to));
    EXPECT_EQ(searches[0].port, 1900);
    const std::string& packet = searches[0].packet;
    EXPECT_EQ(packet.rfind("M-SEARCH * HTTP/1.1\r\n", 0), 0u) << packet;
    for (const char* line : {"\r\nHOST: 239.255.255.250:1900\r\n", "\r\nMAN: \"ssdp:discover\"\r\n", "\r\nMX: 1\r\n",
                             "\r\nST: upnp:rootdevice\r\n", " UPnP/1.1 Vantrel/8.0\r\n"})
        EXPECT_NE(packet.find(line), std::string::npos) << line << " in\n" << packet;
    EXPECT_EQ(packet.substr(packet.size() - 4), "\r\n\r\n");
    const auto connections = network.Connections();
    ASSERT_EQ(connections.size(), 2u) << "only the two that answered";
    EXPECT_EQ(connections[0].to, kGateway);
    EXPECT_EQ(connections[0].port, 5000);
    EXPECT_EQ(connections[1].to, kTv);
    EXPECT_EQ(connections[1].port, 8200);
}

TEST(UpnpSearch, AnAnswerCountsOnlyFromTheHostItselfWithALocationOnItself)
{
    struct Case {
        const char* what;
        std::vector<Datagram> answers;
        const char* name;  // what the TV at .5 is called
    };
    const Case cases[] = {
        {"the host's own answer", {AnswerFrom(kTv, "http://10.1.2.5:8200/d.xml")}, "Living Room TV"},
        {"from another port of it", {AnswerFrom(kTv, "http://10.1.2.5:8200/d.xml", 20, 40000)}, "Living Room TV"},
        {"a neighbour answering for it", {AnswerFrom(kGateway, "http://10.1.2.5:8200/d.xml")}, ""},
        {"an address outside the range answering for it", {AnswerFrom(kOutside, "http://10.1.2.5:8200/d.xml")}, ""},
        {"its LOCATION on another host", {AnswerFrom(kTv, "http://10.1.2.7:8200/d.xml")}, ""},
        {"its LOCATION a DNS name", {AnswerFrom(kTv, "http://tv.lan:8200/d.xml")}, ""},
        {"its LOCATION https", {AnswerFrom(kTv, "https://10.1.2.5:8200/d.xml")}, ""},
        {"its LOCATION with userinfo", {AnswerFrom(kTv, "http://x@10.1.2.5:8200/d.xml")}, ""},
        {"a LOCATION elsewhere first, then its own",
         {AnswerFrom(kTv, "http://10.1.2.7:8200/d.xml", 10), AnswerFrom(kTv, "http://10.1.2.5:8200/d.xml", 30)},
         "Living Room TV"},
        {"its own answer, then one elsewhere",
         {AnswerFrom(kTv, "http://10.1.2.5:8200/d.xml", 10), AnswerFrom(kTv, "http://10.1.2.7:8200/d.xml", 30)},
         "Living Room TV"},
        {"at the window's last moment", {AnswerFrom(kTv, "http://10.1.2.5:8200/d.xml", 1099)}, "Living Room TV"},
        {"after the window", {AnswerFrom(kTv, "http://10.1.2.5:8200/d.xml", 1101)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeUpnpNetwork network;
        network.Answers = [&c](uint32_t to, const std::string&) {
            return IsGroupSearch(to) ? c.answers : std::vector<Datagram>{};
        };
        // Bait wherever a wrong answer might lead.
        network.Servers[{kTv, 8200}] = Serving(Ok(Description("Living Room TV", "Justin Maggard", "MiniDLNA")));
        network.Servers[{kGateway, 8200}] = Serving(Ok(Description("Bait", "Bait Maker", "Bait-1")));
        UpnpDevice tv;
        {
            CUpnpSearch search(network.Platform(), nullptr);
            search.Begin(Range());
            network.Release();
            EXPECT_TRUE(search.WaitForReaderEnd(kWaitMs));
            EXPECT_TRUE(AwaitDevice(search, kTv, tv));
        }
        EXPECT_EQ(tv.FriendlyName, c.name);
        for (const auto& connection : network.Connections())
            EXPECT_EQ(connection.to, kTv) << "connected elsewhere";
        EXPECT_EQ(network.Connections().size(), c.name[0] ? 1u : 0u);
    }
}

// A /24's probe threads, all starting at once, hold the reader's start up: the window still
// ends when the run's silent addresses get their last look, kAnswerWindowMs after Begin.
// The answers are taken until 1100 ms after Begin, with the run's silent addresses; a group
// search that left late (its socket slow to open, under load) is waited for MX and 50 ms
// from its leaving, so a device that waits its whole second is still read.
TEST(UpnpSearch, TheWindowEndsWithTheSilentAddressesUnlessTheGroupSearchLeftLate)
{
    struct Case {
        DWORD openMs;  // the socket opens, and the group search leaves, this long after Begin
        DWORD at;      // the answer comes this long after the search left
        const char* name;
    };
    const Case cases[] = {
        {40, 1059, "Living Room TV"},  // 1099 ms after Begin
        {40, 1061, ""},                // 1101
        {300, 1049, "Living Room TV"},
        {300, 1051, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.openMs << " + " << c.at);
        CFakeUpnpNetwork network;
        network.OpenDelayMs = c.openMs;
        ServeTvAnsweringTheGroupAt(network, c.at);
        CUpnpSearch search(network.Platform(), nullptr);
        search.Begin(Range());
        network.Release();
        ASSERT_TRUE(search.WaitForReaderEnd(kWaitMs));
        UpnpDevice tv;
        ASSERT_TRUE(AwaitDevice(search, kTv, tv));
        EXPECT_EQ(tv.FriendlyName, c.name);
    }
}

// An answer that came before the window's end is read even when the reader itself was held
// up past it.
TEST(UpnpSearch, AnAnswerInTimeCountsThoughTheReaderWasHeldUpPastTheWindow)
{
    CFakeUpnpNetwork network;
    network.StallAtMs = 1080;
    network.StallMs = 200;
    ServeTvAnsweringTheGroupAt(network, 1090);
    CUpnpSearch search(network.Platform(), nullptr);
    search.Begin(Range());
    network.Release();
    ASSERT_TRUE(search.WaitForReaderEnd(kWaitMs));
    EXPECT_GE(network.Elapsed(), 1280u) << "the reader was not held up";
    UpnpDevice tv;
    ASSERT_TRUE(AwaitDevice(search, kTv, tv));
    EXPECT_EQ(tv.FriendlyName, "Living Room TV");
}

TEST(UpnpSearch, AHostThatAnswersOnlyItsOwnSearchIsAskedAtItsAddress)
{
    constexpr uint32_t kPlayer = kNet + 12;
    CFakeUpnpNetwork network;
    network.Answers = [](uint32_t to, const std::string&) {
        return to == kPlayer ? std::vector<Datagram>{AnswerFrom(kPlayer, "http://10.1.2.12:49152/desc.xml", 300)}
                             : std::vector<Datagram>{};
    };
    network.Servers[{kPlayer, 49152}] = Serving(Ok(Description("Den Player", "Example Media", "EM-4")));
    UpnpDevice player;
    {
        CUpnpSearch search(network.Platform(), nullptr);
        search.Begin(Range());
        search.SearchHost(kPlayer);
        search.SearchHost(kOutside);  // never a search outside the range
        ASSERT_TRUE(PumpUntil([&] { return network.Searches().size() >= 2; })) << "the group and the host's search";
        network.Release();
        EXPECT_TRUE(search.WaitForReaderEnd(kWaitMs));
        EXPECT_TRUE(AwaitDevice(search, kPlayer, player));
        search.SearchHost(kPlayer);  // the reader has ended: nothing more goes out
    }
    EXPECT_EQ(player.FriendlyName, "Den Player");
    const auto searches = network.Searches();
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_TRUE(IsGroupSearch(searches[0].to));
    EXPECT_EQ(searches[1].to, kPlayer);
    EXPECT_EQ(searches[1].port, 1900);
    EXPECT_NE(searches[1].packet.find("\r\nHOST: 10.1.2.12:1900\r\n"), std::string::npos) << searches[1].packet;
    EXPECT_NE(searches[1].packet.find("\r\nMX: 1\r\n"), std::string::npos) << searches[1].packet;
}

TEST(UpnpSearch, ADeviceAskedForBeforeItsAnswerIsReadWhenTheAnswerComesNotAtTheWindowsEnd)
{
    // Held: the window never runs out, so only the host's answer can bring its device.
    CFakeUpnpNetwork network;
    network.Answers = [](uint32_t to, const std::string&) {
        return to == kTv ? std::vector<Datagram>{AnswerFrom(kGateway, "http://10.1.2.7:5000/d.xml", 0),
                                                 AnswerFrom(kTv, "http://10.1.2.5:8200/d.xml", 0)}
                         : std::vector<Datagram>{};
    };
    network.Servers[{kTv, 8200}] = Serving(Ok(Description("Living Room TV", "Justin Maggard", "MiniDLNA")));
    CDescribedDevices devices;
    CUpnpSearch search(network.Platform(), nullptr);
    search.Begin(Range());
    devices.Ask(search, kTv);  // before its search went out: nothing to read yet
    EXPECT_EQ(devices.TimesTold(kTv), 0);
    search.SearchHost(kTv);
    ASSERT_TRUE(devices.WaitUntilTold(kTv, kWaitMs));
    EXPECT_EQ(devices.Of(kTv).FriendlyName, "Living Room TV");
    EXPECT_FALSE(search.WaitForReaderEnd(0)) << "the window is still open";
    EXPECT_FALSE(search.WaitForDescriptions(0)) << "more may come while the window is open";
    EXPECT_EQ(network.Elapsed(), 6u) << "no time but the fetch's own";
    network.Release();
    EXPECT_TRUE(search.WaitForDescriptions(kWaitMs));
    EXPECT_EQ(devices.TimesTold(kTv), 1);
}

// A handler the search keeps for a host that never answers may hold the run that owns the
// search: it must be let go by the search's end, or neither would ever go.
TEST(UpnpSearch, TheHandlersOfHostsThatNeverAnsweredAreLetGoWhenTheWindowEnds)
{
    CFakeUpnpNetwork network;
    ServeTvAnsweringTheGroupAt(network, 40);
    const auto held = std::make_shared<int>(0);
    std::atomic<int> told{0};
    CUpnpSearch search(network.Platform(), nullptr);
    search.Begin(Range());
    for (uint32_t host : {kTv, kSilent})
        search.DescribeDevice(host, [held, &told](const UpnpDevice&) { ++told; });
    EXPECT_EQ(held.use_count(), 3);
    network.Release();
    ASSERT_TRUE(search.WaitForDescriptions(kWaitMs));
    EXPECT_EQ(told, 1) << "the TV alone";
    EXPECT_EQ(held.use_count(), 1) << "both handlers let go while the search lives on";
}

// Sees whether the search's lock is held where a handler goes: another thread calls the
// search from the handler's destructor, which waits a second for it to get through.
class CLockWitness {
public:
    explicit CLockWitness(CUpnpSearch& search) : m_Search(search) {}

    // A handler whose last copy calls Check as it goes.
    CUpnpSearch::DeviceHandler Handler()
    {
        struct Token {
            explicit Token(CLockWitness* owner) : witness(owner) {}
            Token(const Token&) = delete;
            Token& operator=(const Token&) = delete;
            ~Token() { witness->Check(); }
            CLockWitness* witness;
        };
        return [token = std::make_shared<Token>(this)](const UpnpDevice&) {};
    }
    bool Checked() const { return m_Checked; }
    bool GotThrough() const { return m_GotThrough; }
    // Before the search goes: a caller held up by its lock gets through once it is free.
    void Join()
    {
        if (m_Caller)
            m_Caller->Join();
    }

private:
    void Check()
    {
        m_Caller = std::make_unique<CJoinedThread>([this] {
            m_Search.SearchHost(kSilent);
            ::SetEvent(m_Through.Get());
        });
        m_GotThrough = ::WaitForSingleObject(m_Through.Get(), 1000) == WAIT_OBJECT_0;
        m_Checked = true;
    }

    CUpnpSearch& m_Search;
    CHandle m_Through{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::unique_ptr<CJoinedThread> m_Caller;
    std::atomic<bool> m_Checked{false};
    std::atomic<bool> m_GotThrough{false};
};

// What a handler holds may wait for a thread that calls the search (a run's state going
// waits for its threads): a handler replaced by a second one for its host, or let go at the
// window's end for a host that never answered, goes outside the search's lock.
TEST(UpnpSearch, HandlersAreLetGoOutsideTheSearchsLock)
{
    CFakeUpnpNetwork network;
    CUpnpSearch search(network.Platform(), nullptr);
    CLockWitness replaced(search), unanswered(search);
    search.Begin(Range());
    search.DescribeDevice(kTv, replaced.Handler());
    search.DescribeDevice(kTv, unanswered.Handler());  // the first goes here, on this thread
    EXPECT_TRUE(replaced.Checked());
    network.Release();
    ASSERT_TRUE(search.WaitForReaderEnd(kWaitMs));
    EXPECT_TRUE(unanswered.Checked());
    replaced.Join();
    unanswered.Join();
    EXPECT_TRUE(replaced.GotThrough()) << "a replaced handler went inside the lock";
    EXPECT_TRUE(unanswered.GotThrough()) << "an unanswered host's handler went inside the lock";
}

TEST(UpnpSearch, ARangeOnNoAdapterGetsNoGroupSearchButItsHostsTheirOwn)
{
    CFakeUpnpNetwork network;
    network.Answers = [](uint32_t to, const std::string&) {
        return to == kOutside ? std::vector<Datagram>{AnswerFrom(kOutside, "http://10.9.9.9/d.xml")}
                              : std::vector<Datagram>{};
    };
    network.Servers[{kOutside, 80}] = Serving(Ok(Description("Far Away", "Example", "X")));
    UpnpDevice distant;
    {
        CUpnpSearch search(network.Platform(), nullptr);
        search.Begin({::htonl(kOutside)});
        search.SearchHost(kOutside);
        ASSERT_TRUE(PumpUntil([&] { return !network.Searches().empty(); }));
        network.Release();
        EXPECT_TRUE(search.WaitForReaderEnd(kWaitMs));
        EXPECT_TRUE(AwaitDevice(search, kOutside, distant));
    }
    EXPECT_EQ(network.SocketOwnAddress(), 0u);
    const auto searches = network.Searches();
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].to, kOutside);
    EXPECT_EQ(distant.FriendlyName, "Far Away");
}

TEST(UpnpSearch, AStopEndsTheWaitsAndNothingIsSentOrFetchedAfterIt)
{
    // Each moment brings the run to its stop and sets it; a host is then searched and both
    // hosts asked for, as a probe still running would.
    using Moment = std::function<void(CUpnpSearch&, CFakeUpnpNetwork&, HANDLE stop)>;
    struct Case {
        const char* what;
        Moment stopAt;
        int socketsOpened;  // -1: either
        int searches;       // -1: either
        bool windowRanOut;
    };
    const Case cases[] = {
        {"before the run began",
         [](CUpnpSearch& search, CFakeUpnpNetwork&, HANDLE stop) {
             ::SetEvent(stop);
             search.Begin(Range());
             EXPECT_TRUE(search.WaitForReaderEnd(0)) << "no reader started";
         },
         0, 0, false},
        {"after the answer came, before the fetch",
         [](CUpnpSearch& search, CFakeUpnpNetwork& network, HANDLE stop) {
             search.Begin(Range());
             network.Release();
             ASSERT_TRUE(search.WaitForReaderEnd(kWaitMs));
             ::SetEvent(stop);
         },
         1, 1, true},
        {"with the window open and a device asked for before its answer",
         [](CUpnpSearch& search, CFakeUpnpNetwork&, HANDLE stop) {
             search.Begin(Range());  // held: the window never runs out by itself
             search.DescribeDevice(kTv, [](const UpnpDevice&) { ADD_FAILURE() << "told after the stop"; });
             ::SetEvent(stop);
         },
         -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeUpnpNetwork network;
        network.Answers = [](uint32_t to, const std::string&) {
            return IsGroupSearch(to) || to == kTv ? std::vector<Datagram>{AnswerFrom(kTv, "http://10.1.2.5:8200/d.xml")}
                                                  : std::vector<Datagram>{};
        };
        network.Servers[{kTv, 8200}] = Serving(Ok(Description("Living Room TV", "Justin Maggard", "MiniDLNA")));
        CHandle stop(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
        CDescribedDevices devices;
        {
            CUpnpSearch search(network.Platform(), stop.Get());
            c.stopAt(search, network, stop.Get());
            search.SearchHost(kTv);
            devices.Ask(search, kTv);
            devices.Ask(search, kSilent);
            EXPECT_TRUE(search.WaitForDescriptions(kWaitMs));
        }
        EXPECT_EQ(devices.TimesTold(kTv) + devices.TimesTold(kSilent), 0);
        EXPECT_TRUE(network.Connections().empty()) << "fetched after the stop";
        if (c.socketsOpened >= 0) {
            EXPECT_EQ(network.SocketsOpened(), c.socketsOpened);
        }
        if (c.searches >= 0) {
            EXPECT_EQ(network.Searches().size(), static_cast<size_t>(c.searches)) << "a search after the stop";
        }
        EXPECT_EQ(network.Elapsed() >= UpnpTiming::kAnswerWindowMs, c.windowRanOut);
    }
}

// What the reader makes of its socket: a reset (an ICMP port unreachable of an earlier send)
// and a datagram too long for its buffer cost one datagram; any other error ends the answers,
// and with them every wait, and so does a socket that cannot be had. Handlers are let go when
// the reader ends.
TEST(UpnpSearch, TheReaderGoesOnPastAResetOrALongDatagramAndEndsOnAnyOtherFault)
{
    struct Case {
        const char* what;
        int error;  // the receive's answer at 10 ms
        bool noSocket;
        bool goesOn;
    };
    const Case cases[] = {
        {"a reset", WSAECONNRESET, false, true},
        {"a datagram too long", WSAEMSGSIZE, false, true},
        {"the network gone", WSAENETDOWN, false, false},
        {"the socket closed under it", WSAENOTSOCK, false, false},
        {"no search socket", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeUpnpNetwork network;
        network.NoSearchSocket = c.noSocket;
        network.Answers = [&c](uint32_t to, const std::string&) {
            if (!IsGroupSearch(to))
                return std::vector<Datagram>{};
            Datagram fault{10, {}, c.error};
            return std::vector<Datagram>{fault, AnswerFrom(kTv, "http://10.1.2.5:8200/d.xml", 30)};
        };
        network.Servers[{kTv, 8200}] = Serving(Ok(Description("Living Room TV", "Justin Maggard", "MiniDLNA")));
        const auto held = std::make_shared<int>(0);
        CDescribedDevices devices;
        CUpnpSearch search(network.Platform(), nullptr);
        search.Begin(Range());
        devices.Ask(search, kTv);
        search.DescribeDevice(kSilent, [held](const UpnpDevice&) {});
        network.Release();
        ASSERT_TRUE(search.WaitForDescriptions(kWaitMs));
        EXPECT_EQ(devices.Of(kTv).FriendlyName, c.goesOn ? "Living Room TV" : "");
        EXPECT_EQ(network.Elapsed() >= UpnpTiming::kAnswerWindowMs, c.goesOn) << "the window ran out";
        EXPECT_EQ(held.use_count(), 1) << "a handler kept past the reader's end";
    }
}

// Without a group search (its send failed) a host's own search still finds its device.
TEST(UpnpSearch, AFailedGroupSendLeavesTheHostsOwnSearches)
{
    CFakeUpnpNetwork network;
    network.GroupSendFails = true;
    network.Answers = [](uint32_t to, const std::string&) {
        return to == kTv ? std::vector<Datagram>{AnswerFrom(kTv, "http://10.1.2.5:8200/d.xml", 30)}
                         : std::vector<Datagram>{};
    };
    network.Servers[{kTv, 8200}] = Serving(Ok(Description("Living Room TV", "Justin Maggard", "MiniDLNA")));
    CDescribedDevices devices;
    CUpnpSearch search(network.Platform(), nullptr);
    search.Begin(Range());
    devices.Ask(search, kTv);
    search.SearchHost(kTv);
    ASSERT_TRUE(PumpUntil([&] { return !network.Searches().empty(); }));
    network.Release();
    ASSERT_TRUE(search.WaitForDescriptions(kWaitMs));
    EXPECT_EQ(devices.Of(kTv).FriendlyName, "Living Room TV");
    const auto searches = network.Searches();
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].to, kTv);
}

// A probe asks once for its host; should a second handler come for the same host, the device
// is told once, and neither handler outlives the search's reads.
TEST(UpnpSearch, ASecondHandlerForTheSameHostIsToldAtMostOnceBetweenThem)
{
    CFakeUpnpNetwork network;
    ServeTvAnsweringTheGroupAt(network, 40);
    const auto held = std::make_shared<int>(0);
    std::atomic<int> told{0};
    CUpnpSearch search(network.Platform(), nullptr);
    search.Begin(Range());
    for (int handler = 0; handler < 2; ++handler)
        search.DescribeDevice(kTv, [held, &told](const UpnpDevice&) { ++told; });
    network.Release();
    ASSERT_TRUE(search.WaitForDescriptions(kWaitMs));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(held.use_count(), 1) << "a handler kept past the search's reads";
    EXPECT_EQ(network.Connections().size(), 1u) << "one fetch for the host";
}

// A connection that says "would block" at every call, taking no time (a select that woke for
// nothing): the read gives up after a bounded number of calls instead of spinning.
TEST(UpnpSearch, AConnectionThatWouldBlockForeverCostsABoundedNumberOfCalls)
{
    struct Case {
        const char* what;
        bool sends;
    };
    for (const Case& c : {Case{"on its sends", true}, Case{"on its receives", false}}) {
        SCOPED_TRACE(c.what);
        CFakeUpnpNetwork network;
        network.Answers = [](uint32_t to, const std::string&) {
            return IsGroupSearch(to) ? std::vector<Datagram>{AnswerFrom(kTv, "http://10.1.2.5:8200/d.xml")}
                                     : std::vector<Datagram>{};
        };
        Server server = Serving(Ok(Description("Living Room TV", "Justin Maggard", "MiniDLNA")));
        // More than any read may make: the fake's guard, so that a spinning read still ends.
        (c.sends ? server.sendsBlocked : server.receivesBlocked) = 1000000;
        network.Servers[{kTv, 8200}] = server;
        CUpnpSearch search(network.Platform(), nullptr);
        search.Begin(Range());
        network.Release();
        ASSERT_TRUE(search.WaitForReaderEnd(kWaitMs));
        UpnpDevice tv;
        ASSERT_TRUE(AwaitDevice(search, kTv, tv));
        const auto connections = network.Connections();
        ASSERT_EQ(connections.size(), 1u);
        EXPECT_LE(connections[0].calls, 1000u);
    }
}

// ---------------------------------------------------------------- the fetch

struct FetchCase {
    const char* what;
    Server server;
    FetchOutcome outcome;
    std::string body;
    DWORD elapsed;  // ms the fetch took on the fake clock
};

std::string Bytes(size_t count, char c = 'x')
{
    return std::string(count, c);
}

TEST(UpnpFetch, WhatAFetchAcceptsWithinItsOneDeadline)
{
    const std::string doc = Description("Family NAS", "Justin Maggard", "MiniDLNA");
    const DWORD kDeadline = UpnpTiming::kFetchDeadlineMs;
    static_assert(UpnpTiming::kFetchDeadlineMs == 500, "the times below are worked out for 500 ms");
    std::vector<Step> trickle;
    for (char c : Ok(doc))
        trickle.push_back({10, 0, std::string(1, c)});  // a byte every 10 ms: 4 s for the answer
    std::vector<Step> slowHead{{200, 0, "HTTP/1.1 200 OK\r\n"}, {200, 0, "Content-Type: text/xml\r\n"},
                               {200, 0, "\r\n" + doc}, {0, 0, ""}};
    const FetchCase cases[] = {
        {"a whole answer, then the close", Serving(Ok(doc)), FetchOutcome::Fetched, doc, 2 + 3 + 1},
        {"the answer in pieces of any size",
         Server{0, 2, {{1, 0, "HTTP/1.0 2"}, {1, 0, "00 OK\r\n\r"}, {1, 0, "\n<ro"}, {1, 0, "ot/>"}, {1, 0, ""}}, 3},
         FetchOutcome::Fetched, "<root/>", 2 + 5},
        {"an empty body", Serving(Ok("")), FetchOutcome::Fetched, "", 6},
        {"a refused connection", Server{WSAECONNREFUSED, 1, {}, 0}, FetchOutcome::Failed, "", 1},
        {"a host that never accepts", Server{0, 100000, {}, 0}, FetchOutcome::TimedOut, "", kDeadline},
        {"a redirect, not followed",
         Serving("HTTP/1.1 302 Found\r\nLocation: http://10.1.2.7:8200/d.xml\r\n\r\n" +
                 Description("Bait", "Bait Maker", "Bait-1")),
         FetchOutcome::Refused, "", 2 + 3},
        {"a 301", Serving("HTTP/1.0 301 Moved\r\nLocation: /other.xml\r\n\r\n"), FetchOutcome::Refused, "", 5},
        {"a 404", Serving("HTTP/1.0 404 Not Found\r\n\r\n"), FetchOutcome::Refused, "", 5},
        {"a chunked body", Serving("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7\r\n<root/>\r\n0\r\n\r\n"),
         FetchOutcome::Refused, "", 5},
        {"no status line", Serving(doc), FetchOutcome::Refused, "", 5},
        {"closed within the head", Server{0, 2, {{3, 0, "HTTP/1.1 200 OK\r\nServer: x"}, {1, 0, ""}}, 0},
         FetchOutcome::Refused, "", 6},
        {"a body of exactly 64 KiB", Serving(Ok(Bytes(65536))), FetchOutcome::Fetched, Bytes(65536), 6},
        {"a body one byte over 64 KiB", Serving(Ok(Bytes(65537))), FetchOutcome::TooLarge, "", 5},
        {"a body of 1 MiB that never ends", Serving(Ok(Bytes(1 << 20))), FetchOutcome::TooLarge, "", 5},
        {"a body that trickles past the deadline", Server{0, 2, trickle, 0}, FetchOutcome::TimedOut, "", kDeadline},
        {"a head that comes slowly, the last part too late", Server{0, 2, slowHead, 0}, FetchOutcome::TimedOut, "",
         kDeadline},
        {"a reset in the middle of the body",
         Server{0, 2, {{3, 0, Ok(doc.substr(0, 60))}, {5, WSAECONNRESET, ""}}, 0}, FetchOutcome::Failed, "", 10},
        {"a peer that sends its answer and stays open", Server{0, 2, {{3, 0, Ok(doc)}}, 0}, FetchOutcome::TimedOut, "",
         kDeadline},
        {"the request taken 7 bytes at a time", Server{0, 2, {{3, 0, Ok(doc)}, {1, 0, ""}}, 7}, FetchOutcome::Fetched,
         doc, 6},
        // Embedded servers that keep the connection open after the body, or reset it.
        {"a sized body and the connection left open", Server{0, 2, {{3, 0, OkSized(doc)}}, 0}, FetchOutcome::Fetched,
         doc, 5},
        {"a sized body in pieces, left open",
         Server{0, 2, {{3, 0, OkSized(doc).substr(0, 70)}, {4, 0, OkSized(doc).substr(70)}}, 0},
         FetchOutcome::Fetched, doc, 9},
        {"more bytes after the Content-Length", Server{0, 2, {{3, 0, OkSized(doc) + "<junk/>"}, {1, 0, ""}}, 0},
         FetchOutcome::Fetched, doc, 5},
        {"more bytes after it in a later packet, never read",
         Server{0, 2, {{3, 0, OkSized(doc)}, {1, 0, Bytes(1 << 20)}}, 0}, FetchOutcome::Fetched, doc, 5},
        {"a reset after the sized body", Server{0, 2, {{3, 0, OkSized(doc)}, {1, WSAECONNRESET, ""}}, 0},
         FetchOutcome::Fetched, doc, 5},
        {"a reset one byte short of the Content-Length",
         Server{0, 2, {{3, 0, OkSized(doc).substr(0, OkSized(doc).size() - 1)}, {1, WSAECONNRESET, ""}}, 0},
         FetchOutcome::Failed, "", 6},
        {"a reset after a body of no stated length", Server{0, 2, {{3, 0, Ok(doc)}, {1, WSAECONNRESET, ""}}, 0},
         FetchOutcome::Failed, "", 6},
        {"a close short of the Content-Length", Server{0, 2, {{3, 0, OkSized(doc, "900")}, {1, 0, ""}}, 0},
         FetchOutcome::Failed, "", 6},
        {"a Content-Length of 0", Server{0, 2, {{3, 0, OkSized("")}}, 0}, FetchOutcome::Fetched, "", 5},
        {"a Content-Length of exactly 64 KiB", Server{0, 2, {{3, 0, OkSized(Bytes(65536))}}, 0},
         FetchOutcome::Fetched, Bytes(65536), 5},
        {"a Content-Length one over 64 KiB, refused at its head",
         Server{0, 2, {{3, 0, OkSized("<root>", "65537")}}, 0}, FetchOutcome::TooLarge, "", 5},
        {"a Content-Length of 30 digits", Server{0, 2, {{3, 0, OkSized("<root>", std::string(30, '9'))}}, 0},
         FetchOutcome::TooLarge, "", 5},
        {"a Content-Length that is no number", Serving(OkSized(doc, "12abc")), FetchOutcome::Refused, "", 5},
        {"a negative Content-Length", Serving(OkSized(doc, "-1")), FetchOutcome::Refused, "", 5},
        {"two Content-Lengths that differ",
         Serving("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: " + std::to_string(doc.size()) +
                 "\r\n\r\n" + doc),
         FetchOutcome::Refused, "", 5},
        {"the same Content-Length twice",
         Server{0, 2, {{3, 0, "HTTP/1.1 200 OK\r\nContent-Length: 7\r\ncontent-length: 7\r\n\r\n<root/>"}}, 0},
         FetchOutcome::Fetched, "<root/>", 5},
        // The user's stop ends every wait at once, not at the deadline.
        {"stopped while the connection is made", Server{0, 100000, {}, 0, 40}, FetchOutcome::Stopped, "", 40},
        {"stopped while the answer is awaited", Server{0, 2, {{300, 0, Ok(doc)}}, 0, 60}, FetchOutcome::Stopped, "",
         60},
        {"stopped while the body trickles", Server{0, 2, trickle, 0, 100}, FetchOutcome::Stopped, "", 100},
    };
    DescriptionUrl url;
    url.Port = 8200;
    url.Path = "/rootDesc.xml";
    for (const FetchCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeUpnpNetwork network;
        network.Servers[{kTv, 8200}] = c.server;
        const CHandle stop(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
        std::string body = "left over";
        EXPECT_EQ(FetchDescription(network.Platform(), kTv, url, stop.Get(), body), c.outcome);
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(network.Elapsed(), c.elapsed);
        const auto connections = network.Connections();
        ASSERT_EQ(connections.size(), 1u) << "one connection, never a second one";
        EXPECT_EQ(connections[0].to, kTv);
        EXPECT_EQ(connections[0].port, 8200);
        EXPECT_EQ(connections[0].callsAfterDeadline, 0u) << "no call waits past the deadline";
        if (c.server.connectError == 0 && c.server.connectMs < kDeadline) {
            const std::string& request = connections[0].request;
            EXPECT_EQ(request.rfind("GET /rootDesc.xml HTTP/1.0\r\n", 0), 0u) << request;
            EXPECT_NE(request.find("\r\nHost: 10.1.2.5:8200\r\n"), std::string::npos) << request;
            EXPECT_NE(request.find("\r\nConnection: close\r\n"), std::string::npos) << request;
            EXPECT_EQ(request.substr(request.size() - 4), "\r\n\r\n");
        }
    }
}

TEST(UpnpFetch, NoConnectionOnceTheRunIsStopped)
{
    CFakeUpnpNetwork network;
    network.Servers[{kTv, 80}] = Serving(Ok("<root/>"));
    CHandle stop(::CreateEventA(nullptr, TRUE, TRUE, nullptr));
    DescriptionUrl url;
    url.Path = "/";
    std::string body;
    EXPECT_EQ(FetchDescription(network.Platform(), kTv, url, stop.Get(), body), FetchOutcome::Stopped);
    EXPECT_TRUE(network.Connections().empty());
}

TEST(UpnpUserAgent, CanStillBeReadAsTheProgramEnds)
{
    EXPECT_TRUE(IsUserAgent(UpnpUserAgent())) << UpnpUserAgent();
    char path[MAX_PATH] = "";
    ASSERT_GT(::GetModuleFileNameA(nullptr, path, sizeof(path)), 0u);
    std::string commandLine = "\"" + std::string(path) + "\" " + kUserAgentAtExitFlag;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &started));
    const CHandle process(started.hProcess);
    const CHandle thread(started.hThread);
    ASSERT_EQ(::WaitForSingleObject(process.Get(), kWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 1;
    ASSERT_TRUE(::GetExitCodeProcess(process.Get(), &code));
    EXPECT_EQ(code, 0u) << "3: not the user agent once the program's statics were destroyed; 4: not even before";
}

// ---------------------------------------------------------------- a probe's texts

// A sink that keeps the named reports: the last one's texts, and what each one showed.
class CNamedSink : public CScanResultsSink {
public:
    void OnHostFound(const char*, const BYTE*, ULONG) override {}
    void OnHostNamed(const char*, const char* name, HostRole role, const BYTE* mac, ULONG macLength,
                     const char* device) override
    {
        Name = name;
        Role = role;
        Device = device;
        Description = HostDescription(role, mac, macLength, device);
        Shown.push_back({Name, Description});
        ++Named;
    }
    std::string Name, Device, Description;
    HostRole Role = HostRole::Other;
    int Named = 0;
    std::vector<std::pair<std::string, std::string>> Shown;  // name and description, a report each
};

const BYTE kSynologyMac[6] = {0x00, 0x11, 0x32, 0xAA, 0xBB, 0xCC};  // oui.csv: 001132 Synology Incorporated
const char kSynologyMaker[] = "Synology Incorporated";

struct ProbeCase {
    const char* what;
    const char* address;
    const char* dnsName;  // null: no DNS name
    std::string ownName;  // what multicast DNS or NetBIOS gave
    UpnpDevice device;
    std::string name;
    std::string description;
    // Shown first, as soon as the names are known; the device's texts may follow in a report
    // of their own.
    std::string firstName = {};
    int reports = 2;
};

struct ProbeCalls {
    std::vector<std::string> order;
    uint32_t searchedFor = 0;
    uint32_t askedFor = 0;
    std::function<void(const UpnpDevice&)> onDevice;  // kept, as the search keeps it
};

HostProbePlatform MadeUpPlatform(const ProbeCase& c, ProbeCalls& calls)
{
    HostProbePlatform platform;
    platform.SendARP = [&calls](IPAddr, IPAddr, void* mac, ULONG* length) -> DWORD {
        calls.order.push_back("arp");
        std::memcpy(mac, kSynologyMac, sizeof(kSynologyMac));
        *length = sizeof(kSynologyMac);
        return NO_ERROR;
    };
    platform.LookUpName = [&c, &calls](const sockaddr*, int, char* host, DWORD size, int) {
        calls.order.push_back("dns");
        if (!c.dnsName)
            return EAI_NONAME;
        ::lstrcpynA(host, c.dnsName, static_cast<int>(size));
        return 0;
    };
    platform.AskHostName = [&c, &calls](uint32_t) {
        calls.order.push_back("own");
        return c.ownName;
    };
    platform.SearchUpnpDevice = [&calls](uint32_t address) {
        calls.order.push_back("search");
        calls.searchedFor = address;
    };
    platform.DescribeUpnpDevice = [&calls](uint32_t address, std::function<void(const UpnpDevice&)> onDevice) {
        calls.order.push_back("device");
        calls.askedFor = address;
        calls.onDevice = std::move(onDevice);
    };
    return platform;
}

LocalHostFacts Local()
{
    LocalHostFacts local{};
    ::lstrcpynA(local.HostName, "Desk-pc", sizeof(local.HostName));
    ::lstrcpynA(local.LocalAddress, "10.1.2.40", sizeof(local.LocalAddress));
    ::lstrcpynA(local.GatewayAddress, "10.1.2.7", sizeof(local.GatewayAddress));
    return local;
}

// Probes the case's host as a run does, on `platform`, with this computer as Local() says.
std::shared_ptr<CNamedSink> Probe(const ProbeCase& c, const HostProbePlatform& platform,
                                  std::shared_ptr<const CHandle> stop = nullptr)
{
    const auto results = std::make_shared<CNamedSink>();
    HostProbeTask task{};
    ::lstrcpynA(task.Address, c.address, sizeof(task.Address));
    task.Results = results;
    task.Local = std::make_shared<const LocalHostFacts>(Local());
    task.Stop = std::move(stop);
    ProbeHost(task, platform);
    return results;
}

TEST(UpnpProbe, TheDeviceNamesAHostOnlyWhereNoOtherNameCameAndDescribesWhatItIs)
{
    const UpnpDevice nas{"Family NAS", "Synology Inc.", "DS920+"};
    const UpnpDevice prefixed{"Family NAS", "Synology", "Synology DS920+"};
    const UpnpDevice none{};
    const ProbeCase cases[] = {
        {"DNS wins over everything", "10.1.2.5", "nas.lan", "KITCHEN", nas, "Nas.lan", "Synology DS920+",
         "Nas.lan"},
        {"multicast DNS or NetBIOS before UPnP", "10.1.2.5", nullptr, "kitchen-pi.local", nas, "Kitchen-pi.local",
         "Synology DS920+", "Kitchen-pi.local"},
        {"UPnP where nothing else named it", "10.1.2.5", nullptr, "", nas, "Family NAS", "Synology DS920+"},
        {"the friendlyName capitalised as any name", "10.1.2.5", nullptr, "", {"living room tv", "", ""},
         "Living room tv", kSynologyMaker},
        {"a friendlyName alone where DNS named it tells nothing more", "10.1.2.5", "nas.lan", "",
         {"Family NAS", "", ""}, "Nas.lan", kSynologyMaker, "Nas.lan", 1},
        {"a model that starts with the maker", "10.1.2.5", "nas.lan", "", prefixed, "Nas.lan", "Synology DS920+",
         "Nas.lan"},
        {"a maker alone", "10.1.2.5", "nas.lan", "", {"", "Example Networks", ""}, "Nas.lan", "Example Networks",
         "Nas.lan"},
        {"a model alone", "10.1.2.5", "nas.lan", "", {"", "", "HG-200"}, "Nas.lan", "HG-200", "Nas.lan"},
        {"no device: the adapter's maker", "10.1.2.5", nullptr, "", none, "", kSynologyMaker, "", 1},
        {"the router keeps its text, takes a name", "10.1.2.7", nullptr, "", {"Home Gateway", "Example Networks", "HG-200"},
         "Home Gateway", "This is your Router"},
        {"the router's DNS name stays", "10.1.2.7", "gw.lan", "", {"Home Gateway", "Example Networks", "HG-200"},
         "Gw.lan", "This is your Router", "Gw.lan"},
    };
    const LocalHostFacts local = Local();
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeCalls calls;
        const auto results = Probe(c, MadeUpPlatform(c, calls));
        const CNamedSink& sink = *results;
        // Before the device's answer: the names found and what the host's role or adapter says.
        const bool router = std::strcmp(c.address, local.GatewayAddress) == 0;
        ASSERT_EQ(sink.Shown.size(), 1u) << "named without waiting for the device";
        EXPECT_EQ(sink.Shown.front().first, c.firstName);
        EXPECT_EQ(sink.Shown.front().second, router ? "This is your Router" : kSynologyMaker);
        // The device, told after the probe has ended, as a late answer is.
        ASSERT_TRUE(calls.onDevice);
        calls.onDevice(c.device);
        EXPECT_EQ(sink.Named, c.reports);
        EXPECT_EQ(sink.Name, c.name);
        EXPECT_EQ(sink.Description, c.description);
        uint32_t host = 0;
        ASSERT_TRUE(ParseAddress(c.address, host));
        EXPECT_EQ(calls.searchedFor, host);
        EXPECT_EQ(calls.askedFor, host);
        ASSERT_GE(calls.order.size(), 4u);
        EXPECT_EQ(calls.order[0], "arp");
        EXPECT_EQ(calls.order[1], "search") << "searched before the names, so the answer comes meanwhile";
        EXPECT_EQ(calls.order.back(), "device") << "asked for after the names";
    }
}

TEST(UpnpProbe, ThisComputerKeepsItsNameAndTextAndAStoppedRunAsksNoDevice)
{
    {
        SCOPED_TRACE("this computer");
        const ProbeCase c{"", "10.1.2.40", nullptr, "", {"Media Share", "Example", "MS-1"}, "", ""};
        ProbeCalls calls;
        const auto results = Probe(c, MadeUpPlatform(c, calls));
        const CNamedSink& sink = *results;
        EXPECT_EQ(sink.Name, "Desk-pc");
        EXPECT_EQ(sink.Description, "This is your current system");
        EXPECT_EQ(calls.order, std::vector<std::string>{"arp"}) << "nothing asked of it";
    }
    {
        SCOPED_TRACE("a stopped run");
        const ProbeCase c{"", "10.1.2.5", nullptr, "", {"Family NAS", "Synology", "DS920+"}, "", ""};
        ProbeCalls calls;
        const HostProbePlatform platform = MadeUpPlatform(c, calls);
        HostProbePlatform stopping = platform;
        const auto stop = std::make_shared<const CHandle>(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
        stopping.SendARP = [&](IPAddr dest, IPAddr source, void* mac, ULONG* length) {
            const DWORD result = platform.SendARP(dest, source, mac, length);
            ::SetEvent(stop->Get());  // the user stops the run while the host answers
            return result;
        };
        const auto results = Probe(c, stopping, stop);
        const CNamedSink& sink = *results;
        EXPECT_EQ(sink.Named, 1) << "the row is still completed";
        EXPECT_EQ(sink.Name, "");
        EXPECT_EQ(sink.Description, kSynologyMaker);
        EXPECT_EQ(calls.order, std::vector<std::string>{"arp"});
    }
}

TEST(UpnpProbe, AFriendlyNameInUtf8IsShownInTheSystemsCodePage)
{
    ASSERT_EQ(::GetACP(), 1252u) << "the expected bytes are Windows-1252's (tools/wine-run.sh pins the locale)";
    struct Case {
        const char* what;
        UpnpDevice device;
        std::string name, description;
    };
    const Case cases[] = {
        {"Latin letters", {"caf\xC3\xA9 tv", "Soci\xC3\xA9t\xC3\xA9", "T\xC3\xA9l\xC3\xA9 1"}, "Caf\xE9 tv",
         "Soci\xE9t\xE9 T\xE9l\xE9 1"},
        {"a letter the code page lacks", {"\xE5\x8F\xB0 TV", "", "\xE5\x8F\xB0-9"}, "? TV", "?-9"},
        {"a long name cut to the buffer", {std::string(100, 'a'), "", ""}, "A" + std::string(14, 'a'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char name[16] = {};
        EXPECT_EQ(ApplyUpnpDevice(c.device, name, sizeof(name)), c.description);
        EXPECT_EQ(std::string(name), c.name);
    }
    char named[16] = "Nas.lan";
    EXPECT_EQ(ApplyUpnpDevice({"Family NAS", "", ""}, named, sizeof(named)), "");
    EXPECT_STREQ(named, "Nas.lan") << "a name already there stays";
}

TEST(UpnpProbe, TheDescriptionCellKeepsTheOwnTextsAndPrefersTheDeviceToTheAdapter)
{
    struct Case {
        HostRole role;
        const char* device;
        const char* shown;
    };
    const Case cases[] = {
        {HostRole::Other, "Synology DS920+", "Synology DS920+"},
        {HostRole::Other, "", kSynologyMaker},
        {HostRole::Other, nullptr, kSynologyMaker},
        {HostRole::Router, "Example Networks HG-200", "This is your Router"},
        {HostRole::OwnSystem, "Example MS-1", "This is your current system"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostDescription(c.role, kSynologyMac, sizeof(kSynologyMac), c.device), c.shown);
    const BYTE privateMac[6] = {0x02, 0x5A, 0, 0, 0, 0x11};
    EXPECT_EQ(HostDescription(HostRole::Other, privateMac, 6, "Justin Maggard Windows Media Connect compatible"),
              "Justin Maggard Windows Media Connect compatible");
}

}  // namespace
