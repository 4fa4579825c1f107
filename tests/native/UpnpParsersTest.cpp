// UPnP device identity from untrusted answers: SSDP answers, LOCATIONs, HTTP heads and device
// descriptions, as hand-made tables and a bounded run of mutated ones under the sanitizers.
// The expected texts are typed out.
#include "net/SsdpMessage.h"
#include "net/UpnpDescription.h"
#include "tests/common/CleanText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- The search and its answers ----

TEST(SsdpSearch, IsTheRootDeviceSearchWithMxAndOurUserAgent)
{
    // The expected bytes show which parts of the request vary: the first argument becomes the HOST
    // value and the second the USER-AGENT value. The MAN, MX and ST lines are fixed, every line
    // ends in CRLF, and an empty line closes the request.
    EXPECT_EQ(SsdpSearchRequest("239.255.255.250:1900", "Windows/10.0 UPnP/1.1 Vantrel/8.0"),
              "M-SEARCH * HTTP/1.1\r\n"
              "HOST: 239.255.255.250:1900\r\n"
              "MAN: \"ssdp:discover\"\r\n"
              "MX: 1\r\n"
              "ST: upnp:rootdevice\r\n"
              "USER-AGENT: Windows/10.0 UPnP/1.1 Vantrel/8.0\r\n"
              "\r\n");
    // A second address and agent produce the same fixed lines, so only these two arguments change
    // the output; the expected text is the same request written as one run.
    EXPECT_EQ(SsdpSearchRequest("10.77.0.11:1900", "UA"),
              "M-SEARCH * HTTP/1.1\r\nHOST: 10.77.0.11:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\n"
              "ST: upnp:rootdevice\r\nUSER-AGENT: UA\r\n\r\n");
    EXPECT_EQ(kSsdpGroup, (239u << 24) | (255u << 16) | (255u << 8) | 250u);
}

// ParseSsdpAnswer returns whether the datagram is a 200 answer worth taking, and writes through
// its out-parameter the one LOCATION it accepts. A taken answer may still yield an empty LOCATION.
TEST(SsdpAnswer, TakesOnlyA200AndItsOneWellFormedLocation)
{
    const std::string longest = "http://10.77.0.11/" + std::string(kMaxLocationBytes - 18, 'a');
    // what labels each failure, datagram is the raw UDP payload, taken is the expected return and
    // location is the expected out-value on both outcomes.
    struct Case {
        const char* what;
        std::string datagram;
        bool taken;
        std::string location;
    };
    // Three groups appear. Well-formed 200s carry a usable LOCATION. Other 200s are taken with ""
    // because their header is missing, empty, misnamed, folded or after the blank line. Anything
    // else is refused with "", including two LOCATIONs or a LOCATION holding an escape, NUL or
    // lone CR. The NUL case gives its length, 55, explicitly, because the char-pointer constructor
    // would stop at the embedded NUL and drop the rest.
    const Case cases[] = {
        {"as minidlna answers",
         "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1810\r\nDATE: Fri, 11 Dec 2026 10:00:00 GMT\r\nST: upnp:rootdevice\r\n"
         "USN: uuid:4d696e69-444c-164e-9d41-b827eb2d1c50::upnp:rootdevice\r\nEXT:\r\n"
         "SERVER: Debian/12 DLNADOC/1.50 UPnP/1.0 MiniDLNA/1.3.0\r\nLOCATION: http://10.77.0.11:8200/rootDesc.xml\r\n"
         "Content-Length: 0\r\n\r\n",
         true, "http://10.77.0.11:8200/rootDesc.xml"},
        {"HTTP/1.0", "HTTP/1.0 200 OK\r\nLOCATION: http://10.77.0.1:5000/rootDesc.xml\r\n\r\n", true,
         "http://10.77.0.1:5000/rootDesc.xml"},
        {"no reason phrase", "HTTP/1.1 200\r\nLOCATION: http://a/\r\n\r\n", true, "http://a/"},
        {"bare LF line ends", "HTTP/1.1 200 OK\nST: upnp:rootdevice\nLOCATION: http://10.77.0.11/d.xml\n\n", true,
         "http://10.77.0.11/d.xml"},
        {"a header name in small letters", "HTTP/1.1 200 OK\r\nlocation: http://10.77.0.11/d.xml\r\n\r\n", true,
         "http://10.77.0.11/d.xml"},
        {"a header name in mixed letters", "HTTP/1.1 200 OK\r\nLocation:http://10.77.0.11/d.xml\r\n\r\n", true,
         "http://10.77.0.11/d.xml"},
        {"spaces and tabs around the value", "HTTP/1.1 200 OK\r\nLOCATION: \t http://10.77.0.11/d.xml \t\r\n\r\n", true,
         "http://10.77.0.11/d.xml"},
        {"no blank line, the last line without its end", "HTTP/1.1 200 OK\r\nLOCATION: http://10.77.0.11/d.xml", true,
         "http://10.77.0.11/d.xml"},
        {"the longest LOCATION", "HTTP/1.1 200 OK\r\nLOCATION: " + longest + "\r\n\r\n", true, longest},
        {"no LOCATION", "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\n\r\n", true, ""},
        {"an empty LOCATION", "HTTP/1.1 200 OK\r\nLOCATION:\r\n\r\n", true, ""},
        {"a LOCATION after the blank line", "HTTP/1.1 200 OK\r\n\r\nLOCATION: http://10.77.0.11/d.xml\r\n", true, ""},
        {"a longer header name", "HTTP/1.1 200 OK\r\nX-LOCATION: http://10.77.0.11/d.xml\r\n\r\n", true, ""},
        {"a space before the colon", "HTTP/1.1 200 OK\r\nLOCATION : http://10.77.0.11/d.xml\r\n\r\n", true, ""},
        {"a continuation line", "HTTP/1.1 200 OK\r\nST: x\r\n LOCATION: http://10.77.0.11/d.xml\r\n\r\n", true, ""},
        {"status 404", "HTTP/1.1 404 Not Found\r\nLOCATION: http://10.77.0.11/d.xml\r\n\r\n", false, ""},
        {"status 2000", "HTTP/1.1 2000 OK\r\nLOCATION: http://10.77.0.11/d.xml\r\n\r\n", false, ""},
        {"status 200 run into its reason", "HTTP/1.1 200OK\r\nLOCATION: http://10.77.0.11/d.xml\r\n\r\n", false, ""},
        {"HTTP/2", "HTTP/2 200 OK\r\nLOCATION: http://10.77.0.11/d.xml\r\n\r\n", false, ""},
        {"HTTP in small letters", "http/1.1 200 ok\r\nLOCATION: http://10.77.0.11/d.xml\r\n\r\n", false, ""},
        {"a blank line first", "\r\nHTTP/1.1 200 OK\r\nLOCATION: http://10.77.0.11/d.xml\r\n\r\n", false, ""},
        {"an announcement", "NOTIFY * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nLOCATION: http://10.77.0.11/d.xml\r\n\r\n",
         false, ""},
        {"another scanner's search", SsdpSearchRequest("239.255.255.250:1900", "x"), false, ""},
        {"not HTTP", "Hello, this is not HTTP\r\n", false, ""},
        {"binary", std::string("\x00\x01\xFF\xFEHTTP/1.1 200 OK\r\n", 20), false, ""},
        {"empty", "", false, ""},
        {"a LOCATION one byte too long", "HTTP/1.1 200 OK\r\nLOCATION: " + longest + "a\r\n\r\n", false, ""},
        {"two LOCATIONs",
         "HTTP/1.1 200 OK\r\nLOCATION: http://10.77.0.11/d.xml\r\nLocation: http://10.77.0.99/d.xml\r\n\r\n", false, ""},
        {"an escape sequence in the LOCATION", "HTTP/1.1 200 OK\r\nLOCATION: http://10.77.0.11/\x1B[2Jd.xml\r\n\r\n", false, ""},
        {"a NUL in the LOCATION", std::string("HTTP/1.1 200 OK\r\nLOCATION: http://10.77.0.11/\0d.xml\r\n\r\n", 55), false, ""},
        {"a lone CR inside the LOCATION", "HTTP/1.1 200 OK\r\nLOCATION: http://10.77.0.11/\rHost: x\r\n\r\n", false, ""},
    };
    // Each case runs on its own, and the case's name goes into every failure message so a failing
    // row can be found in the table.
    for (const Case& c : cases) {
        // An exact-size copy, so that ASan sees any read past the end.
        const std::vector<uint8_t> exact(c.datagram.begin(), c.datagram.end());
        // The "left over" sentinel shows that the parser assigns location on every path: refused
        // answers and answers without a LOCATION must clear it to "", not leave it untouched.
        std::string location = "left over";
        // The returned flag and the out-value are checked separately, so a parser that returns the
        // right flag but leaks a partial LOCATION still fails.
        EXPECT_EQ(ParseSsdpAnswer(exact.data(), exact.size(), location), c.taken) << c.what;
        EXPECT_EQ(location, c.location) << c.what;
    }
}

// ---- The LOCATION and the description's request ----

constexpr uint32_t kDevice = 0x0A4D000B;  // 10.77.0.11

