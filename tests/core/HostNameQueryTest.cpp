// Asking a host for its own name over a made-up network: which answers count, the retry, a
// refused port (WSAECONNRESET, which Windows reports and Wine never shows), and which
// protocol's name wins. No socket; the clock is the fake network's.
#include "scan/HostNameQuery.h"
#include "scan/HostProbe.h"
#include "scan/ScanResultsQueue.h"
#include "winlib/Thread.h"

#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kHost = 0x0A4D000C;  // 10.77.0.12
constexpr uint32_t kOther = 0x0A4D000D;

// Network byte order, high byte first: 0x0041 goes out as 00 41.
void AppendU16(Bytes& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

// An mDNS responder's legacy unicast answer to `query`: its id and question repeated, one PTR
// record (owner: a pointer to the question) naming `name`, given as its labels.
Bytes MulticastDnsAnswer(const Bytes& query, const Bytes& labels)
{
    // The answer reuses the query's bytes whole, so the id and the question always match what was
    // sent unless a case edits the query first.
    Bytes answer = query;  // id and question
    answer[2] = 0x84;  // an authoritative answer
    answer[7] = 1;  // with one record
    // C0 0C is a compression pointer to offset 12, where the question's name starts after the
    // 12-byte header; then type 12 (PTR), class 1 with the top bit set, and a 10-second TTL.
    const Bytes record{0xC0, 0x0C, 0x00, 0x0C, 0x80, 0x01, 0, 0, 0, 10};
    answer.insert(answer.end(), record.begin(), record.end());
    // The record's data length, then the name's labels, which must end in their zero byte for the
    // length to be right.
    AppendU16(answer, static_cast<uint16_t>(labels.size()));
    answer.insert(answer.end(), labels.begin(), labels.end());
    return answer;
}

// A node-status answer to `query` whose table holds the one unique workstation name `name`.
Bytes NodeStatusAnswer(const Bytes& query, const std::string& name)
{
    // Clearing the question count turns the copied question into the owner name, type and class of
    // the one answer record, which is the layout a node-status reply uses.
    Bytes answer = query;  // id, the wildcard name, type and class: the record's owner
    answer[2] = 0x84;
    answer[5] = 0;  // no question
    answer[7] = 1;  // one record
    // TTL of zero, then a 16-bit data length of 65: one count byte, one 18-byte name entry and 46
    // bytes of statistics, matching what is appended below.
    const Bytes ttlAndLength{0, 0, 0, 0, 0, 1 + 18 + 46, 1};
    answer.insert(answer.end(), ttlAndLength.begin(), ttlAndLength.end());
    Bytes entry(name.begin(), name.end());
    // A NetBIOS name is 15 bytes padded with spaces plus a suffix byte; a longer name would be cut
    // here to 15.
    entry.resize(15, ' ');
    // Suffix 0x00 and the flags 0x0400, which together with the padding make the 18-byte entry
    // counted in the data length.
    entry.insert(entry.end(), {0x00, 0x04, 0x00});
    answer.insert(answer.end(), entry.begin(), entry.end());
    answer.resize(answer.size() + 46, 0);
    return answer;
}

// Length-prefixed labels: 10 bytes "kitchen-pi", 5 bytes "local", then the zero root, read back as
// "kitchen-pi.local".
const Bytes kKitchenPi{10, 'k', 'i', 't', 'c', 'h', 'e', 'n', '-', 'p', 'i', 5, 'l', 'o', 'c', 'a', 'l', 0};

// One query exactly as handed to Send, kept for the checks and passed to the responder.
struct Sent {
    NameProtocol protocol;
    uint32_t address;
    uint16_t port;
    Bytes packet;
};

// What the network does with each query sent: the events it puts on the sockets.
struct Event {
    int error;  // 0: a datagram
    // Only meaningful when error is 0; the error events carry an empty datagram.
    NameDatagram datagram;
};
using Responder = std::function<std::vector<Event>(const Sent& sent, int sendNumber)>;

// Which sends fail (Send answers false); none when empty.
using SendFailure = std::function<bool(const Sent& sent)>;

// Stands in for the sockets and the clock: every accepted send is recorded and answered at once by
// the responder, whose events queue until Receive takes them, and time moves only inside Receive.
class CFakeNetwork {
public:
    explicit CFakeNetwork(Responder responder, SendFailure sendFails = nullptr)
        : m_Responder(std::move(responder)), m_SendFails(std::move(sendFails))
    {
    }

    // The socket factory, clock and id source all capture this, so the network must outlive every
    // use of the returned platform; ids start at 0x7001 and rise by one.
    NameQueryPlatform Platform()
    {
        return NameQueryPlatform{
            [this] { return std::unique_ptr<CNameQuerySockets>(new Sockets(*this)); },
            [this] { return m_Now; },
            [this] { return ++m_LastId; },
        };
    }
    // Every query Send accepted, in order; a send the failure rule rejects never appears here.
    std::vector<Sent> sent;
    // DWORD subtraction is modular, so this stays right after the clock passes zero.
    DWORD elapsed() const { return m_Now - kStart; }

private:
    class Sockets : public CNameQuerySockets {
    public:
        explicit Sockets(CFakeNetwork& network) : m_Network(network) {}
        bool Send(NameProtocol protocol, uint32_t address, uint16_t port, const Bytes& packet) override
        {
            // A rejected send is neither recorded nor answered, so it can put nothing on the
            // queue.
            if (m_Network.m_SendFails && m_Network.m_SendFails(Sent{protocol, address, port, packet}))
                return false;
            m_Network.sent.push_back({protocol, address, port, packet});
            // The responder gets a 1-based count of all accepted sends so far, this one included;
            // its events wait behind any still queued from earlier sends.
            for (Event& event : m_Network.m_Responder(m_Network.sent.back(), static_cast<int>(m_Network.sent.size())))
                m_Network.m_Waiting.push_back(std::move(event));
            return true;
        }
        int Receive(DWORD ms, NameDatagram& datagram) override
        {
            // With nothing queued, the whole wait passes and the call times out, so silent tries
            // cost exactly their timeout.
            if (m_Network.m_Waiting.empty()) {
                m_Network.m_Now += ms;
                return WSAETIMEDOUT;
            }
            // Each delivered event costs 1 ms, so answered look-ups end well under the no-answer
            // budget.
            m_Network.m_Now += 1;
            const Event event = m_Network.m_Waiting.front();
            m_Network.m_Waiting.pop_front();
            datagram = event.datagram;
            return event.error;
        }

    private:
        CFakeNetwork& m_Network;
    };

    // 256 ticks before the wrap, so any look-up that waits more than 256 ms crosses zero.
    static constexpr DWORD kStart = 0xFFFFFF00;  // the tick count wraps during the look-ups
    Responder m_Responder;
    SendFailure m_SendFails;
    std::deque<Event> m_Waiting;
    DWORD m_Now = kStart;
    uint16_t m_LastId = 0x7000;
};

// The reply's port is the queried port plus portOffset, and its sender defaults to the host; cases
// change either to fake a reply from the wrong place.
Event Datagram(const Sent& sent, Bytes bytes, uint32_t from = kHost, int portOffset = 0)
{
    return Event{0, NameDatagram{sent.protocol, from, static_cast<uint16_t>(sent.port + portOffset), std::move(bytes)}};
}
// The error Windows gives a UDP socket after the target port was refused; the datagram is empty.
Event Refused(const Sent& sent)
{
    return Event{WSAECONNRESET, NameDatagram{sent.protocol, 0, 0, {}}};
}
bool IsDns(const Sent& sent)
{
    return sent.protocol == NameProtocol::MulticastDns;
}

// The longest any look-up may take: every try runs to its timeout.
constexpr DWORD kNoAnswerMs = NameQueryTiming::kTries * NameQueryTiming::kTryMs;

TEST(HostNameQuery, BothQueriesGoToTheHostsOwnPortsAtOnce)
{
    CFakeNetwork network([](const Sent&, int) { return std::vector<Event>{}; });
    EXPECT_EQ(AskHostForName(network.Platform(), kHost), "");
    // Each try sends both queries, multicast DNS first, so with no answers the four sends
    // alternate mDNS, NetBIOS, mDNS, NetBIOS.
    ASSERT_EQ(network.sent.size(), 4u) << "both, and once more each";
    for (size_t i = 0; i < network.sent.size(); ++i) {
        const Sent& sent = network.sent[i];
        EXPECT_EQ(sent.address, kHost);
        EXPECT_EQ(sent.protocol, i % 2 == 0 ? NameProtocol::MulticastDns : NameProtocol::NetBios);
        EXPECT_EQ(sent.port, i % 2 == 0 ? 5353 : 137);
    }
    // 12-byte header, then the reverse name 12.0.77.10.in-addr.arpa encoded as labels 3+2+3+3+8+5
    // bytes plus the zero root (25), then 4 bytes of type and class.
    EXPECT_EQ(network.sent[0].packet.size(), 12u + 25u + 4u) << "10.77.0.12's PTR question";
    // 12-byte header, a 34-byte encoded NetBIOS name and 4 bytes of type and class.
    EXPECT_EQ(network.sent[1].packet.size(), 50u) << "the node-status request";
    EXPECT_EQ(network.elapsed(), kNoAnswerMs) << "a silent host costs both tries, no more";
}

TEST(HostNameQuery, TheAnswersThatCountAndThoseIgnored)
{
    struct Case {
        const char* what;
        Responder responder;
        std::string name;
        size_t sends;
    };
    // sends counts accepted queries: a protocol that answered or was refused is not asked again,
    // while ignored or lost answers bring the retry.
    const Case cases[] = {
        {"both answer: the multicast-DNS name wins",
         [](const Sent& s, int) {
             return std::vector<Event>{Datagram(s, IsDns(s) ? MulticastDnsAnswer(s.packet, kKitchenPi) : NodeStatusAnswer(s.packet, "KITCHEN"))};
         },
         "kitchen-pi.local", 2},
        {"NetBIOS only, the mDNS port refused (WSAECONNRESET)",
         [](const Sent& s, int) { return std::vector<Event>{IsDns(s) ? Refused(s) : Datagram(s, NodeStatusAnswer(s.packet, "OFFICE-PC"))}; },
         "OFFICE-PC", 2},
        {"NetBIOS only, the mDNS query unanswered: sent again, then the NetBIOS name",
         [](const Sent& s, int) { return IsDns(s) ? std::vector<Event>{} : std::vector<Event>{Datagram(s, NodeStatusAnswer(s.packet, "OFFICE-PC"))}; },
         "OFFICE-PC", 3},
        {"the first answers lost, the second ones arrive",
         [](const Sent& s, int n) {
             // n counts all sends, so n ≤ 2 is the first try's pair and only the retry's answers
             // arrive.
             return n <= 2 ? std::vector<Event>{} : std::vector<Event>{Datagram(s, IsDns(s) ? MulticastDnsAnswer(s.packet, kKitchenPi) : NodeStatusAnswer(s.packet, "PI"))};
         },
         "kitchen-pi.local", 4},
        {"both ports refused", [](const Sent& s, int) { return std::vector<Event>{Refused(s)}; }, "", 2},
        {"answers from another address",
         [](const Sent& s, int) {
             return std::vector<Event>{Datagram(s, IsDns(s) ? MulticastDnsAnswer(s.packet, kKitchenPi) : NodeStatusAnswer(s.packet, "PC"), kOther)};
         },
         "", 4},
        {"answers from another port",
         [](const Sent& s, int) {
             return std::vector<Event>{Datagram(s, IsDns(s) ? MulticastDnsAnswer(s.packet, kKitchenPi) : NodeStatusAnswer(s.packet, "PC"), kHost, 1)};
         },
         "", 4},
        {"answers with another id",
         [](const Sent& s, int) {
             Bytes query = s.packet;
             // Flipping one bit of the id's low byte makes the answer's id differ from the
             // query's.
             query[1] ^= 0x40;
             return std::vector<Event>{Datagram(s, IsDns(s) ? MulticastDnsAnswer(query, kKitchenPi) : NodeStatusAnswer(query, "PC"))};
         },
         "", 4},
        {"a stray answer first, then the host's own",
         [](const Sent& s, int) {
             if (IsDns(s))
                 return std::vector<Event>{Refused(s)};
             return std::vector<Event>{Datagram(s, NodeStatusAnswer(s.packet, "EVIL"), kOther),
                                       Datagram(s, NodeStatusAnswer(s.packet, "NAS"))};
         },
         "NAS", 2},
        {"a malformed answer, then a good one after the retry",
         [](const Sent& s, int n) {
             if (IsDns(s))
                 return std::vector<Event>{Refused(s)};
             Bytes answer = NodeStatusAnswer(s.packet, "NAS");
             // Send 2 is the first NetBIOS query, since multicast DNS goes first each try; its
             // answer is cut to 30 bytes.
             if (n == 2)
                 answer.resize(30);
             return std::vector<Event>{Datagram(s, answer)};
         },
         "NAS", 3},
        {"a failing socket ends the try, the next one gets the answer",
         [](const Sent& s, int n) {
             if (IsDns(s))
                 return std::vector<Event>{Refused(s)};
             if (n == 2)
                 return std::vector<Event>{Event{WSAENETDOWN, NameDatagram{s.protocol, 0, 0, {}}}};
             return std::vector<Event>{Datagram(s, NodeStatusAnswer(s.packet, "NAS"))};
         },
         "NAS", 3},
        {"a datagram too large, then the answer",
         [](const Sent& s, int) {
             if (IsDns(s))
                 return std::vector<Event>{Refused(s)};
             return std::vector<Event>{Event{WSAEMSGSIZE, NameDatagram{s.protocol, 0, 0, {}}},
                                       Datagram(s, NodeStatusAnswer(s.packet, "NAS"))};
         },
         "NAS", 2},
    };
    // Each case gets a new network, so sends and the clock start afresh.
    for (const Case& c : cases) {
        CFakeNetwork network(c.responder);
        EXPECT_EQ(AskHostForName(network.Platform(), kHost), c.name) << c.what;
        EXPECT_EQ(network.sent.size(), c.sends) << c.what;
        // No case, however its answers come, may wait longer than all tries timing out.
        EXPECT_LE(network.elapsed(), kNoAnswerMs) << c.what;
    }
}

// A name's bytes as they come, and as the list gets them: in the system's ANSI code page,
// here Windows-1252 (multicast-DNS names are UTF-8; NetBIOS names are read in this computer's
// OEM code page, here 437). Expected bytes typed from the code page tables.
TEST(HostNameQuery, NamesComeInTheSystemsCodePage)
{
    // tools/wine-run.sh pins Wine's locale, and with it these code pages.
    ASSERT_EQ(::GetACP(), 1252u);
    ASSERT_EQ(::GetOEMCP(), 437u);
    struct Case {
        const char* what;
        NameProtocol protocol;
        std::string sent;  // the name's bytes in the answer
        std::string shown;
    };
    const Case cases[] = {
        {"UTF-8 umlauts", NameProtocol::MulticastDns, "k\xC3\xBC" "che-\xC3\xA4\xC3\xB6.local", "k\xFC" "che-\xE4\xF6.local"},
        {"UTF-8 sharp s and a capital umlaut", NameProtocol::MulticastDns, "\xC3\x9C" "ber-gro\xC3\x9F", "\xDC" "ber-gro\xDF"},
        {"a stray 0xFF in UTF-8", NameProtocol::MulticastDns, "pi\xFF.local", "pi?.local"},
        {"a character the ANSI code page lacks", NameProtocol::MulticastDns, "snow\xE2\x98\x83", "snow?"},
        {"an OEM u umlaut", NameProtocol::NetBios, "B\x81RO-PC", "B\xFCRO-PC"},
        {"OEM capital umlauts", NameProtocol::NetBios, "\x8E\x99\x9A", "\xC4\xD6\xDC"},
        {"plain ASCII", NameProtocol::NetBios, "OFFICE-PC", "OFFICE-PC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other protocol is refused, so the name can only come from the case's protocol.
        CFakeNetwork network([&c](const Sent& s, int) {
            if (s.protocol != c.protocol)
                return std::vector<Event>{Refused(s)};
            // The whole name as one label: a length byte, its bytes, then the zero root.
            Bytes labels{static_cast<uint8_t>(c.sent.size())};
            labels.insert(labels.end(), c.sent.begin(), c.sent.end());
            labels.push_back(0);
            return std::vector<Event>{
                Datagram(s, IsDns(s) ? MulticastDnsAnswer(s.packet, labels) : NodeStatusAnswer(s.packet, c.sent))};
        });
        EXPECT_EQ(AskHostForName(network.Platform(), kHost), c.shown);
    }
}

// A query whose send fails is given up alone, without a wait for its answer.
TEST(HostNameQuery, AFailedSendGivesUpThatQueryAlone)
{
    // Multicast DNS refused, NetBIOS answering on its first query.
    const auto netBiosOnly = [](const Sent& s, int) {
        return std::vector<Event>{IsDns(s) ? Refused(s) : Datagram(s, NodeStatusAnswer(s.packet, "OFFICE-PC"))};
    };
    struct Case {
        const char* what;
        SendFailure sendFails;
        std::string name;
        size_t sends;
    };
    // The IsDns rule rejects every multicast-DNS send, so only the one NetBIOS query is recorded.
    const Case cases[] = {
        {"the multicast-DNS send fails: the NetBIOS name still comes", IsDns, "OFFICE-PC", 1},
        {"both sends fail: no name, no wait", [](const Sent&) { return true; }, "", 0},
    };
    for (const Case& c : cases) {
        CFakeNetwork network(netBiosOnly, c.sendFails);
        EXPECT_EQ(AskHostForName(network.Platform(), kHost), c.name) << c.what;
        EXPECT_EQ(network.sent.size(), c.sends) << c.what;
        // With nothing sent, no time may pass at all: a look-up with no query in flight must not
        // wait.
        EXPECT_LE(network.elapsed(), c.sends ? kNoAnswerMs : 0) << c.what;
    }
}

TEST(HostNameQuery, NoSocketsNoName)
{
    // A socket factory that yields nothing; the clock and id source are never needed.
    NameQueryPlatform platform{[] { return std::unique_ptr<CNameQuerySockets>(); }, [] { return DWORD{0}; },
                               [] { return uint16_t{1}; }};
    EXPECT_EQ(AskHostForName(platform, kHost), "");
}

// The probe asks the host only where DNS has no name, and shows the answer as a DNS name.
TEST(HostNameQuery, TheProbeAsksOnlyWithoutADnsName)
{
    struct Case {
        bool dnsName;
        std::string own;
        const char* shown;
        int asked;
    };
    // A DNS name always wins and the host is then not asked; an own name is shown with its first
    // letter raised, as "Kitchen-pi.local" shows.
    const Case cases[] = {
        {true, "kitchen-pi.local", "Nas.lan", 0},
        {false, "kitchen-pi.local", "Kitchen-pi.local", 1},
        {false, "OFFICE-PC", "OFFICE-PC", 1},
        {false, "", "", 1},
    };
    for (const Case& c : cases) {
        int asked = 0;
        uint32_t askedFor = 0;
        HostProbePlatform platform;
        platform.LookUpName = [&c](const sockaddr*, int, char* host, DWORD size, int) {
            if (!c.dnsName)
                return EAI_NONAME;
            ::lstrcpynA(host, "nas.lan", static_cast<int>(size));
            return 0;
        };
        platform.AskHostName = [&](uint32_t address) {
            ++asked;
            askedFor = address;
            return c.own;
        };
        char name[kHostNameCapacity];
        // True only when a name is shown; an empty own name leaves an empty string and false.
        EXPECT_EQ(GetHostName(platform, "10.77.0.12", name, sizeof(name)), c.shown[0] != '\0') << c.shown;
        EXPECT_STREQ(name, c.shown);
        EXPECT_EQ(asked, c.asked) << c.shown;
        if (asked) {
            EXPECT_EQ(askedFor, kHost);
        }
    }
}

// Stop pressed while DNS is asked: the host itself is asked nothing, and it is still reported
// named, with no name.
TEST(HostNameQuery, AStopDuringTheDnsLookUpAsksTheHostNothing)
{
    // A manual-reset event, unset, shared with the task as its stop signal.
    const auto stop = std::make_shared<const CHandle>(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(*stop);
    int asked = 0;
    HostProbePlatform platform;
    // Every ARP request gets the MAC 02-02-02-02-02-02, so the host counts as present and the name
    // step runs.
    platform.SendARP = [](IPAddr, IPAddr, void* mac, ULONG* length) {
        std::memset(mac, 0x02, 6);
        *length = 6;
        return static_cast<DWORD>(NO_ERROR);
    };
    // Setting stop inside the DNS look-up stands for Stop pressed while it runs.
    platform.LookUpName = [&stop](const sockaddr*, int, char*, DWORD, int) {
        ::SetEvent(stop->Get());
        return EAI_NONAME;
    };
    platform.AskHostName = [&asked](uint32_t) {
        ++asked;
        return std::string("kitchen-pi.local");
    };
    const auto results = std::make_shared<CScanResultsQueue>();
    HostProbeTask task{};
    std::snprintf(task.Address, sizeof(task.Address), "10.77.0.12");
    task.Results = results;
    task.Stop = stop;
    ProbeHost(task, platform);
    EXPECT_EQ(asked, 0);
    std::vector<ScanResult> reported;
    results->Take(reported, SIZE_MAX);
    // Two reports: one not named, then one named with an empty name, since the host was never
    // asked.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_FALSE(reported[0].Named);
    EXPECT_TRUE(reported[1].Named);
    EXPECT_EQ(reported[1].Name, "");
}

TEST(HostNameQuery, AnOwnNameLongerThanTheBufferIsCutLikeADnsName)
{
    HostProbePlatform platform;
    platform.LookUpName = [](const sockaddr*, int, char*, DWORD, int) { return EAI_NONAME; };
    // An own name of 300 bytes, far beyond the 16-byte buffer.
    platform.AskHostName = [](uint32_t) { return std::string(300, 'a'); };
    char name[16];
    EXPECT_TRUE(GetHostName(platform, "10.77.0.12", name, sizeof(name)));
    // Cut to 15 characters plus the terminator, with the first letter raised as a DNS name would
    // be.
    EXPECT_STREQ(name, "Aaaaaaaaaaaaaaa");
}

}  // namespace
