// The description's fetch over real sockets, the system's own connection, against a small web
// server of the test's on loopback (the sealed namespace has nothing else): how embedded
// servers end their answers, and a stop that must end a wait at once, not at the deadline.
#include "scan/UpnpQuery.h"

#include "JoinedThread.h"
#include "Wait.h"
#include "winlib/Socket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

std::string Document()
{
    return "<?xml version=\"1.0\"?>\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device>"
           "<friendlyName>Loopback Box</friendlyName><manufacturer>Example</manufacturer>"
           "<modelName>LB-1</modelName></device></root>\n";
}

std::string SizedAnswer(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// What the server does once it has read the request.
enum class Ending {
    StayOpen,      // the answer, then nothing until the fetch is over
    Reset,         // the answer, then an abortive close (RST)
    Close,         // the answer, then an orderly close
    StopTheRun,    // nothing: the user stops the run meanwhile
};

struct SocketCase {
    const char* what;
    std::string answer;
    Ending ending;
    FetchOutcome outcome;
    std::string body;
};

class UpnpFetchSocket : public testing::Test {
protected:
    void SetUp() override
    {
        WSADATA wsa{};
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &wsa), 0);
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
            ::WSACleanup();
    }

    // Serves one connection on loopback as `c` says and fetches from it: the outcome, the
    // body and how long the fetch took.
    FetchOutcome Fetch(const SocketCase& c, std::string& body, DWORD& took)
    {
        CSocket listener(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = ::htonl(kLoopback);
        int size = sizeof(address);
        if (!listener || ::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener.Get(), 1) != 0 ||
            ::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "no listener: " << ::WSAGetLastError();
            return FetchOutcome::Failed;
        }
        const CHandle stop(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
        const CHandle fetched(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
        FetchOutcome outcome = FetchOutcome::Failed;
        {
            CJoinedThread server([&] { Serve(listener.Get(), c, stop.Get(), fetched.Get()); });
            DescriptionUrl url;
            url.Port = ::ntohs(address.sin_port);
            url.Path = "/desc.xml";
            const DWORD start = ::GetTickCount();
            outcome = FetchDescription(SystemUpnpPlatform(), kLoopback, url, stop.Get(), body);
            took = ::GetTickCount() - start;
            ::SetEvent(fetched.Get());
        }
        return outcome;
    }

private:
    static void Serve(SOCKET listener, const SocketCase& c, HANDLE stop, HANDLE fetched)
    {
        CUniqueHandle<SocketTraits> connection(::accept(listener, nullptr, nullptr));
        if (!connection)
            return;
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int got = ::recv(connection.Get(), buffer, sizeof(buffer), 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<size_t>(got));
        }
        if (c.ending == Ending::StopTheRun) {
            ::SetEvent(stop);
        } else {
            ::send(connection.Get(), c.answer.data(), static_cast<int>(c.answer.size()), 0);
        }
        if (c.ending == Ending::Reset) {
            const linger abortive{1, 0};
            ::setsockopt(connection.Get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
                         sizeof(abortive));
            return;
        }
        if (c.ending == Ending::Close)
            return;
        // Open until the fetch is over.
        ::WaitForSingleObject(fetched, kWaitMs);
    }

    bool m_Started = false;
};

TEST_F(UpnpFetchSocket, ABodyIsWholeAtItsContentLengthAndAStopEndsTheWaitAtOnce)
{
    const std::string doc = Document();
    const std::string sized = SizedAnswer(doc);
    const std::string unsized = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n" + doc;
    const SocketCase cases[] = {
        {"a sized body, the connection left open", sized, Ending::StayOpen, FetchOutcome::Fetched, doc},
        {"a sized body, then a reset", sized, Ending::Reset, FetchOutcome::Fetched, doc},
        {"a sized body and more, then a reset", sized + "<junk/>", Ending::Reset, FetchOutcome::Fetched, doc},
        {"half a sized body, then a reset", sized.substr(0, sized.size() / 2), Ending::Reset, FetchOutcome::Failed,
         ""},
        {"a body of no stated length, then the close", unsized, Ending::Close, FetchOutcome::Fetched, doc},
        {"the run stopped while the answer is awaited", "", Ending::StopTheRun, FetchOutcome::Stopped, ""},
    };
    for (const SocketCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body = "left over";
        DWORD took = 0;
        EXPECT_EQ(Fetch(c, body, took), c.outcome);
        EXPECT_EQ(body, c.body);
        // Loopback answers within milliseconds: an end by the deadline would take 500 ms.
        EXPECT_LT(took, UpnpTiming::kFetchDeadlineMs / 2) << "ended by the deadline, not by the answer or the stop";
    }
}

TEST_F(UpnpFetchSocket, APortWhereNothingListensFailsAtOnce)
{
    // A port that was free a moment ago: nothing listens there now.
    CSocket probe(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(kLoopback);
    int size = sizeof(address);
    ASSERT_EQ(::bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    probe.Close();
    DescriptionUrl url;
    url.Port = ::ntohs(address.sin_port);
    url.Path = "/desc.xml";
    std::string body = "left over";
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(FetchDescription(SystemUpnpPlatform(), kLoopback, url, nullptr, body), FetchOutcome::Failed);
    EXPECT_LT(::GetTickCount() - start, UpnpTiming::kFetchDeadlineMs / 2);
    EXPECT_EQ(body, "");
}

}  // namespace