// ParseDescriptionLocation accepts only plain http to the exact dotted form of the address passed
// in, here kDevice. It fills a port, 80 when none is given, and a path, "/" when none is given.
TEST(DescriptionLocation, LeadsOnlyToTheAnsweringHostOverPlainHttp)
{
    // This is the same 18-byte prefix plus padding as in the SSDP table, so the LOCATION bound and
    // the description URL bound are checked at the same length.
    const std::string longest = "http://10.77.0.11/" + std::string(kMaxLocationBytes - 18, 'a');
    // port and path are the values expected in the DescriptionUrl after the call, whether or not
    // it was taken.
    struct Case {
        const char* what;
        std::string location;
        bool taken;
        uint16_t port;
        std::string path;
    };
    const Case cases[] = {
        {"minidlna's", "http://10.77.0.11:8200/rootDesc.xml", true, 8200, "/rootDesc.xml"},
        {"the scheme in capitals", "HTTP://10.77.0.11:5000/rootDesc.xml", true, 5000, "/rootDesc.xml"},
        {"no port", "http://10.77.0.11/desc.xml", true, 80, "/desc.xml"},
        {"no path", "http://10.77.0.11", true, 80, "/"},
        {"a port and no path", "http://10.77.0.11:49152", true, 49152, "/"},
        {"port 1", "http://10.77.0.11:1/", true, 1, "/"},
        {"port 65535", "http://10.77.0.11:65535/", true, 65535, "/"},
        {"a query in the path", "http://10.77.0.11/desc?id=1&x=%20", true, 80, "/desc?id=1&x=%20"},
        {"an at sign in the path", "http://10.77.0.11/a@10.77.0.99", true, 80, "/a@10.77.0.99"},
        {"the longest", longest, true, 80, longest.substr(17)},
        {"one byte too long", longest + "a", false, 80, ""},
        {"another host", "http://10.77.0.12:8200/rootDesc.xml", false, 80, ""},
        {"a host that is a prefix of it", "http://10.77.0.1:8200/rootDesc.xml", false, 80, ""},
        {"a host it is a prefix of", "http://10.77.0.110:8200/rootDesc.xml", false, 80, ""},
        {"a DNS name", "http://nas.local:8200/rootDesc.xml", false, 80, ""},
        {"a DNS name that starts with the address", "http://10.77.0.11.example.com/rootDesc.xml", false, 80, ""},
        {"a fifth number", "http://10.77.0.11.5/", false, 80, ""},
        {"three numbers", "http://10.77.11/", false, 80, ""},
        {"one number", "http://172818443/", false, 80, ""},
        {"in hex", "http://0x0a4d000b/", false, 80, ""},
        {"a leading zero", "http://010.77.0.11/", false, 80, ""},
        {"a number over 255", "http://10.77.0.267/", false, 80, ""},
        {"percent-encoded", "http://%31%30.77.0.11/", false, 80, ""},
        {"https", "https://10.77.0.11:8200/rootDesc.xml", false, 80, ""},
        {"ftp", "ftp://10.77.0.11/rootDesc.xml", false, 80, ""},
        {"no scheme", "10.77.0.11:8200/rootDesc.xml", false, 80, ""},
        {"scheme-relative", "//10.77.0.11/rootDesc.xml", false, 80, ""},
        {"a path only", "/rootDesc.xml", false, 80, ""},
        {"userinfo", "http://user@10.77.0.11/", false, 80, ""},
        {"the address as userinfo", "http://10.77.0.11@10.77.0.99/", false, 80, ""},
        {"address and port as userinfo", "http://10.77.0.11:80@10.77.0.99/", false, 80, ""},
        {"IPv6", "http://[fe80::1]:8200/rootDesc.xml", false, 80, ""},
        {"IPv4 in IPv6", "http://[::ffff:10.77.0.11]/", false, 80, ""},
        {"port 0", "http://10.77.0.11:0/", false, 80, ""},
        {"port 65536", "http://10.77.0.11:65536/", false, 80, ""},
        {"six digits", "http://10.77.0.11:100000/", false, 80, ""},
        {"a port with a leading zero", "http://10.77.0.11:080/", false, 80, ""},
        {"an empty port", "http://10.77.0.11:/", false, 80, ""},
        {"a sign", "http://10.77.0.11:+80/", false, 80, ""},
        {"a letter in the port", "http://10.77.0.11:8o/", false, 80, ""},
        {"two ports", "http://10.77.0.11:80:81/", false, 80, ""},
        {"a query without a path", "http://10.77.0.11?x=1", false, 80, ""},
        {"a backslash after the host", "http://10.77.0.11\\rootDesc.xml", false, 80, ""},
        {"a space in the path", "http://10.77.0.11/root Desc.xml", false, 80, ""},
        {"a space before", " http://10.77.0.11/", false, 80, ""},
        {"a tab", "http://10.77.0.11/\t", false, 80, ""},
        {"a line break and a header", "http://10.77.0.11/\r\nHost: 10.77.0.99", false, 80, ""},
        {"a NUL", std::string("http://10.77.0.11/\0x", 20), false, 80, ""},
        {"DEL", "http://10.77.0.11/\x7F", false, 80, ""},
        {"a byte past ASCII", "http://10.77.0.11/caf\xC3\xA9", false, 80, ""},
        {"empty", "", false, 80, ""},
    };
    // Every row gets a fresh DescriptionUrl, so the sentinels below are the only values the parser
    // starts from.
    for (const Case& c : cases) {
        DescriptionUrl url;
        // Port 1 and "left over" match no row's expectation: the refused rows expect 80 and "",
        // and the taken rows expect their parsed values, so a parser that skipped the reset would
        // fail.
        url.Port = 1;
        url.Path = "left over";
        // kDevice is the answering host for every row; the table's other addresses must not match
        // it.
        EXPECT_EQ(ParseDescriptionLocation(c.location, kDevice, url), c.taken) << c.what;
        EXPECT_EQ(url.Port, c.port) << c.what;
        EXPECT_EQ(url.Path, c.path) << c.what;
    }
}

// DescriptionRequest turns the address, the parsed url and the agent into an HTTP/1.0 GET with
// Connection: close and a fixed Accept line.
TEST(DescriptionRequest, IsAPlainHttp10GetOfThePath)
{
    // 8200 is not 80, so the Host line must carry the port after a colon.
    DescriptionUrl url;
    url.Port = 8200;
    url.Path = "/rootDesc.xml";
    // The address is printed as a dotted quad from the top byte down, so kDevice comes out as
    // 10.77.0.11.
    EXPECT_EQ(DescriptionRequest(kDevice, url, "Windows/10.0 UPnP/1.1 Vantrel/8.0"),
              "GET /rootDesc.xml HTTP/1.0\r\n"
              "Host: 10.77.0.11:8200\r\n"
              "User-Agent: Windows/10.0 UPnP/1.1 Vantrel/8.0\r\n"
              "Connection: close\r\n"
              "Accept: text/xml, application/xml\r\n"
              "\r\n");
    // With port 80 the Host line leaves the port out, as the failure message below states.
    url.Port = 80;
    url.Path = "/";
    EXPECT_EQ(DescriptionRequest(0xC0A801FE, url, "UA"),
              "GET / HTTP/1.0\r\nHost: 192.168.1.254\r\nUser-Agent: UA\r\nConnection: close\r\n"
              "Accept: text/xml, application/xml\r\n\r\n")
        << "no port where it is 80";
}

// ---- The description's response ----

TEST(HttpResponse, AcceptsOnlyAComplete200Head)
{
    // These 17 bytes start the bound cases. Status (17) + "X: " (3) + n letters + "\r\n\r\n" (4)
    // is 24 + n bytes. With n = kMaxHttpHeadBytes - 24 the head is exactly at the bound and the
    // body starts there; with n one larger the head is one byte over and is refused.
    const std::string status = "HTTP/1.1 200 OK\r\n";  // 17 bytes
    // head is the expected verdict and bodyOffset is where the body starts. bodyOffset is
    // meaningful only when the head is Accepted and is expected to be 0 otherwise.
    struct Case {
        const char* what;
        std::string response;
        HttpHead head;
        size_t bodyOffset;
    };
    // Worked offsets for three rows. First row: 17 + 24 ("Content-Type: text/xml\r\n") + 19
    // ("Content-Length: 5\r\n") + 2 = 62. Bare-LF row: 16 + 10 + 1 = 27. Mixed row: 17 + 5 ("A:
    // b\n") + 2 = 24. Only 200 without chunked coding is accepted. The "just below the bound" row
    // has kMaxHttpHeadBytes - 1 bytes and no blank line yet, so it stays Incomplete, while a
    // status line already past the bound is Refused.
    const Case cases[] = {
        {"a 200 with a body", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 5\r\n\r\n<r/>x", HttpHead::Accepted, 62},
        {"HTTP/1.0 and bare LFs", "HTTP/1.0 200 OK\nServer: x\n\n<root/>", HttpHead::Accepted, 27},
        {"a CRLF head ended by a bare LF", "HTTP/1.1 200 OK\r\nA: b\n\r\nbody", HttpHead::Accepted, 24},
        {"no reason phrase, no headers", "HTTP/1.1 200\r\n\r\n", HttpHead::Accepted, 16},
        {"no body yet", "HTTP/1.1 200 OK\r\n\r\n", HttpHead::Accepted, 19},
        {"the identity transfer coding", "HTTP/1.1 200 OK\r\ntransfer-encoding: identity\r\n\r\nx", HttpHead::Accepted, 48},
        {"a head of exactly the bound", status + "X: " + std::string(kMaxHttpHeadBytes - 24, 'a') + "\r\n\r\n<root/>",
         HttpHead::Accepted, kMaxHttpHeadBytes},
        {"a redirect", "HTTP/1.1 301 Moved Permanently\r\nLocation: http://10.77.0.99/rootDesc.xml\r\n\r\n", HttpHead::Refused, 0},
        {"a temporary redirect", "HTTP/1.0 302 Found\r\nLocation: http://nas.local/\r\n\r\n", HttpHead::Refused, 0},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", HttpHead::Refused, 0},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", HttpHead::Refused, 0},
        {"a chunked body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\n", HttpHead::Refused, 0},
        {"HTTP/0.9 style, the body at once", "<?xml version=\"1.0\"?><root/>", HttpHead::Refused, 0},
        {"HTTP/0.9 named", "HTTP/0.9 200 OK\r\n\r\n", HttpHead::Refused, 0},
        {"another protocol", "ICY 200 OK\r\n\r\n", HttpHead::Refused, 0},
        {"a space first", " HTTP/1.1 200 OK\r\n\r\n", HttpHead::Refused, 0},
        {"status 2000", "HTTP/1.1 2000 OK\r\n\r\n", HttpHead::Refused, 0},
        {"garbage", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xFC\x03\x03", 11), HttpHead::Refused, 0},
        {"a head one byte over the bound", status + "X: " + std::string(kMaxHttpHeadBytes - 23, 'a') + "\r\n\r\n",
         HttpHead::Refused, 0},
        {"a status line longer than the bound", "HTTP/1.1 200 " + std::string(kMaxHttpHeadBytes, 'O'), HttpHead::Refused, 0},
        {"a head cut in its headers", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n", HttpHead::Incomplete, 0},
        {"a head cut in a header", "HTTP/1.1 200 OK\r\nContent-Ty", HttpHead::Incomplete, 0},
        {"a head cut in the status", "HTTP/1.1 20", HttpHead::Incomplete, 0},
        {"a head cut between CR and LF", "HTTP/1.1 200 OK\r\n\r", HttpHead::Incomplete, 0},
        {"just below the bound, not ended", status + "X: " + std::string(kMaxHttpHeadBytes - 21, 'a'), HttpHead::Incomplete, 0},
        {"nothing yet", "", HttpHead::Incomplete, 0},
    };
    // Each response is copied into a vector of exactly its size, so a read past the last byte
    // lands outside the allocation.
    for (const Case& c : cases) {
        const std::vector<uint8_t> exact(c.response.begin(), c.response.end());
        // 99 is a sentinel: every non-Accepted row expects 0, so the parser must set the offset on
        // every outcome.
        size_t bodyOffset = 99;
        // The body length is filled as a side effect but not checked here; the Content-Length test
        // below covers it.
        HttpBodyLength length;
        EXPECT_EQ(ParseHttpResponse(exact.data(), exact.size(), bodyOffset, length), c.head) << c.what;
        EXPECT_EQ(bodyOffset, c.bodyOffset) << c.what;
    }
}

// As the bytes arrive: read on until the blank line, refuse a 404 at its first digit.
TEST(HttpResponse, DecidesAsSoonAsTheBytesSoFarAllow)
{
    // headEnd is the byte count up to and including the blank line: 17 + 11 ("Server: x\r\n") + 2
    // = 30 with a reason phrase, 14 + 11 + 2 = 27 without one.
    struct Accepted {
        std::string response;
        size_t headEnd;
    };
    // Without a reason, the status line's CR may come alone: it is not yet a wrong byte.
    for (const Accepted& ok : {Accepted{"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n<root/>", 30},
                               Accepted{"HTTP/1.1 200\r\nServer: x\r\n\r\n<root/>", 27}}) {
        // Every prefix from 0 bytes up to the whole response is fed, as a reader would after each
        // partial receive.
        for (size_t size = 0; size <= ok.response.size(); ++size) {
            // Each prefix is its own exact-size vector, so the parser cannot look at bytes that
            // have not arrived yet.
            const std::vector<uint8_t> exact(ok.response.begin(), ok.response.begin() + static_cast<std::ptrdiff_t>(size));
            size_t bodyOffset = 0;
            HttpBodyLength length;
            const HttpHead head = ParseHttpResponse(exact.data(), exact.size(), bodyOffset, length);
            // Every prefix shorter than headEnd must stay Incomplete, including one that ends just
            // after a CR. From headEnd on, the verdict is Accepted with the same offset, however
            // many body bytes follow.
            EXPECT_EQ(head, size < ok.headEnd ? HttpHead::Incomplete : HttpHead::Accepted) << size << " bytes";
            EXPECT_EQ(bodyOffset, size < ok.headEnd ? 0 : ok.headEnd) << size << " bytes";
        }
    }
    // The status code starts at index 9 ("HTTP/1.1 " is 9 bytes), so the 10-byte prefix already
    // holds the '4'. That is enough to refuse, since no 2xx can follow.
    const std::string missing = "HTTP/1.1 404 Not Found\r\n\r\n";
    // The loop covers the full length, including the blank line, to show that the verdict stays
    // Refused once it is reached.
    for (size_t size = 0; size <= missing.size(); ++size) {
        const std::vector<uint8_t> exact(missing.begin(), missing.begin() + static_cast<std::ptrdiff_t>(size));
        size_t bodyOffset = 0;
        HttpBodyLength length;
        EXPECT_EQ(ParseHttpResponse(exact.data(), exact.size(), bodyOffset, length),
                  size < 10 ? HttpHead::Incomplete : HttpHead::Refused)
            << size << " bytes";
    }
}

// The body's end, where the head states it: one plain number, or the same one again.
TEST(HttpResponse, TakesAContentLengthOnlyAsOnePlainNumber)
{
    // given and bytes are the expected HttpBodyLength fields after the call; head is the verdict
    // the Content-Length line leads to.
    struct Case {
        const char* what;
        std::string headers;
        HttpHead head;
        bool given;
        uint64_t bytes;
    };
    // Leading zeros are allowed and values saturate: 2^64 - 1 is kept, while 2^64 and forty nines
    // both become 2^64 - 1 and are still Accepted. A repeat of the same value is accepted, but
    // different values, lists, signs, hex, inner spaces and trailing words refuse the whole head.
    // A longer header name that only begins with Content-Length is ignored.
    const Case cases[] = {
        {"none", "Server: x\r\n", HttpHead::Accepted, false, 0},
        {"a number", "Content-Length: 1234\r\n", HttpHead::Accepted, true, 1234},
        {"zero", "Content-Length: 0\r\n", HttpHead::Accepted, true, 0},
        {"any letter case, spaces and tabs around", "content-LENGTH:\t 77 \t\r\n", HttpHead::Accepted, true, 77},
        {"leading zeros", "Content-Length: 0042\r\n", HttpHead::Accepted, true, 42},
        {"the largest that fits", "Content-Length: 18446744073709551615\r\n", HttpHead::Accepted, true,
         18446744073709551615ull},
        {"past what fits", "Content-Length: 18446744073709551616\r\n", HttpHead::Accepted, true,
         18446744073709551615ull},
        {"forty digits", "Content-Length: " + std::string(40, '9') + "\r\n", HttpHead::Accepted, true,
         18446744073709551615ull},
        {"the same number twice", "Content-Length: 9\r\nContent-Length: 9\r\n", HttpHead::Accepted, true, 9},
        {"two numbers", "Content-Length: 9\r\nContent-Length: 10\r\n", HttpHead::Refused, false, 0},
        {"a list", "Content-Length: 9, 9\r\n", HttpHead::Refused, false, 0},
        {"empty", "Content-Length:\r\n", HttpHead::Refused, false, 0},
        {"a sign", "Content-Length: +9\r\n", HttpHead::Refused, false, 0},
        {"negative", "Content-Length: -1\r\n", HttpHead::Refused, false, 0},
        {"hex", "Content-Length: 0x10\r\n", HttpHead::Refused, false, 0},
        {"a space inside", "Content-Length: 1 0\r\n", HttpHead::Refused, false, 0},
        {"a unit after it", "Content-Length: 10 bytes\r\n", HttpHead::Refused, false, 0},
        {"a name that only starts the same", "Content-Length-X: 5\r\n", HttpHead::Accepted, false, 0},
    };
    // Every row puts its headers between the same status line and blank line and appends the same
    // 7-byte body, so only the Content-Length handling changes.
    for (const Case& c : cases) {
        const std::string response = "HTTP/1.1 200 OK\r\n" + c.headers + "\r\n<root/>";
        const std::vector<uint8_t> exact(response.begin(), response.end());
        size_t bodyOffset = 0;
        HttpBodyLength length;
        // Given = true and Bytes = 5555 are sentinels. The "none" row and the refused rows expect
        // false and 0, so the parser must clear the length on those paths rather than keep old
        // values.
        length.Given = true;
        length.Bytes = 5555;
        EXPECT_EQ(ParseHttpResponse(exact.data(), exact.size(), bodyOffset, length), c.head) << c.what;
        EXPECT_EQ(length.Given, c.given) << c.what;
        EXPECT_EQ(length.Bytes, c.bytes) << c.what;
        // The body "<root/>" is 7 bytes, so on Accepted the head ends 7 bytes before the end of
        // the response; otherwise the offset must be 0.
        EXPECT_EQ(bodyOffset, c.head == HttpHead::Accepted ? response.size() - 7 : 0u) << c.what;
    }
    // Not yet told while the head is incomplete.
    const std::string cut = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n";
    // The head here has no blank line, so the parser must stop before it reports the 12 it has
    // already seen.
    const std::vector<uint8_t> bytes(cut.begin(), cut.end());
    size_t bodyOffset = 0;
    HttpBodyLength length;
    EXPECT_EQ(ParseHttpResponse(bytes.data(), bytes.size(), bodyOffset, length), HttpHead::Incomplete);
    // Given must be false here, so a number from an unfinished head is never reported to the
    // caller.
    EXPECT_FALSE(length.Given);
}

// ---- The description ----

// A description as the daemons write it, with `device` the root device's inside.
std::string Description(const std::string& device)
{
    // The wrapper is an XML declaration ending in CRLF, a root in the UPnP device namespace, a 1.0
    // specVersion, and one device element whose content is the text passed in, inserted unescaped.
    return "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
           "<specVersion><major>1</major><minor>0</minor></specVersion><device>" + device + "</device></root>";
}

std::string Fields(const std::string& name, const std::string& maker, const std::string& model)
{
    // Values are inserted raw, so callers can pass entities, CDATA or markup, and the parser sees
    // them as written. The order is name, maker, model.
    return "<friendlyName>" + name + "</friendlyName><manufacturer>" + maker + "</manufacturer><modelName>" + model +
           "</modelName>";
}

// minidlna 1.3.0's description, its icons and services shortened.
const std::string kMiniDlna =
    "<?xml version=\"1.0\"?>\r\n"
    "<root xmlns=\"urn:schemas-upnp-org:device-1-0\"><specVersion><major>1</major><minor>0</minor></specVersion>"
    "<device><deviceType>urn:schemas-upnp-org:device:MediaServer:1</deviceType><friendlyName>Living Room TV</friendlyName>"
    "<manufacturer>Justin Maggard</manufacturer><modelDescription>MiniDLNA on Linux</modelDescription>"
    "<modelName>Windows Media Connect compatible (MiniDLNA)</modelName><modelNumber>1.3.0</modelNumber>"
    "<serialNumber>00000000</serialNumber><UDN>uuid:4d696e69-444c-164e-9d41-b827eb2d1c50</UDN>"
    "<dlna:X_DLNADOC xmlns:dlna=\"urn:schemas-dlna-org:device-1-0\">DMS-1.50</dlna:X_DLNADOC>"
    "<presentationURL>/</presentationURL><iconList><icon><mimetype>image/png</mimetype><width>48</width>"
    "<height>48</height><depth>24</depth><url>/icons/sm.png</url></icon></iconList><serviceList><service>"
    "<serviceType>urn:schemas-upnp-org:service:ContentDirectory:1</serviceType>"
    "<serviceId>urn:upnp-org:serviceId:ContentDirectory</serviceId><controlURL>/ctl/ContentDir</controlURL>"
    "<eventSubURL>/evt/ContentDir</eventSubURL><SCPDURL>/ContentDir.xml</SCPDURL></service></serviceList>"
    "</device></root>";

// miniupnpd 2.3's gateway: the root's fields first, then two levels of embedded devices with
// their own names.
const std::string kMiniUpnpd =
    "<?xml version=\"1.0\"?>\n"
    "<root xmlns=\"urn:schemas-upnp-org:device-1-0\" configId=\"1337\">\n"
    "<specVersion><major>1</major><minor>1</minor></specVersion>\n"
    "<device>\n"
    "  <deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>\n"
    "  <friendlyName>Home Gateway</friendlyName>\n"
    "  <manufacturer>Example Networks</manufacturer>\n"
    "  <manufacturerURL>http://www.example.com/</manufacturerURL>\n"
    "  <modelDescription>Example router</modelDescription>\n"
    "  <modelName>HG-200</modelName>\n"
    "  <modelNumber>20260101</modelNumber>\n"
    "  <UDN>uuid:2a4b6c8d-1234-4abc-9def-0123456789ab</UDN>\n"
    "  <serviceList><service><serviceType>urn:schemas-upnp-org:service:Layer3Forwarding:1</serviceType>"
    "<serviceId>urn:upnp-org:serviceId:L3Forwarding1</serviceId><SCPDURL>/L3F.xml</SCPDURL>"
    "<controlURL>/ctl/L3F</controlURL><eventSubURL>/evt/L3F</eventSubURL></service></serviceList>\n"
    "  <deviceList><device>\n"
    "    <deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>\n"
    "    <friendlyName>WANDevice</friendlyName><manufacturer>MiniUPnP</manufacturer>\n"
    "    <modelName>WAN Device</modelName>\n"
    "    <deviceList><device>\n"
    "      <deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>\n"
    "      <friendlyName>WANConnectionDevice</friendlyName><manufacturer>MiniUPnP</manufacturer>\n"
    "      <modelName>MiniUPnPd</modelName>\n"
    "    </device></deviceList>\n"
    "  </device></deviceList>\n"
    "  <presentationURL>http://10.77.0.1/</presentationURL>\n"
    "</device>\n"
    "</root>\n";

// All the openings come first and then all the closings, so the nesting depth equals levels.
// Inside Description's root and device, Nested(30) reaches 2 + 30 = 32 elements and Nested(31)
// reaches 33.
std::string Nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text;
}

// This builds long runs of multi-byte characters or words, used for the cuts that count characters
// rather than bytes.
std::string Repeat(const std::string& text, size_t count)
{
    std::string all;
    for (size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

// found is the expected return of ReadUpnpDescription, and name, maker and model are the three
// expected fields, checked on both outcomes.
struct DescriptionCase {
    const char* what;
    std::string xml;
    bool found;
    std::string name;
    std::string maker;
    std::string model;
};

// This is shared by every description table. A failure message carries the case's what, so the row
// can be found.
void Check(const DescriptionCase& c)
{
    // An exact-size copy, so that ASan sees any read past the end.
    const std::vector<char> exact(c.xml.begin(), c.xml.end());
    UpnpDevice device;
    // All three fields start as "left over". Every expectation is an exact string, so a refused
    // document must empty all three fields, and a found one must set a missing field to "".
    device.FriendlyName = device.Manufacturer = device.ModelName = "left over";
    EXPECT_EQ(ReadUpnpDescription(exact.data(), exact.size(), device), c.found) << c.what;
    EXPECT_EQ(device.FriendlyName, c.name) << c.what;
    EXPECT_EQ(device.Manufacturer, c.maker) << c.what;
    EXPECT_EQ(device.ModelName, c.model) << c.what;
}

// Only the first device element directly inside the document element supplies fields, and only its
// direct children count, whatever comes before, between or after them.
TEST(UpnpDescription, ReadsTheRootDevicesOwnFields)
{
    // The embedded device has fields of its own. A reader that took the first friendlyName
    // anywhere in the document would return "Inner" instead of the root's values.
    const std::string embedded = "<deviceList><device>" + Fields("Inner", "Inner Co", "IN-1") + "</device></deviceList>";
    // For a repeated field, the first one wins. Namespace prefixes on elements are ignored.
    // Attributes may hold '>' and entities. Text after the closing root is not read. A device
    // below another element, a document element other than root, or text before the root makes the
    // result not found. An empty device is found with three empty fields.
    const DescriptionCase cases[] = {
        {"minidlna", kMiniDlna, true, "Living Room TV", "Justin Maggard", "Windows Media Connect compatible (MiniDLNA)"},
        {"miniupnpd", kMiniUpnpd, true, "Home Gateway", "Example Networks", "HG-200"},
        {"an embedded device before the root's fields", Description(embedded + Fields("TV", "Acme", "T1")), true, "TV", "Acme", "T1"},
        {"an embedded device between them",
         Description("<friendlyName>TV</friendlyName>" + embedded + "<manufacturer>Acme</manufacturer><modelName>T1</modelName>"),
         true, "TV", "Acme", "T1"},
        {"only embedded devices have fields", Description("<deviceType>x</deviceType>" + embedded), true, "", "", ""},
        {"fields directly in root",
         "<root>" + Fields("Root", "R", "R1") + "<device><friendlyName>TV</friendlyName></device></root>", true, "TV", "", ""},
        {"a second device in root", "<root><device><friendlyName>TV</friendlyName></device><device>" +
                                        Fields("Other", "O", "O1") + "</device></root>",
         true, "TV", "", ""},
        {"a field twice", Description("<friendlyName>First</friendlyName><friendlyName>Second</friendlyName>"), true, "First", "", ""},
        {"missing fields", Description("<friendlyName>TV</friendlyName>"), true, "TV", "", ""},
        {"empty fields", Description("<friendlyName/><manufacturer></manufacturer><modelName>  </modelName>"), true, "", "", ""},
        {"no fields", Description(""), true, "", "", ""},
        {"namespace prefixes",
         "<u:root xmlns:u=\"urn:schemas-upnp-org:device-1-0\"><u:device><u:friendlyName>NS TV</u:friendlyName>"
         "<x:manufacturer>Acme</x:manufacturer><modelName>T1</modelName></u:device></u:root>",
         true, "NS TV", "Acme", "T1"},
        {"attributes, a '>' and an entity in their values",
         Description("<friendlyName lang=\"en\" note='a>b' x = \"&amp;\">TV</friendlyName>"), true, "TV", "", ""},
        {"a byte order mark, comments and instructions around the root",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand -->\n<?pi x?>" +
             Description("<friendlyName>TV</friendlyName>") + "\n<!-- end -->\n",
         true, "TV", "", ""},
        {"white space in end tags", Description("<friendlyName>TV</friendlyName \n>"), true, "TV", "", ""},
        {"the rest after </root> is not read", Description("<friendlyName>TV</friendlyName>") + "<!DOCTYPE x><bad", true, "TV", "", ""},
        {"a device deeper than in root", "<root><x><device><friendlyName>TV</friendlyName></device></x></root>", false, "", "", ""},
        {"no device", "<root><specVersion><major>1</major></specVersion></root>", false, "", "", ""},
        {"an empty device", "<root><device/></root>", true, "", "", ""},
        {"another document element", "<scpd><device><friendlyName>TV</friendlyName></device></scpd>", false, "", "", ""},
        {"an empty root", "<root/>", false, "", "", ""},
        {"an empty root, then another", "<root/><root><device><friendlyName>TV</friendlyName></device></root>", false, "", "", ""},
        {"text before the root", "HTTP/1.1 200 OK\r\n\r\n" + Description("<friendlyName>TV</friendlyName>"), false, "", "", ""},
        {"empty", "", false, "", "", ""},
    };
    // Each row is checked on its own through Check, with its own sentinels.
    for (const DescriptionCase& c : cases)
        Check(c);
}

// Any DOCTYPE or entity declaration refuses the whole document, whatever its letter case. So do
// unbalanced or crossed tags, bad attributes or names, and comments, CDATA or instructions left
// open.
TEST(UpnpDescription, RefusesDeclarationsAndBrokenStructure)
{
    const std::string fields = Fields("TV", "Acme", "T1");
    // Each entity level repeats the previous one four times, so &lol3; would stand for 16 copies
    // of "lol" if it were expanded; the document must be refused instead.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;\">]>";
    // The depth bound lies between 32 and 33 nested elements, counted as the Nested comment shows.
    // 100000 levels must be refused in the same way. A name of 200 letters is too long.
    const DescriptionCase cases[] = {
        {"nested entities", laughs + Description("<friendlyName>&lol3;</friendlyName>"), false, "", "", ""},
        {"a plain DOCTYPE", "<!DOCTYPE root>" + Description(fields), false, "", "", ""},
        {"an external entity",
         "<!DOCTYPE root [<!ENTITY x SYSTEM \"http://10.77.0.99/x\">]>" + Description("<friendlyName>&x;</friendlyName>"),
         false, "", "", ""},
        {"an entity declared inside the document", Description("<!ENTITY x \"y\">" + fields), false, "", "", ""},
        {"a DOCTYPE in small letters", "<!doctype root>" + Description(fields), false, "", "", ""},
        {"an end tag that does not match", Description("<friendlyName>TV</friendlyname>"), false, "", "", ""},
        {"crossed elements", Description("<friendlyName><b>TV</friendlyName></b>"), false, "", "", ""},
        {"another prefix in the end tag", "<u:root><u:device>" + fields + "</device></u:root>", false, "", "", ""},
        {"an end tag too many", Description(fields + "</x>"), false, "", "", ""},
        {"an end tag first", "</root>" + Description(fields), false, "", "", ""},
        {"no end tags", "<root><device>" + fields, false, "", "", ""},
        {"32 elements deep", Description(fields + Nested(30)), true, "TV", "Acme", "T1"},
        {"33 elements deep", Description(fields + Nested(31)), false, "", "", ""},
        {"100000 elements deep", Description(fields + Nested(100000)), false, "", "", ""},
        {"an attribute without quotes", Description("<friendlyName lang=en>TV</friendlyName>"), false, "", "", ""},
        {"an attribute without a value", Description("<friendlyName hidden>TV</friendlyName>"), false, "", "", ""},
        {"a '<' in an attribute", Description("<friendlyName a=\"<b>\">TV</friendlyName>"), false, "", "", ""},
        {"an attribute run into the name", Description("<friendlyName\"x\">TV</friendlyName>"), false, "", "", ""},
        {"a tag that is not one", Description("<friendlyName>TV</friendlyName>< device>"), false, "", "", ""},
        {"a tag name starting with a digit", Description("<1x/>" + fields), false, "", "", ""},
        {"a name too long", Description("<" + std::string(200, 'x') + "/>" + fields), false, "", "", ""},
        {"a comment never closed", Description(fields + "<!-- and then"), false, "", "", ""},
        {"a CDATA section never closed", Description("<friendlyName><![CDATA[TV</friendlyName>"), false, "", "", ""},
        {"an instruction never closed", "<?xml version=\"1.0\"<root><device>" + fields + "</device></root>", false, "", "", ""},
        {"CDATA outside the root", "<![CDATA[x]]>" + Description(fields), false, "", "", ""},
        {"a tag cut in its attributes", "<root><device><friendlyName a=\"x", false, "", "", ""},
    };
    // Each row goes through Check, so a refused row must also leave the three fields empty.
    for (const DescriptionCase& c : cases)
        Check(c);
}

TEST(UpnpDescription, ATruncatedDocumentIsRefusedWhereverItEnds)
{
    // Acceptance needs the whole first "</root>", so the cut-off point is the offset just past it.
    const std::string end = "</root>";
    // The document ends in "</root>\n", so whole is one less than its size. The loop below stops
    // before the full size, so its last prefix is the only one expected to be found.
    const size_t whole = kMiniUpnpd.find(end) + end.size();
    // Every prefix length is tried, so a cut inside a tag, a value, a comment or a line break is
    // covered.
    for (size_t size = 0; size < kMiniUpnpd.size(); ++size) {
        const std::vector<char> exact(kMiniUpnpd.begin(), kMiniUpnpd.begin() + static_cast<std::ptrdiff_t>(size));
        UpnpDevice device;
        EXPECT_EQ(ReadUpnpDescription(exact.data(), exact.size(), device), size >= whole) << size << " bytes";
        // When the document is cut before "</root>", the fields read so far must not leak out.
        if (size < whole) {
            EXPECT_EQ(device.FriendlyName, "") << size << " bytes";
            EXPECT_EQ(device.ModelName, "") << size << " bytes";
        }
    }
}

// Character references and CDATA become text. An unknown named entity, or a numeric reference to
// 0, a surrogate, anything past U+10FFFF or a control, empties only its own field, and the
// document is still found.
TEST(UpnpDescription, DecodesReferencesAndCdataAsText)
{
    // The name helper places a value as the root's friendlyName, so the other two fields stay "".
    const auto name = [](const std::string& value) { return Description("<friendlyName>" + value + "</friendlyName>"); };
    // The model helper does the same for modelName.
    const auto model = [](const std::string& value) { return Description("<modelName>" + value + "</modelName>"); };
    // '&' is kept as text when no name and ';' follow within a short reach, so "&abcdefghijk;"
    // stays as it is. A numeric reference with too many digits, a capital X, or a stray letter
    // spoils the field. &#9; and &#10; are folded like white space, so "A&#9;&#10;B" gives "A B".
    const DescriptionCase cases[] = {
        {"the five entities", name("Tom &amp; Jerry&apos;s &quot;TV&quot;"), true, "Tom & Jerry's \"TV\"", "", ""},
        {"markup by entities stays text", name("&lt;b&gt;TV&lt;/b&gt;"), true, "<b>TV</b>", "", ""},
        {"a decimal reference", name("Caf&#233;"), true, "Caf\xC3\xA9", "", ""},
        {"hex references", name("&#x4E2D;&#x6587; &#x1F4FA;"), true, "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x93\xBA", "", ""},
        {"hex digits in capitals, leading zeros", name("&#x004a;&#x004A;&#0065;"), true, "JJA", "", ""},
        {"the highest character", name("&#x10FFFF;"), true, "\xF4\x8F\xBF\xBF", "", ""},
        {"a tab by reference is a space", name("A&#9;&#10;B"), true, "A B", "", ""},
        {"CDATA", name("<![CDATA[Tom & <Jerry>]]>"), true, "Tom & <Jerry>", "", ""},
        {"no references in CDATA", name("<![CDATA[&amp;]]>"), true, "&amp;", "", ""},
        {"text and CDATA together", name("A <![CDATA[<B>]]> C"), true, "A <B> C", "", ""},
        {"a comment inside", name("Living<!-- hidden -->Room"), true, "LivingRoom", "", ""},
        {"white space folded and trimmed", name("\r\n   Living \t\r\n Room  \n"), true, "Living Room", "", ""},
        {"an unknown entity", name("A&nbsp;B"), true, "", "", ""},
        {"an unknown entity spoils only its field",
         Description("<friendlyName>&copy;</friendlyName><manufacturer>Acme</manufacturer>"), true, "", "Acme", ""},
        {"an ampersand alone is text", name("Tom & Jerry"), true, "Tom & Jerry", "", ""},
        {"a model with a raw ampersand, as a NAS names itself", model("R&N:DGND3700"), true, "", "", "R&N:DGND3700"},
        {"ampersands that start no reference", name("AT&T &&amp; &1 &#38;&"), true, "AT&T && &1 &&", "", ""},
        {"a name without its ';' is text", name("Tom &amp Jerry"), true, "Tom &amp Jerry", "", ""},
        {"a ';' past the longest reference", name("A&abcdefghijk;"), true, "A&abcdefghijk;", "", ""},
        {"an unknown entity still spoils", name("AT&T;"), true, "", "", ""},
        {"a reference to 0", name("A&#0;"), true, "", "", ""},
        {"a reference to a surrogate", name("A&#xD800;"), true, "", "", ""},
        {"a reference past U+10FFFF", name("A&#x110000;"), true, "", "", ""},
        {"a reference far past it", name("A&#99999999;"), true, "", "", ""},
        {"a reference to a control", name("A&#1;"), true, "", "", ""},
        {"a reference to ESC", name("&#x1b;[2J"), true, "", "", ""},
        {"a reference to DEL", name("A&#127;"), true, "", "", ""},
        {"a reference to a C1 control", name("A&#x85;"), true, "", "", ""},
        {"no digits", name("A&#;"), true, "", "", ""},
        {"no hex digits", name("A&#x;"), true, "", "", ""},
        {"a capital X", name("A&#X41;"), true, "", "", ""},
        {"a letter in a decimal reference", name("A&#6a;"), true, "", "", ""},
        {"too long a reference", name("A&#x00000000041;"), true, "", "", ""},
    };
    // The expected values are exact bytes, so each decoded character must come out in UTF-8.
    for (const DescriptionCase& c : cases)
        Check(c);
}

// All three fields keep at most 64 characters. A longer value is cut to 61 characters plus "...",
// unless a space at or past the middle lets it end at a whole word without "...". Bytes that are
// not UTF-8 become '?' one byte at a time and count as characters. Any control character empties
// the field, even past the cut.
TEST(UpnpDescription, KeepsValuesCleanAndShort)
{
    // These helpers are the same as in the references test: one field each, the others left empty.
    const auto name = [](const std::string& value) { return Description("<friendlyName>" + value + "</friendlyName>"); };
    const auto model = [](const std::string& value) { return Description("<modelName>" + value + "</modelName>"); };
    // Worked cuts. 64 X + " YZ" gives 64 X with no "...". For "A " + 70 B, backing up to the space
    // would keep only 2 characters, so the word is cut: 2 + 59 + 3 = 64. 60 C + " " + 70 D ends at
    // the space, after the middle, giving 60 C. 29 C + " " + 70 D has its space before the middle,
    // so 29 + 1 + 31 + "..." = 64.
    const DescriptionCase cases[] = {
        {"UTF-8 kept", name("K\xC3\xBC" "che \xE4\xB8\xAD"), true, "K\xC3\xBC" "che \xE4\xB8\xAD", "", ""},
        {"Latin-1", name("Caf\xE9 cr\xE8me"), true, "Caf? cr?me", "", ""},
        {"a sequence cut by the end", name("Ab\xC3"), true, "Ab?", "", ""},
        {"a sequence cut by a letter", name("\xE4\xB8X"), true, "??X", "", ""},
        {"an overlong slash", name("a\xC0\xAF" "b"), true, "a??b", "", ""},
        {"an overlong three-byte form", name("\xE0\x80\xAF"), true, "???", "", ""},
        {"a surrogate in UTF-8", name("\xED\xA0\x80"), true, "???", "", ""},
        {"past U+10FFFF", name("\xF4\x90\x80\x80"), true, "????", "", ""},
        {"bytes that start nothing", name("\xFF\xFE\x80"), true, "???", "", ""},
        {"an escape sequence", name("\x1B[31mRed"), true, "", "", ""},
        {"a control byte", name("Living\x01Room"), true, "", "", ""},
        {"a NUL", name(std::string("TV\0x", 4)), true, "", "", ""},
        {"DEL", name("TV\x7F"), true, "", "", ""},
        {"a C1 control in UTF-8", name("A\xC2\x85" "B"), true, "", "", ""},
        {"a control in CDATA", name("<![CDATA[A\x07]]>"), true, "", "", ""},
        {"a control past the cut", name(std::string(100, 'A') + "\x01"), true, "", "", ""},
        {"a control spoils only its field", Description("<friendlyName>\x1B</friendlyName><modelName>T1</modelName>"), true,
         "", "", "T1"},
        {"an element inside the value", Description("<friendlyName>My <b>TV</b></friendlyName><manufacturer>Acme</manufacturer>"),
         true, "", "Acme", ""},
        {"an empty element inside the value", name("My<br/>TV"), true, "", "", ""},
        {"one long word cut with an ellipsis", name(std::string(100, 'N')), true, std::string(61, 'N') + "...", "", ""},
        {"a name of 64", name(std::string(64, 'N')), true, std::string(64, 'N'), "", ""},
        {"a maker of 65", Description("<manufacturer>" + std::string(65, 'M') + "</manufacturer>"), true, "",
         std::string(61, 'M') + "...", ""},
        {"a model of 64", model(std::string(64, 'X')), true, "", "", std::string(64, 'X')},
        {"a model of 40, once cut at 32", model(std::string(40, 'X')), true, "", "", std::string(40, 'X')},
        {"cut at a character, not a byte", name(Repeat("\xC3\xA9", 70)), true, Repeat("\xC3\xA9", 61) + "...", "", ""},
        {"four-byte characters", model(Repeat("\xF0\x9F\x93\xBA", 65)), true, "", "", Repeat("\xF0\x9F\x93\xBA", 61) + "..."},
        {"bad bytes count as characters", model(std::string(70, '\xE9')), true, "", "", std::string(61, '?') + "..."},
        {"a cut where a word ends", model(std::string(64, 'X') + " YZ"), true, "", "", std::string(64, 'X')},
        {"a cut after a space is trimmed", model(std::string(63, 'X') + " YZ"), true, "", "", std::string(63, 'X')},
        // Eleven words of 5 and their 10 spaces are 65 characters: the eleventh goes whole.
        {"a cut inside a word goes back to its start", model(Repeat("Alpha ", 11)), true, "", "",
         Repeat("Alpha ", 9) + "Alpha"},
        {"a last word longer than half the field", model("A " + std::string(70, 'B')), true, "", "",
         "A " + std::string(59, 'B') + "..."},
        {"a last word cut back to the space before it", model(std::string(60, 'C') + " " + std::string(70, 'D')), true,
         "", "", std::string(60, 'C')},
        {"a last word cut where the space stands before half", model(std::string(29, 'C') + " " + std::string(70, 'D')),
         true, "", "", std::string(29, 'C') + " " + std::string(31, 'D') + "..."},
        {"leading white space does not count", model(std::string(50, ' ') + std::string(64, 'X')), true, "", "",
         std::string(64, 'X')},
        {"folded white space counts once", model("A" + std::string(50, ' ') + "B"), true, "", "", "A B"},
        {"thousands of characters", name(std::string(100000, 'x')), true, std::string(61, 'x') + "...", "", ""},
    };
    // Each row goes through Check, so the field spoiled by a control shows up as "" while the
    // other fields keep their values.
    for (const DescriptionCase& c : cases)
        Check(c);
}

// Invisible characters that turn text around or hide in it count as control characters: a
// name that shows "TV" may hold U+202E and read backwards, or differ from "TV" unseen.
TEST(UpnpDescription, UnicodeFormatCharactersSpoilAFieldAsAControlDoes)
{
    // modelName M1 sits beside every name, so each case shows that only the friendlyName is
    // emptied and the document is still found.
    const auto name = [](const std::string& value) {
        return Description("<friendlyName>" + value + "</friendlyName><modelName>M1</modelName>");
    };
    // Each in UTF-8 as the Unicode charts give it, and as a reference.
    const struct {
        const char* what;
        const char* utf8;
        const char* reference;
    } spoiling[] = {
        {"right-to-left override U+202E", "\xE2\x80\xAE", "&#x202E;"},
        {"left-to-right embedding U+202A", "\xE2\x80\xAA", "&#8234;"},
        {"zero width space U+200B", "\xE2\x80\x8B", "&#x200b;"},
        {"right-to-left mark U+200F", "\xE2\x80\x8F", "&#x200F;"},
        {"word joiner U+2060", "\xE2\x81\xA0", "&#x2060;"},
        {"invisible plus U+2064", "\xE2\x81\xA4", "&#x2064;"},
        {"left-to-right isolate U+2066", "\xE2\x81\xA6", "&#x2066;"},
        {"nominal digit shapes U+206F", "\xE2\x81\xAF", "&#x206F;"},
        {"byte order mark U+FEFF inside", "\xEF\xBB\xBF", "&#65279;"},
        {"soft hyphen U+00AD", "\xC2\xAD", "&#173;"},
        {"Arabic letter mark U+061C", "\xD8\x9C", "&#x61C;"},
        {"Mongolian vowel separator U+180E", "\xE1\xA0\x8E", "&#x180E;"},
        {"interlinear annotation U+FFF9", "\xEF\xBF\xB9", "&#xFFF9;"},
        {"line separator U+2028", "\xE2\x80\xA8", "&#x2028;"},
        {"paragraph separator U+2029", "\xE2\x80\xA9", "&#x2029;"},
        {"a tag character U+E0041", "\xF3\xA0\x81\x81", "&#xE0041;"},
        {"language tag U+E0001", "\xF3\xA0\x80\x81", "&#xE0001;"},
        {"musical symbol begin beam U+1D173", "\xF0\x9D\x85\xB3", "&#x1D173;"},
    };
    // Each format character is tried three ways: raw, as a reference, and after 80 letters. The
    // last way puts it past the 64-character cut and checks that the whole value is still
    // examined.
    for (const auto& c : spoiling) {
        Check({c.what, name(std::string("Living ") + c.utf8 + "Room"), true, "", "", "M1"});
        Check({c.what, name(std::string("Living ") + c.reference + "Room"), true, "", "", "M1"});
        // The 80 letters alone would be cut to 61 + "...", but the expected value is "", so
        // spoiling wins over cutting.
        Check({c.what, name(std::string(80, 'x') + c.utf8), true, "", "", "M1"});  // past the cut too
    }
    // Their neighbours are plain characters.
    const DescriptionCase kept[] = {
        {"U+200A hair space", name("A\xE2\x80\x8A" "B"), true, "A\xE2\x80\x8A" "B", "", "M1"},
        {"U+2010 hyphen", name("A\xE2\x80\x90" "B"), true, "A\xE2\x80\x90" "B", "", "M1"},
        {"U+2027 hyphenation point", name("A&#x2027;B"), true, "A\xE2\x80\xA7" "B", "", "M1"},
        {"U+202F narrow no-break space", name("A&#x202F;B"), true, "A\xE2\x80\xAF" "B", "", "M1"},
        {"U+2070 superscript zero", name("A&#x2070;"), true, "A\xE2\x81\xB0", "", "M1"},
        {"U+FEFE", name("A&#xFEFE;"), true, "A\xEF\xBB\xBE", "", "M1"},
        {"U+00AC not sign", name("A\xC2\xAC"), true, "A\xC2\xAC", "", "M1"},
        {"a byte order mark before the document", "\xEF\xBB\xBF" + name("TV"), true, "TV", "", "M1"},
    };
    // Each kept row goes through Check; its name must come back exactly as written.
    for (const DescriptionCase& c : kept)
        Check(c);
}

// Makers and models as real devices' descriptions give them, then made-up ones for the forms
// and the words that must stay.
TEST(UpnpDescription, TheDescriptionCellNamesMakerAndModelOnceWithoutTheCompanyForm)
{
    // maker and model go straight into the device, skipping the XML reader, and shown is the
    // combined text expected from UpnpDeviceDescription.
    struct Case {
        std::string maker;
        std::string model;
        std::string shown;
    };
    // The friendly name is ignored. Trailing company forms are dropped from the maker, one after
    // another, so "Example GmbH & Co. KG" gives "Example", but a maker made only of forms keeps
    // its first word: "Inc. Co." gives "Inc.". The maker is left out when the model repeats one of
    // its words whole in any case, as "Compact systems 2" does for "Example Audio Systems", or
    // when it is a web address and there is a model. "The" shared by "The Example Company" and
    // "The Box" keeps both, and "Acmeplex" does not match "Acme".
    const Case cases[] = {
        // The company form left out.
        {"Belkin International Inc.", "Dimmer", "Belkin International Dimmer"},
        {"Yamaha Corporation", "R-N602", "Yamaha R-N602"},
        {"Huawei Technologies Co., Ltd.", "HG531 V1", "Huawei Technologies HG531 V1"},
        {"Elgato Systems GmbH", "EyeTV Netstream Sat", "Elgato Systems EyeTV Netstream Sat"},
        {"Synology Inc.", "DS920+", "Synology DS920+"},
        {"Microsoft Corporation", "Windows Media Player Sharing", "Microsoft Windows Media Player Sharing"},
        // The maker said once.
        {"Royal Philips Electronics", "Philips hue bridge 2012", "Philips hue bridge 2012"},
        {"http://www.makemkv.com", "MakeMKV v1.7.4", "MakeMKV v1.7.4"},
        {"NETGEAR, Inc.", "NETGEAR Nighthawk X4 AC2350 Smart WiFi Router", "NETGEAR Nighthawk X4 AC2350 Smart WiFi Router"},
        {"Sonos, Inc.", "Sonos Play:5", "Sonos Play:5"},
        {"Synology", "Synology DS920+", "Synology DS920+"},
        {"SYNOLOGY", "synology ds920+", "synology ds920+"},
        {"Acme, Inc.", "ACME-R7", "ACME-R7"},
        {"Acme", "Acme", "Acme"},
        {"Z\xC3\xBCrich AG", "Z\xC3\xBCrich Box", "Z\xC3\xBCrich Box"},
        {"Example Audio Systems", "Compact systems 2", "Compact systems 2"},
        {"https://example.com/tv", "T1", "T1"},
        {"www.example.com", "T1", "T1"},
        {"example.com", "T1", "T1"},
        {"Example.co.uk", "T1", "T1"},
        {"http://www.example.com", "", "http://www.example.com"},
        // Every form, and forms that follow one another.
        {"Example S.A.", "X1", "Example X1"},
        {"Example B.V.", "X1", "Example X1"},
        {"Example S.p.A.", "X1", "Example X1"},
        {"Example Pty Ltd", "X1", "Example X1"},
        {"Example (Pty) Ltd.", "X1", "Example X1"},
        {"Example plc", "X1", "Example X1"},
        {"Example LLC", "X1", "Example X1"},
        {"Example Corp.", "X1", "Example X1"},
        {"Example Limited", "X1", "Example X1"},
        {"Example Incorporated", "X1", "Example X1"},
        {"Example AG", "X1", "Example X1"},
        {"Shenzhen Example Co.,Ltd.", "X1", "Shenzhen Example X1"},
        {"Shenzhen Example Co.Ltd", "X1", "Shenzhen Example X1"},
        {"Example GmbH & Co. KG", "X1", "Example X1"},
        {"EXAMPLE CO., LTD", "X1", "EXAMPLE X1"},
        {"Example Inc.", "", "Example"},
        // What stays.
        {"GmbH", "X1", "GmbH X1"},
        {"Inc. Co.", "X1", "Inc. X1"},
        {"Example Networks", "HG-200", "Example Networks HG-200"},
        {"Justin Maggard", "Windows Media Connect compatible", "Justin Maggard Windows Media Connect compatible"},
        {"Sony", "Sonya 5", "Sony Sonya 5"},
        {"Acme Labs", "Acmeplex", "Acme Labs Acmeplex"},
        {"D-Link Corporation", "DIR-615", "D-Link DIR-615"},
        {"The Example Company", "The Box", "The Example Company The Box"},
        {"Incomplete Devices", "Incorporated X", "Incomplete Devices Incorporated X"},
        {"Example Co", "Co-Pilot", "Example Co-Pilot"},
        {"Example.", "T1", "Example. T1"},
        {"Example 3.0", "T1", "Example 3.0 T1"},
        {"Acme", "", "Acme"},
        {"", "T1", "T1"},
        {"", "", ""},
    };
    // Every case sets the fields directly, so only the combining rules are at work here.
    for (const Case& c : cases) {
        UpnpDevice device;
        // "ignored" never appears in any expected text, which shows that the friendly name takes
        // no part in the combined cell.
        device.FriendlyName = "ignored";
        device.Manufacturer = c.maker;
        device.ModelName = c.model;
        EXPECT_EQ(UpnpDeviceDescription(device), c.shown) << c.maker << " / " << c.model;
    }
}

// The cell from the document: long models cut where a user reads them as cut, a raw '&'.
TEST(UpnpDescription, TheDescriptionCellFromTheDocumentReadsWhole)
{
    // Here the values pass through ReadUpnpDescription first, so entity decoding and the
    // 64-character cut happen before maker and model are combined.
    struct Case {
        std::string maker;
        std::string model;
        std::string shown;
    };
    // "R&amp;N" and a raw "R&N" both come out as "R&N". "EM-" followed by 70 nines has no space to
    // fall back to, so it becomes 3 + 58 characters plus "..."; the maker drops its "Corporation"
    // form.
    const Case cases[] = {
        {"NETGEAR", "Nighthawk X4 AC2350 Smart WiFi Router", "NETGEAR Nighthawk X4 AC2350 Smart WiFi Router"},
        {"", "Residential Livebox,(DSL,WAN Ethernet)", "Residential Livebox,(DSL,WAN Ethernet)"},
        {"NETGEAR", "R&amp;N:DGND3700", "NETGEAR R&N:DGND3700"},
        {"NETGEAR", "R&N:DGND3700", "NETGEAR R&N:DGND3700"},
        {"Example &amp; Sons Ltd.", "X1", "Example & Sons X1"},
        // 70 characters: the model's last word does not fit in 64.
        {"Example Media", "Media Server for the living room, the kitchen and the upstairs bedroom",
         "Media Server for the living room, the kitchen and the upstairs"},
        {"Example Media Corporation", "EM-" + std::string(70, '9'), "Example Media EM-" + std::string(58, '9') + "..."},
    };
    for (const Case& c : cases) {
        // The friendly name is fixed at "TV", and only the maker and model change from row to row.
        const std::string xml = Description(Fields("TV", c.maker, c.model));
        UpnpDevice device;
        // ASSERT ends this test if the reader refuses the document, since the combined cell would
        // then say nothing about the cut.
        ASSERT_TRUE(ReadUpnpDescription(xml.data(), xml.size(), device)) << c.model;
        EXPECT_EQ(UpnpDeviceDescription(device), c.shown) << c.maker << " / " << c.model;
    }
}

// ---- Mutated input ----

std::string Mutate(std::string text, std::mt19937& random)
{
    // These fragments are the ones the parsers treat specially: tag and reference openers, CDATA
    // and comment delimiters, a DOCTYPE, device structure, a quote, a lone UTF-8 lead byte, line
    // ends and LOCATION pieces. Inserting them reaches the special branches far more often than
    // random bytes would.
    static const char* const kPieces[] = {"<", ">", "/>", "</", "&", ";", "&#x", "&amp;", "<![CDATA[", "]]>", "<!--", "-->",
                                          "<!DOCTYPE x>", "<device>", "</device>", "<deviceList>", "\"", "\xC3", "\r\n",
                                          "\n\n", ":", "LOCATION: ", "http://10.77.0.11:", "/", "@"};
    // Each call makes between 1 and 4 edits, drawn from the shared generator, so one seed fixes
    // every mutation in a run.
    const int edits = 1 + static_cast<int>(random() % 4);
    // Once an edit empties the text, the loop stops, because the position below takes a remainder
    // by the size.
    for (int e = 0; e < edits && !text.empty(); ++e) {
        // at is always below the current size, so the one-byte edits stay in range and the
        // insertions never go past the end.
        const size_t at = random() % text.size();
        switch (random() % 6) {
        case 0: text[at] = static_cast<char>(random()); break;
        case 1: text[at] = static_cast<char>(text[at] ^ (1 << (random() % 8))); break;
        // This cut can drop the text to nothing, which ends the edits early.
        case 2: text.resize(at); break;
        case 3: text.insert(at, kPieces[random() % (sizeof(kPieces) / sizeof(kPieces[0]))]); break;
        // erase clamps its count at the end of the string, so removing up to 16 bytes near the end
        // is safe.
        case 4: text.erase(at, 1 + random() % 16); break;
        // Up to 63 bytes are copied from a random place; substr clamps the count at the end of the
        // string.
        default: text.insert(at, text.substr(random() % text.size(), random() % 64)); break;
        }
    }
    return text;
}

// What each mode of the LAN's hostile UPnP device sends (tests/native/hostile_corpus.py):
// its search answers, and its answers to the description's GET; descriptions are these
// answers' bodies. Each is cut to 16 KiB, past which only the huge mode's comment goes on
// (it would make the run several times longer).
struct HostileCorpus {
    // answers holds the SSDP datagrams, responses holds the full HTTP responses, and descriptions
    // holds the bodies of those same responses, each cut to kCorpusBytes.
    std::vector<std::string> answers, responses, descriptions;
};
constexpr size_t kCorpusBytes = 16 * 1024;

// The directory named by UPNP_CORPUS is read whole. Files starting with "answer-" become answers,
// files starting with "http-" give both a response and its body, and all other files are ignored.
HostileCorpus ReadHostileCorpus()
{
    HostileCorpus corpus;
    for (const auto& entry : std::filesystem::directory_iterator(UPNP_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = entry.path().filename().string();
        // rfind with a start position of 0 can match only at index 0, so this is a prefix test.
        if (name.rfind("answer-", 0) == 0) {
            corpus.answers.push_back(bytes);
        } else if (name.rfind("http-", 0) == 0) {
            const size_t head = bytes.find("\r\n\r\n");
            // The body is everything after the first CRLF blank line. Without one the whole file
            // counts as the body. It is taken before the response itself is cut, so a head longer
            // than 16 KiB still yields its body.
            std::string body = head == std::string::npos ? bytes : bytes.substr(head + 4);
            body.resize(std::min(body.size(), kCorpusBytes));
            bytes.resize(std::min(bytes.size(), kCorpusBytes));
            corpus.responses.push_back(bytes);
            corpus.descriptions.push_back(body);
        }
    }
    // The order of directory entries is not fixed, so sorting makes the round-robin selection
    // below depend on the seed alone.
    std::sort(corpus.answers.begin(), corpus.answers.end());  // the seed alone decides a run
    std::sort(corpus.responses.begin(), corpus.responses.end());
    std::sort(corpus.descriptions.begin(), corpus.descriptions.end());
    return corpus;
}

// VANTREL_MUTATION_SEED repeats a run (each failure says its seed); without it every run takes
// a seed of its own. VANTREL_MUTATION_ROUNDS runs longer on demand.
uint32_t MutationSeed()
{
    // An empty variable counts as unset. strtoul reads base-10 digits and gives 0 when none lead
    // the text, and the cast keeps the low 32 bits of a larger value.
    const char* seed = std::getenv("VANTREL_MUTATION_SEED");
    return seed && *seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : std::random_device()();
}

int MutationRounds()
{
    const char* rounds = std::getenv("VANTREL_MUTATION_ROUNDS");
    // An unset or empty variable means 40000 rounds; text without leading digits gives 0 rounds.
    return rounds && *rounds ? std::atoi(rounds) : 40000;
}

// A LOCATION taken must name the answering host itself, checked here apart from the parser:
// "http://" in any case, then 10.77.0.11 and nothing more of a host.
bool LeadsToTheDevice(const std::string& location)
{
    std::string scheme = location.substr(0, 7);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string host = "10.77.0.11";
    // The compare is reached only after the scheme matched, so the location has at least 7 bytes
    // and position 7 is valid. The index past the host is read only when the size check fails and
    // the compare has shown at least 17 bytes, so the location is longer than 17 and that byte
    // exists.
    return scheme == "http://" && location.compare(7, host.size(), host) == 0 &&
           (location.size() == 7 + host.size() || location[7 + host.size()] == ':' || location[7 + host.size()] == '/');
}

// The fetch hands the parser the bytes so far after every read, and takes its first answer
// that is not Incomplete: each prefix must give Incomplete or what the whole response gives.
// Past `checked` bytes a prefix is only taken every so often, to keep the run short; none past
// the head's bound, which decides by then.
void ExpectEveryPrefixIncompleteOrFinal(const std::vector<uint8_t>& response, size_t checked)
{
    // The decision on the whole response is the reference that every decisive prefix is compared
    // with.
    size_t finalOffset = 0;
    HttpBodyLength finalLength;
    const HttpHead final = ParseHttpResponse(response.data(), response.size(), finalOffset, finalLength);
    // Prefixes stop at kMaxHttpHeadBytes bytes, since by then the head must have been accepted or
    // refused, or else it is over the bound.
    const size_t last = std::min(response.size(), kMaxHttpHeadBytes + 1);
    // The first checked bytes advance one at a time, then in steps of 509, so the later bytes are
    // still sampled at many different positions.
    for (size_t size = 0; size < last; size += size < checked ? 1 : 509) {
        size_t offset = 0;
        HttpBodyLength length;
        const HttpHead head = ParseHttpResponse(response.data(), size, offset, length);
        // A prefix that still waits is allowed at any length; only a decision must agree with the
        // whole.
        if (head == HttpHead::Incomplete)
            continue;
        // ASSERT stops at the first disagreement and prints the whole response, so the case can be
        // reproduced.
        ASSERT_EQ(head, final) << "after " << size << " of " << response.size() << " bytes of\n"
                               << testing::PrintToString(std::string(response.begin(), response.end()));
        // An early Accepted must also give the same body offset and Content-Length as the whole
        // response. A later byte may not change a head that has already been taken.
        if (head == HttpHead::Accepted) {
            ASSERT_EQ(offset, finalOffset) << "after " << size << " bytes";
            ASSERT_EQ(length.Given, finalLength.Given) << "after " << size << " bytes";
            ASSERT_EQ(length.Bytes, finalLength.Bytes) << "after " << size << " bytes";
        }
    }
}

// Nothing may read outside its bytes (the sanitizers stop the test), and what comes out is
// clean and within its bounds.
TEST(UpnpParsers, MutatedInputGivesCleanBoundedResultsOrNone)
{
    // The seed is fixed once, before the corpus is read, so printing it is enough to repeat the
    // run.
    const uint32_t seed = MutationSeed();
    const int rounds = MutationRounds();
    // SCOPED_TRACE adds the seed setting to every failure raised in this test, including those
    // inside the helpers.
    SCOPED_TRACE("VANTREL_MUTATION_SEED=" + std::to_string(seed));
    // The seed is printed even when the run passes, so a later failure in another run can be
    // compared with it.
    std::printf("mutation run: seed %u, %d rounds\n", seed, rounds);
    HostileCorpus corpus = ReadHostileCorpus();
    // ASSERT ends the test when the corpus directory is missing or short, since the mutations
    // would otherwise start from the hand-written inputs alone.
    ASSERT_GE(corpus.responses.size(), 13u) << "the hostile device's modes, from " << UPNP_CORPUS;
    // There are three hand-made starting points. Two are the sample descriptions. The third mixes
    // an entity, a numeric reference, CDATA, a byte that is not UTF-8, tab and edge spaces, a
    // comment and an extra element.
    std::vector<std::string> descriptions = {
        kMiniDlna,
        kMiniUpnpd,
        Description(Fields("Tom &amp; &#x4E2D; <![CDATA[<b>]]>", "Caf\xE9", "  A\tB  ") + "<!-- c --><x a='1'/>"),
    };
    descriptions.insert(descriptions.end(), corpus.descriptions.begin(), corpus.descriptions.end());
    // The third answer is an HTTP response with a body, so the same bytes exercise both the SSDP
    // reader and the HTTP head reader.
    std::vector<std::string> answers = {
        "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\nLOCATION: http://10.77.0.11:8200/rootDesc.xml\r\n\r\n",
        "HTTP/1.0 200 OK\nlocation: HTTP://10.77.0.11/d.xml\n\n",
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: identity\r\n\r\n<root/>",
    };
    answers.insert(answers.end(), corpus.answers.begin(), corpus.answers.end());
    // The corpus's full responses join the answers, so each round's mutated bytes go through
    // ParseSsdpAnswer and ParseHttpResponse alike.
    answers.insert(answers.end(), corpus.responses.begin(), corpus.responses.end());
    // One mt19937 seeded once drives every Mutate call, so the run is reproduced when the seed and
    // the sorted corpus are the same.
    std::mt19937 random(seed);
    // HasFatalFailure stops the loop after an ASSERT fails, here or in the prefix helper, instead
    // of running the remaining rounds.
    for (int round = 0; round < rounds && !HasFatalFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Inputs are taken in turn by the round number, so every starting document is mutated
        // about equally often.
        const std::string xml = Mutate(descriptions[round % descriptions.size()], random);
        const std::vector<char> exactXml(xml.begin(), xml.end());
        UpnpDevice device;
        const bool found = ReadUpnpDescription(exactXml.data(), exactXml.size(), device);
        // A document that is not found must leave all three fields empty, as the truncation test
        // also requires.
        EXPECT_TRUE(found || (device.FriendlyName.empty() && device.Manufacturer.empty() && device.ModelName.empty()));
        EXPECT_TRUE(IsCleanText(device.FriendlyName, kMaxFriendlyNameChars));
        EXPECT_TRUE(IsCleanText(device.Manufacturer, kMaxManufacturerChars));
        EXPECT_TRUE(IsCleanText(device.ModelName, kMaxModelNameChars));
        // The combined cell may be at most a maker and a model at their bounds, joined by one
        // space.
        EXPECT_TRUE(IsCleanText(UpnpDeviceDescription(device), kMaxManufacturerChars + 1 + kMaxModelNameChars));

        const std::string answer = Mutate(answers[round % answers.size()], random);
        const std::vector<uint8_t> exact(answer.begin(), answer.end());
        std::string location;
        if (ParseSsdpAnswer(exact.data(), exact.size(), location)) {
            EXPECT_LE(location.size(), kMaxLocationBytes);
            // The length 6 is given so that the NUL is part of the set; the plain C-string
            // constructor would stop at it.
            EXPECT_EQ(location.find_first_of(std::string("\0\t\r\n\x1B\x7F", 6)), std::string::npos);
        } else {
            // A refused answer must still write "" into location, which then feeds the LOCATION
            // check below.
            EXPECT_EQ(location, "");
        }
        // This round's location, which may be empty, goes on to the URL parser, which must refuse
        // an empty one.
        DescriptionUrl url;
        if (ParseDescriptionLocation(location, kDevice, url)) {
            EXPECT_TRUE(LeadsToTheDevice(location)) << location;
            EXPECT_NE(url.Port, 0);
            // ASSERT keeps front() from being called on an empty path.
            ASSERT_FALSE(url.Path.empty());
            EXPECT_EQ(url.Path.front(), '/');
            // Every path byte must be printable ASCII other than space, so no control, space or
            // high byte reaches the request line.
            for (const char c : url.Path)
                EXPECT_TRUE(c > ' ' && c < 0x7F) << "byte " << static_cast<int>(static_cast<unsigned char>(c)) << " in "
                                                 << url.Path;
        }
        size_t bodyOffset = 0;
        HttpBodyLength length;
        // Only an Accepted head has a meaningful offset; the other verdicts are covered by the
        // prefix check below.
        if (ParseHttpResponse(exact.data(), exact.size(), bodyOffset, length) == HttpHead::Accepted) {
            EXPECT_LE(bodyOffset, exact.size());
            EXPECT_LE(bodyOffset, kMaxHttpHeadBytes);
            // The shortest head that can be accepted is "HTTP/1.1 200" followed by two LFs, which
            // is 12 + 2 = 14 bytes.
            EXPECT_GE(bodyOffset, 14u);  // "HTTP/1.1 200\n\n" at least
        }
        // Every prefix of this round's bytes must agree with the whole response. The first 256
        // bytes are checked one by one.
        ExpectEveryPrefixIncompleteOrFinal(exact, 256);
    }
}

}  // namespace
